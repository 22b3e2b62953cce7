/*
 * Shared helpers for the server tests. readStack reads the running stack's client.json and keys,
 * once per process, from VELORIA_STACK_DIR, and every other helper relies on it. request and
 * requestAt send blocking HTTP calls through a nested event loop and collect the status,
 * lowercased headers, body and any JSON. rawExchange sends bytes over a plain socket instead.
 * Other helpers build and read JWTs, query the database with psql, pull links out of the mail
 * outbox, start a second server on the same data and sign up users.
 */
#include "test_support.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <sched.h>

namespace veloria::test {

StackInfo readStack()
{
    // The static lambda runs on the first call only; later calls return the same copy. qFatal
    // stops the run when no stack is there.
    static const StackInfo info = [] {
        StackInfo s;
        s.dataDir = qEnvironmentVariable("VELORIA_STACK_DIR");
        QFile client(QDir(s.dataDir).filePath("client.json"));
        if (s.dataDir.isEmpty() || !client.open(QIODevice::ReadOnly))
            qFatal("No running test stack: VELORIA_STACK_DIR is unset or has no client.json");
        const QJsonObject o = QJsonDocument::fromJson(client.readAll()).object();
        s.url = o.value("url").toString();
        s.anonKey = o.value("anon_key").toString().toLatin1();
        s.bibleUrl = o.value("bible_url").toString();
        QFile key(QDir(s.dataDir).filePath("service_role_key"));
        // The service role key is optional and stays empty when its file is absent.
        if (key.open(QIODevice::ReadOnly))
            s.serviceKey = key.readAll().trimmed();
        return s;
    }();
    return info;
}

HttpResult request(const QByteArray &method, const QString &path, const Headers &headers,
                   const QByteArray &body, bool followRedirects)
{
    return requestAt(readStack().url, method, path, headers, body, followRedirects);
}

QByteArray psql(const QString &sql)
{
    QProcess p;
    // -X skips psqlrc, -tA prints bare unaligned rows, and ON_ERROR_STOP turns an SQL error into a
    // non-zero exit. -h names the stack's socket folder.
    p.start("psql", {"-X", "-q", "-tA", "-v", "ON_ERROR_STOP=1", "-h", readStack().dataDir + "/run", "-U",
                     "postgres", "-d", "veloria", "-c", sql});
    p.waitForFinished(30000);
    // qFail only marks the current test failed; the function still returns whatever reached
    // standard output.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        QTest::qFail(qPrintable("psql failed: " + QString::fromUtf8(p.readAllStandardError())), __FILE__,
                     __LINE__);
    return p.readAllStandardOutput().trimmed();
}

QString outboxLink(const QString &stackDir, const QString &to)
{
    QDir outbox(QDir(stackDir).filePath("outbox"));
    // Files are sorted by name in reverse, so the one that sorts last is checked first and the
    // first match wins.
    const auto files = outbox.entryList({"*.eml"}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString &name : files) {
        QFile f(outbox.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        // The recipient must appear on its own "To:" line ending in a bare newline.
        if (!text.contains("To: " + to + "\n"))
            continue;
        return QRegularExpression("https?://\\S+").match(text).captured(0);
    }
    return {};
}

QString linkTarget(const QString &link)
{
    const QUrl url(link);
    const QString base = url.scheme() + "://" + url.authority();
    // Returns the answer's Location header, which is empty when none was sent.
    const HttpResult opened = requestAt(base, "GET", url.path() + "?" + url.query(QUrl::FullyEncoded));
    return QString::fromUtf8(opened.header("location"));
}

HttpResult requestAt(const QString &baseUrl, const QByteArray &method, const QString &path,
                     const Headers &headers, const QByteArray &body, bool followRedirects)
{
    // One access manager per thread, kept for every later call.
    thread_local QNetworkAccessManager manager;
    QNetworkRequest req(QUrl(baseUrl + path));
    // Without followRedirects a 3xx comes back as is, with its Location header, instead of being
    // followed.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, followRedirects
                                                                   ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                   : QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers)
        req.setRawHeader(name, value);
    QNetworkReply *reply = manager.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // After 30 seconds the loop also quits. The reply is then aborted and an HttpResult with
    // nothing filled in is returned.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    HttpResult result;
    if (!reply->isFinished()) {
        reply->abort();
        reply->deleteLater();
        return result;
    }
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        result.headers.insert(name.toLower(), value);
    result.body = reply->readAll();
    QJsonParseError error;
    const auto doc = QJsonDocument::fromJson(result.body, &error);
    // json is set only when the whole body parses, and it holds an array or an object as the body
    // had it.
    if (error.error == QJsonParseError::NoError)
        result.json = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    reply->deleteLater();
    return result;
}

