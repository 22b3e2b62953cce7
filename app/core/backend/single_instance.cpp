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
#include <QStandardPaths>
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
    auto *connection = new QMetaObject::Connection;
    *connection = QObject::connect(&client, &BackendClient::initializedChanged, &client, [url, connection] {
        QObject::disconnect(*connection);
        delete connection;
        BackendClient::instance().auth().handleCallback(url);
    });
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject *parent)
    : QObject(parent), name(std::move(serverName))
{
    connect(&server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    // Per user and data folder: a second data folder (as tests use) is a separate Veloria.
    const QByteArray folder =
        QCryptographicHash::hash(dataDir().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return u"veloria-%1-"_s.arg(getuid()) + QString::fromLatin1(folder);
}

QList<QUrl> SingleInstance::callbackUrls(const QStringList &arguments)
{
    QList<QUrl> urls;
    for (const QString &argument : arguments.mid(1)) {
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && url.scheme() == scheme())
            urls << url;
    }
    return urls;
}

bool SingleInstance::forwardToRunning(const QStringList &arguments, int timeoutMs)
{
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
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    if (server.listen(name))
        return true;
    // Nobody answered on it (forwardToRunning came first), so the socket is a crashed instance's leftover.
    QLocalServer::removeServer(name);
    return server.listen(name);
}

void SingleInstance::onConnection()
{
    while (QLocalSocket *socket = server.nextPendingConnection()) {
        QPointer<QLocalSocket> guard(socket);
        auto buffer = std::make_shared<QByteArray>();
        auto readLines = [this, socket, buffer] {
            *buffer += socket->readAll();
            qsizetype end;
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
        connect(socket, &QLocalSocket::disconnected, socket, [socket, readLines] {
            readLines();
            socket->deleteLater();
        });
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
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == entry)
        return true;
    existing.close();
    QDir().mkpath(folder);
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

bool SingleInstance::claim(const QStringList &arguments)
{
    static SingleInstance *instance = nullptr;
    if (instance)
        return false;
    auto *candidate = new SingleInstance();
    if (candidate->forwardToRunning(arguments)) {
        delete candidate;
        return true;
    }
    instance = candidate;
    instance->listen();
    connect(instance, &SingleInstance::urlReceived, instance, &deliver);
    for (const QUrl &url : callbackUrls(arguments))
        deliver(url);
    registerUrlScheme(QCoreApplication::applicationFilePath());
    return false;
}

} // namespace veloria
