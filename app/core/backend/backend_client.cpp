/*
 * Builds the backend configuration, creates the auth, realtime and storage clients on the first
 * initialize(), and carries HTTP calls such as those of the query builder. initialize() must run
 * first: auth(), realtime(), storage(), from(), send() and sendWithToken() throw StateError until
 * then, while currentUserId() returns an empty string. send() brings the session up to date, picks
 * the bearer and retries once after a 401. sendWithToken() does the actual request with the key
 * headers and a time limit, and turns the lack of any HTTP status into TimeoutError or
 * NetworkError.
 */
#include "backend_client.h"

#include "../errors.h"
#include "auth_client.h"
#include "core/build_settings.h"
#include "query_builder.h"
#include "realtime_client.h"
#include "storage_client.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>
#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace veloria {

namespace {

QString defaultLoginRedirect()
{
    return BuildSettings::urlScheme() + u"://login-callback"_s;
}

} // namespace

BackendConfig BackendConfig::fromBuildSettings()
{
    const BackendSettings settings = backendSettings();
    BackendConfig config;
    config.url = settings.url;
    config.anonKey = settings.anonKey;
    config.bibleUrl = settings.bibleUrl;
    // The redirect always comes from the URL scheme, never from the backend settings.
    config.loginRedirect = defaultLoginRedirect();
    return config;
}

QJsonValue HttpResponse::json() const
{
    // Checked before parsing, so an HTML error page gets its own message with the status. The
    // lookup works because sendWithToken stores header names in lower case.
    if (header("content-type").contains("html"))
        throw NetworkError(u"The backend answered with a web page instead of data (HTTP %1)"_s.arg(status));
    // An empty or whitespace-only body, such as the answer to a mutation asked for return=minimal,
    // is null rather than a parse error.
    if (body.trimmed().isEmpty())
        return QJsonValue::Null;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw NetworkError(u"The backend answered with something that is not JSON (HTTP %1)"_s.arg(status));
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    // A document that is neither array nor object yields null.
    return QJsonValue::Null;
}

BackendClient::BackendClient(QObject *parent) : QObject(parent) {}

BackendClient::~BackendClient() = default;

BackendClient &BackendClient::instance()
{
    static BackendClient *client = new BackendClient(); // lives as long as the process
    return *client;
}

QCoro::Task<void> BackendClient::initialize()
{
    co_await initialize(BackendConfig::fromBuildSettings());
}

QCoro::Task<void> BackendClient::initialize(BackendConfig config)
{
    // A config without a redirect still gets a working one, derived from the URL scheme.
    if (config.loginRedirect.isEmpty())
        config.loginRedirect = defaultLoginRedirect();
    settings = std::move(config);
    // The sub-clients are built only once: a later initialize() replaces the settings but keeps
    // the same three objects, so references handed out earlier stay valid.
    if (!authClient) {
        authClient = std::make_unique<AuthClient>(*this);
        realtimeClient = std::make_unique<RealtimeClient>(*this);
        storageClient = std::make_unique<StorageClient>(*this);
    }
    // Set before awaiting restore(), so calls made while the session loads pass
    // requireInitialized; initializedChanged is emitted only after restore() has finished.
    initialized = true;
    co_await authClient->restore();
    emit initializedChanged();
}

void BackendClient::requireInitialized() const
{
    if (!initialized)
        throw StateError(u"The backend client is not initialised"_s);
}

AuthClient &BackendClient::auth()
{
    requireInitialized();
    return *authClient;
}

QString BackendClient::currentUserId() const
{
    // Unlike the other accessors this does not throw before initialize(); it answers "no user".
    if (!initialized)
        return {};
    const auto user = authClient->currentUser();
    return user ? user->id : QString();
}

RealtimeClient &BackendClient::realtime()
{
    requireInitialized();
    return *realtimeClient;
}

StorageClient &BackendClient::storage()
{
    requireInitialized();
    return *storageClient;
}

