/*
 * Keeps one instance per user and data folder. claim() first tries forwardToRunning, which writes
 * the launch's callback URLs, or "activate", as newline-separated lines to an existing local
 * socket; if nobody answers, this process listens there, and onConnection turns incoming lines
 * into urlReceived or activationRequested. Received URLs and the process's own argument URLs go
 * through deliver to the process-wide backend client's auth callback handling, deferred until that
 * client is initialised. The socket path lives in a user-private folder and is checked for
 * ownership before connecting or listening, and SIGTERM becomes a normal quit so the socket file
 * is removed.
 */
#include "single_instance.h"

#include "auth_client.h"
#include "backend_client.h"
#include "core/build_settings.h"
#include "core/paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace veloria {

namespace {

QString scheme()
{
    return BuildSettings::urlScheme();
}

// Callback URLs for the process-wide client; held until it is initialised.
void deliver(const QUrl &url)
{
    auto &client = BackendClient::instance();
    if (client.isInitialized()) {
        client.auth().handleCallback(url);
        return;
    }
    // The heap-held connection disconnects and frees itself on the first initializedChanged, so
    // each URL is handled once; several pending URLs each keep their own connection.
    auto *connection = new QMetaObject::Connection;
    *connection = QObject::connect(&client, &BackendClient::initializedChanged, &client, [url, connection] {
        QObject::disconnect(*connection);
        delete connection;
        BackendClient::instance().auth().handleCallback(url);
    });
}

bool isPrivateFolder(const QString &path)
{
    struct stat info;
    // lstat does not follow links, so a symlink fails the S_ISDIR test; the folder must also
    // belong to this uid and carry no group or other permission bits.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// SIGTERM (a log-out, `kill`) becomes a normal quit, so the socket is removed on the way out.
int terminatePipe[2] = {-1, -1};

// Runs in signal context, so it only writes one byte to the socket pair; the event loop reads that
// byte and quits there.
void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(terminatePipe[1], &byte, 1);
}

void quitOnTerminate()
{
    // Installs once, since a valid read end means setup already happened; if socketpair fails,
    // SIGTERM keeps its default handling.
    if (terminatePipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, terminatePipe) != 0)
        return;
    auto *notifier =
        new QSocketNotifier(terminatePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte;
        [[maybe_unused]] const auto read = ::read(terminatePipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    // Lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject *parent)
    : QObject(parent), name(std::move(serverName))
{
    connect(&server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

SingleInstance::~SingleInstance()
{
    close();
}

QString SingleInstance::socketFolder()
{
    // Made by the login session for this user alone.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return runtime;
    // Never a shared name in /tmp itself: another user could bind it first.
    const QString own = QDir::tempPath() + u"/veloria-%1"_s.arg(::getuid());
    const QByteArray path = QFile::encodeName(own);
    // EEXIST is accepted because the folder may remain from an earlier run or have been made by
    // someone else; the lstat below decides whether it is usable.
    if (::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return {};
    struct stat info;
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return {};
    // An existing folder of the user's own with looser permissions is tightened to 0700 rather
    // than rejected.
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), S_IRWXU) != 0)
        return {};
    return own;
}

QString SingleInstance::defaultServerName()
{
    const QString folder = socketFolder();
    if (folder.isEmpty())
        return {};
    // Per data folder: a second data folder (as tests use) is a separate Veloria.
    const QByteArray data =
        QCryptographicHash::hash(dataDir().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return folder + u"/veloria-"_s + QString::fromLatin1(data) + u".socket"_s;
}

bool SingleInstance::ownedByUser(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT;
    return info.st_uid == ::getuid();
}

void SingleInstance::close()
{
    server.close(); // removes the socket file
}

QList<QUrl> SingleInstance::callbackUrls(const QStringList &arguments)
{
    QList<QUrl> urls;
    // mid(1) skips the program path; only strictly parsed URLs with the build's scheme are kept.
    for (const QString &argument : arguments.mid(1)) {
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && url.scheme() == scheme())
            urls << url;
    }
    return urls;
}

bool SingleInstance::forwardToRunning(const QStringList &arguments, int timeoutMs)
{
    if (name.isEmpty())
        return false;
    if (QDir::isAbsolutePath(name) && !ownedByUser(name)) {
        qWarning("Veloria: the socket %s belongs to another user; it is left alone", qPrintable(name));
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    for (const QUrl &url : callbackUrls(arguments))
        message += url.toEncoded() + '\n';
    if (message.isEmpty())
        message = "activate\n";
    socket.write(message);
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    // Waits only when the disconnect did not finish at once, avoiding a needless timeout.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    // True once connected, whether or not the write finished within the timeout.
    return true;
}

bool SingleInstance::listen()
{
    // Checked first: listening puts the socket in place by renaming over whatever is there.
    if (name.isEmpty() || (QDir::isAbsolutePath(name) && !ownedByUser(name)))
        return false;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (server.listen(name))
        return true;
    // Nobody answered on it (forwardToRunning came first), so the socket is a crashed instance's leftover.
    QLocalServer::removeServer(name);
    // If this second attempt also fails, the process runs without a server, and claim then skips
    // the quit hooks.
    return server.listen(name);
}

void SingleInstance::onConnection()
{
    while (QLocalSocket *socket = server.nextPendingConnection()) {
        QPointer<QLocalSocket> guard(socket);
        // Shared by the readyRead and disconnected handlers, so a line split across reads is
        // joined before it is parsed.
        auto buffer = std::make_shared<QByteArray>();
        auto readLines = [this, socket, buffer] {
            *buffer += socket->readAll();
            qsizetype end;
            // Each complete line is handled and removed; a trailing partial line waits for more
            // data and is dropped if the socket closes before its newline arrives.
            while ((end = buffer->indexOf('\n')) >= 0) {
                const QByteArray line = buffer->left(end).trimmed();
                buffer->remove(0, end + 1);
                if (line == "activate") {
                    emit activationRequested();
                    continue;
                }
                const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
                if (url.isValid() && url.scheme() == scheme())
                    emit urlReceived(url);
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, readLines);
        // On disconnect any bytes still buffered are parsed before the socket is deleted; the
        // socket is the context object, so this connection ends with it.
        connect(socket, &QLocalSocket::disconnected, socket, [socket, readLines] {
            readLines();
            socket->deleteLater();
        });
        // Data that arrived before readyRead was connected is parsed now, since it may raise no
        // further readyRead.
        if (socket->bytesAvailable() > 0)
            readLines();
    }
}

bool SingleInstance::registerUrlScheme(const QString &executable)
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/applications"_s;
    const QString path = folder + u"/veloria.desktop"_s;
    const QByteArray entry = QStringLiteral("[Desktop Entry]\n"
                                            "Type=Application\n"
                                            "Name=Veloria\n"
                                            "Comment=Daily devotion, journal and planner\n"
                                            "Exec=\"%1\" %u\n"
                                            "Icon=veloria\n"
                                            "Terminal=false\n"
                                            "Categories=Office;\n"
                                            "MimeType=x-scheme-handler/%2;\n")
                                 .arg(executable, scheme())
                                 .toUtf8();
    QFile existing(path);
    // An identical existing entry returns early, so a normal start neither rewrites the file nor
    // reruns xdg-mime.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == entry)
        return true;
    existing.close();
    QDir().mkpath(folder);
    // QSaveFile writes a temporary file and renames it on commit, so a failed write leaves the old
    // entry in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entry);
    if (!file.commit())
        return false;
    // Make it the scheme's handler where the desktop's tool is installed.
    const QString xdgMime = QStandardPaths::findExecutable(u"xdg-mime"_s);
    if (!xdgMime.isEmpty())
        QProcess::startDetached(xdgMime,
                                {u"default"_s, u"veloria.desktop"_s, u"x-scheme-handler/"_s + scheme()});
    return true;
}

namespace {
SingleInstance *instance = nullptr;
} // namespace

SingleInstance *SingleInstance::running()
{
    return instance;
}

bool SingleInstance::claim(const QStringList &arguments)
{
    // A second call in the same process does nothing and reports that this launch was not taken
    // over.
    if (instance)
        return false;
    auto *candidate = new SingleInstance();
    if (candidate->forwardToRunning(arguments)) {
        delete candidate;
        return true;
    }
    instance = candidate;
    // Quit hooks are added only when listening worked; URL delivery is wired either way, so this
    // launch's own URLs are still handled.
    if (instance->listen()) {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, instance, &SingleInstance::close);
        quitOnTerminate();
    }
    connect(instance, &SingleInstance::urlReceived, instance, &deliver);
    for (const QUrl &url : callbackUrls(arguments))
        deliver(url);
    registerUrlScheme(QCoreApplication::applicationFilePath());
    return false;
}

} // namespace veloria
