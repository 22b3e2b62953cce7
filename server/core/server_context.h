#pragma once
// What every feature module gets when it installs its routes: the configuration and a way to add handlers.

#include "database.h"
#include "http_message.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

class QObject;
class QWebSocket;
class QUrlQuery;

namespace veloria::server {

struct ServerConfig
{
    QString dataDir; // the stack's data folder (client.json, secret, outbox, storage, ...)
    QString host = "127.0.0.1";
    quint16 port = 54321;
    QByteArray jwtSecret;      // HS256 signing secret; never logged
    QByteArray anonKey;        // HS256 token with role "anon"
    QByteArray serviceKey;     // HS256 token with role "service_role"
    bool confirmEmail = false; // sign-up sends a confirmation e-mail and returns no session
    QString siteUrl;           // where confirmation links lead
    QStringList
        redirectAllowList; // allowed redirect_to prefixes (veloria://login-callback, http://127.0.0.1...)
    qint64 maxBodyBytes = 10 * 1024 * 1024; // larger request bodies get 413 before they are read
    // Auth rate limits (0 switches one off). Failed password sign-ins per account within the window, then
    // one more try per slow interval; e-mails (confirmation, recovery) per address within the window.
    int signInFailureLimit = 10;
    int signInFailureWindowSeconds = 5 * 60;
    int signInSlowSeconds = 30;
    int emailLimit = 5;
    int emailWindowSeconds = 60 * 60;
    int requestTimeoutMs = 10'000; // a handler's database work is cancelled after this; the client gets 504
    int receiveTimeoutMs = 10'000; // a request's head must arrive in this, and its body without such a pause
    int idleTimeoutMs = 60'000;    // a kept-alive connection with no request is closed after this
    QString publicUrl() const { return QStringLiteral("http://%1:%2").arg(host).arg(port); }
};

// Who is calling: the verified claims of the bearer token (or of the apikey when there is none).
struct Caller
{
    QJsonObject claims; // includes "role"; "sub" for a signed-in user
    QString role() const { return claims.value("role").toString(); }
    QString userId() const { return claims.value("sub").toString(); }
    QByteArray token; // the raw bearer token
};

// Handlers run on a worker thread with a Database::forThisThread() connection; they must be thread-safe.
// The request has already passed the apikey check; `caller` is empty when a route is public.
using Handler = std::function<HttpResponse(const HttpRequest &, const Caller &)>;

// A request's database work, handed back by its handler instead of an answer: one statement, run as the
// caller in a transaction of its own. The server sends it without waiting (beside other requests' on a
// pipelined connection) and answers with what `answer` makes of its result, or `failed` of its error.
// Both run on some request thread once the result is in; they must not touch the database.
struct DeferredQuery
{
    QJsonObject claims;
    QByteArray sql;
    QList<DbParam> params;
    std::function<HttpResponse(const DbResult &)> answer;
    std::function<HttpResponse(const DbError &)> failed;
};
using QueryHandler =
    std::function<std::variant<HttpResponse, DeferredQuery>(const HttpRequest &, const Caller &)>;

class ServerContext
{
public:
    virtual ~ServerContext() = default;
    virtual const ServerConfig &config() const = 0;

    // Routes by method and path prefix ("/rest/v1/"), longest prefix wins. requireApiKey: the request must
    // carry a valid apikey (and, when present, a valid bearer token) or it gets 401 before the handler runs.
    virtual void addRoute(const QByteArray &method, const QByteArray &pathPrefix, Handler handler,
                          bool requireApiKey = true) = 0;
    // A route whose handler may hand back its database work instead of an answer (see DeferredQuery).
    virtual void addQueryRoute(const QByteArray &method, const QByteArray &pathPrefix,
                               QueryHandler handler) = 0;

    // WebSocket upgrades on this path are handed over with the request's query, on the thread of `owner`
    // (the connection moves there before its handshake), or on the main thread when there is no owner.
    virtual void addWebSocket(const QByteArray &path,
                              std::function<void(QWebSocket *, const QUrlQuery &)> onConnected,
                              QObject *owner = nullptr) = 0;

    // Verifies an HS256 token signed with this stack's secret (exp, aud "authenticated" or role anon /
    // service_role) and, unless skipped, that the session it names (session_id) has not ended. Returns its
    // claims, or nothing when it is invalid, expired, forged, not HS256 or signed out; `why` says which.
    enum class SessionCheck
    {
        Live,
        Skip // for the auth service, which answers an ended session in its own words
    };
    virtual std::optional<QJsonObject> verifyToken(const QByteArray &token, QString *why = nullptr,
                                                   SessionCheck sessionCheck = SessionCheck::Live) const = 0;
};

} // namespace veloria::server