QueryBuilder BackendClient::from(const QString &table)
{
    requireInitialized();
    return QueryBuilder(*this, table);
}

RealtimeChannel *BackendClient::channel(const QString &name, QObject *owner)
{
    return realtime().channel(name, owner);
}

QUrl BackendClient::endpoint(const QString &path) const
{
    // Trailing slashes are dropped so the join has exactly one: a base ending in "/" plus
    // "/rest/v1/t" gives ".../rest/v1/t". The path is appended as given, so it must start with
    // "/".
    QString base = settings.url.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + path, QUrl::StrictMode);
}

QCoro::Task<HttpResponse> BackendClient::send(QByteArray method, QUrl url, HttpHeaders headers,
                                              QByteArray body)
{
    requireInitialized();
    auto &auth = *authClient;
    co_await auth.ensureFreshSession();
    const auto before = auth.currentSession();
    // (Kept out of the co_await expression: g++ 12 mishandles conditional temporaries there.)
    const QString bearer = before ? before->accessToken : QString();
    HttpResponse response = co_await sendWithToken(method, url, headers, body, bearer);
    // A token the server no longer takes: refresh once and try again.
    if (response.status == 401 && before) {
        const auto after = co_await auth.refreshSession();
        response = co_await sendWithToken(method, url, headers, body, after.accessToken);
    }
    co_return response;
}

QCoro::Task<HttpResponse> BackendClient::sendWithToken(QByteArray method, QUrl url, HttpHeaders headers,
                                                       QByteArray body, QString bearer)
{
    requireInitialized();
    QNetworkRequest request(url);
    // The apikey header always carries the anon key; Authorization carries the bearer, falling
    // back to the anon key.
    request.setRawHeader("apikey", settings.anonKey.toUtf8());
    request.setRawHeader("Authorization",
                         "Bearer " + (bearer.isEmpty() ? settings.anonKey : bearer).toUtf8());
    request.setRawHeader("X-Client-Info", "veloria-desktop");
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Caller headers are applied last, so one with the same name (for example Accept or Prefer)
    // replaces the default.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);

    // deleteLater frees the reply through the event loop once this coroutine leaves, including
    // when it throws.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        manager.sendCustomRequest(request, method, body), [](QNetworkReply *r) { r->deleteLater(); });
    // The time limit aborts the reply, which then finishes like any other. A signal wait with its own
    // time limit is not used here: when the UI thread is starved, the reply's queued "finished" and the
    // limit can both be pending, and the late one then touches a wait that no longer exists.
    auto *limit = new QTimer(reply.get());
    limit->setSingleShot(true);
    // The flag tells an abort by this timer apart from other failures; it is shared because the
    // lambda may run after this frame has moved on.
    auto timedOut = std::make_shared<bool>(false);
    QObject::connect(limit, &QTimer::timeout, reply.get(), [timedOut, r = reply.get()] {
        *timedOut = true;
        r->abort();
    });
    // A reply that has already finished will not emit finished again, so waiting would never end.
    if (!reply->isFinished()) {
        limit->start(settings.requestTimeout);
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    }
    // Stopped so the limit cannot abort a reply that has already answered.
    limit->stop();
    if (*timedOut)
        throw TimeoutError(u"The backend did not answer in time"_s);

    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP answer arrived (refused connection, DNS failure, abort). Timeouts and
    // cancellations are both reported as TimeoutError.
    if (response.status == 0) {
        if (reply->error() == QNetworkReply::TimeoutError ||
            reply->error() == QNetworkReply::OperationCanceledError)
            throw TimeoutError(u"The backend did not answer in time"_s);
        throw NetworkError(u"The backend cannot be reached: "_s + reply->errorString());
    }
    response.body = reply->readAll();
    // Lower-cased so that header() lookups match whatever case the server used.
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers.insert(name.toLower(), value);
    co_return response;
}

} // namespace veloria
