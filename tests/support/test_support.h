#pragma once
// Helpers for tests that talk to the throwaway stack the `stack` CTest fixture starts.

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>

namespace veloria::test {

struct StackInfo
{
    QString url; // http://127.0.0.1:PORT
    QByteArray anonKey;
    QByteArray serviceKey;
    QString dataDir;
    QString bibleUrl;
};

// Reads VELORIA_STACK_DIR (client.json, service_role_key). Aborts the test run when the stack is missing.
StackInfo readStack();

using Headers = QList<std::pair<QByteArray, QByteArray>>;

struct HttpResult
{
    int status = 0;                        // 0 when no answer came
    QHash<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;
    QJsonValue json; // the body parsed, or undefined
    QJsonObject object() const { return json.toObject(); }
    QJsonArray array() const { return json.toArray(); }
    QByteArray header(const QByteArray &lowerCaseName) const { return headers.value(lowerCaseName); }
};

// One synchronous request to the stack; path is relative to its url ("/auth/v1/signup?x=1").
HttpResult request(const QByteArray &method, const QString &path, const Headers &headers = {},
                   const QByteArray &body = {}, bool followRedirects = false);

// The same against another server (e.g. a second veloria-server a test starts itself).
HttpResult requestAt(const QString &baseUrl, const QByteArray &method, const QString &path,
                     const Headers &headers = {}, const QByteArray &body = {}, bool followRedirects = false);

// Runs SQL as the superuser in the stack's database (psql -tA) and returns its output, trimmed.
QByteArray psql(const QString &sql);

// apikey = the anon key; Authorization: Bearer <token>, or the anon key when token is empty.
Headers apiHeaders(const QByteArray &token = {});
// The same plus Content-Type: application/json.
Headers jsonHeaders(const QByteArray &token = {});

// Sends bytes as they are over a fresh TCP connection and returns what came back before it closed or the
// time ran out. For malformed requests a normal client will not send.
QByteArray rawExchange(const QByteArray &bytes, int timeoutMs = 5000);

QString randomEmail();

// A second veloria-server on the test stack's database, with options of its own: its own port and data
// folder (the stack's socket folder linked in, the same signing secret, so the stack's keys and users'
// tokens work on it). For tests that need other settings or disturb its database connections without
// touching the stack's server. Stopped when it goes out of scope; url is empty when it did not start.
class SecondServer
{
public:
    // onlyCpu >= 0 pins it to that CPU: it then opens one pipelined database connection and one thread.
    SecondServer(const QString &program, const QStringList &arguments, int onlyCpu = -1);
    ~SecondServer();
    QString url;
    QString dataDir() const { return dir.path(); }

private:
    QTemporaryDir dir;
    QProcess process;
};

// The first link in the newest mail to an address in a stack's outbox (DIR/outbox); empty when none came.
QString outboxLink(const QString &stackDir, const QString &to);
// Opens an e-mail link as the browser would and gives where it sends the browser (the Location of the
// redirect); empty when it does not redirect.
QString linkTarget(const QString &link);

// Tokens built independently of the server, so a fault in its signer cannot hide one in its checks.
// HS256 unless the header names HS512; the signature is what the header's alg would give.
QByteArray makeToken(const QJsonObject &header, const QJsonObject &claims, const QByteArray &secret);
QByteArray base64Url(const QByteArray &bytes);
QJsonObject tokenClaims(const QByteArray &token); // the payload, unverified
QByteArray stackSecret();                         // the test stack's signing secret

struct TestUser
{
    QString id;
    QString email;
    QString password;
    QByteArray accessToken;
    QByteArray refreshToken;
};

// Signs a new user up (with a session: the test stack needs no e-mail confirmation). Fails the test
// through QTest when that does not work.
TestUser signUpUser(const QString &email, const QString &password = QStringLiteral("correct horse 1"),
                    const QJsonObject &data = {});

} // namespace veloria::test