Headers apiHeaders(const QByteArray &token)
{
    const StackInfo s = readStack();
    // With no user token, the anon key doubles as the bearer token.
    return {{"apikey", s.anonKey}, {"Authorization", "Bearer " + (token.isEmpty() ? s.anonKey : token)}};
}

Headers jsonHeaders(const QByteArray &token)
{
    Headers h = apiHeaders(token);
    h.emplace_back("Content-Type", "application/json");
    return h;
}

QByteArray rawExchange(const QByteArray &bytes, int timeoutMs)
{
    const QUrl url(readStack().url);
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    if (!socket.waitForConnected(timeoutMs))
        return {};
    socket.write(bytes);
    socket.flush();
    QByteArray received;
    QElapsedTimer timer;
    timer.start();
    // Reads until the peer closes or the time runs out; a request with Connection: close usually
    // ends the loop early.
    while (timer.elapsed() < timeoutMs && socket.state() == QAbstractSocket::ConnectedState) {
        if (socket.waitForReadyRead(100))
            received += socket.readAll();
    }
    // Picks up bytes that arrived together with the close.
    received += socket.readAll();
    return received;
}

QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray makeToken(const QJsonObject &header, const QJsonObject &claims, const QByteArray &secret)
{
    const QByteArray input = base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
                             base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    // HS512 selects SHA-512, and any other alg, including a missing one, is signed with SHA-256.
    const auto algorithm =
        header.value("alg") == QJsonValue("HS512") ? QCryptographicHash::Sha512 : QCryptographicHash::Sha256;
    return input + '.' + base64Url(QMessageAuthenticationCode::hash(input, secret, algorithm));
}

QJsonObject tokenClaims(const QByteArray &token)
{
    // Decodes only the middle segment and never checks the signature; a malformed token gives an
    // empty object.
    return QJsonDocument::fromJson(
               QByteArray::fromBase64(token.split('.').value(1), QByteArray::Base64UrlEncoding))
        .object();
}

QByteArray stackSecret()
{
    QFile f(QDir(readStack().dataDir).filePath("jwt_secret"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().trimmed();
}

QString randomEmail()
{
    // Sixteen hex digits of a fresh UUID make the address unique per call.
    return QStringLiteral("user-%1@example.test").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
}

SecondServer::SecondServer(const QString &program, const QStringList &arguments, int onlyCpu)
{
    const StackInfo stack = readStack();
    // The second server's data folder shares the stack's run folder through a link and gets its
    // own copy of the JWT secret. If either step fails, the constructor returns with url left
    // unset.
    if (!QFile::link(stack.dataDir + "/run", dir.filePath("run")) ||
        !QFile::copy(stack.dataDir + "/jwt_secret", dir.filePath("jwt_secret")))
        return;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (onlyCpu >= 0)
        process.setChildProcessModifier([onlyCpu] {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(onlyCpu, &set);
            sched_setaffinity(0, sizeof set, &set);
        });
    process.start(program, QStringList{"--data", dir.path(), "--port", "0"} + arguments);
    if (!process.waitForReadyRead(30000))
        return;
    // The last word of the server's first output line is taken as its address, and it is kept only
    // if it is a local http URL.
    const QString listening = QString::fromUtf8(process.readLine()).section(' ', -1).trimmed();
    if (listening.startsWith("http://127.0.0.1:"))
        url = listening;
}

SecondServer::~SecondServer()
{
    process.terminate();
    // The process gets five seconds to exit after terminate before it is killed.
    if (!process.waitForFinished(5000))
        process.kill();
}

TestUser signUpUser(const QString &email, const QString &password, const QJsonObject &data)
{
    const QJsonObject payload{{"email", email}, {"password", password}, {"data", data}};
    const HttpResult r = request("POST", "/auth/v1/signup", jsonHeaders(),
                                 QJsonDocument(payload).toJson(QJsonDocument::Compact));
    TestUser user;
    user.email = email;
    user.password = password;
    const QJsonObject o = r.object();
    user.id = o.value("user").toObject().value("id").toString();
    user.accessToken = o.value("access_token").toString().toLatin1();
    user.refreshToken = o.value("refresh_token").toString().toLatin1();
    // A failed sign-up marks the test failed, but the partly filled user is still returned.
    if (r.status != 200 || user.id.isEmpty() || user.accessToken.isEmpty())
        QTest::qFail(
            qPrintable("sign-up failed: " + QString::number(r.status) + " " + QString::fromUtf8(r.body)),
            __FILE__, __LINE__);
    return user;
}

} // namespace veloria::test
