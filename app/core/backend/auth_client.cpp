/*
 * Holds the signed-in session for the backend's auth endpoints: it restores it from the secret
 * store, stores every new one, gives its access token to the realtime client and refreshes it on a
 * timer before it runs out. Sign-up, password reset and Google sign-in start a PKCE flow whose
 * verifier and flow name are stored as "verifier/flow", so handleCallback and
 * exchangeCodeForSession can trade the returned code for a session even after a restart. Session
 * changes go through setSession and clearSession, which emit authStateChanged. refreshSession runs
 * one refresh at a time, with later callers waiting on refreshFinished.
 */
#include "auth_client.h"

#include "../errors.h"
#include "backend_client.h"
#include "pkce.h"
#include "realtime_client.h"

#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <algorithm>
#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace veloria {

namespace {

const QString sessionKey = u"session"_s;
const QString verifierKey = u"pkce_verifier"_s;
// Refresh this long before the access token runs out.
constexpr qint64 refreshMargin = 60;
// After a refresh that found no network, try again after this long.
constexpr int offlineRetryMs = 10000;

QByteArray compact(const QJsonObject &json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

// The auth service's error answer, in its own words.
AuthError authError(const HttpResponse &response)
{
    const QJsonObject json = response.json().toObject(); // HTML or garbage throws NetworkError
    QString message;
    // The first non-empty key wins: {"error":"invalid_grant","error_description":"Bad token"}
    // gives the message "Bad token", and the code "invalid_grant" since error_code is absent.
    for (const char *key : {"msg", "message", "error_description", "error"}) {
        message = json.value(QLatin1String(key)).toString();
        if (!message.isEmpty())
            break;
    }
    if (message.isEmpty())
        message = u"The sign-in service refused the request (HTTP %1)"_s.arg(response.status);
    QString code = json.value(u"error_code"_s).toString();
    if (code.isEmpty())
        code = json.value(u"error"_s).toString();
    return AuthError(message, response.status, code);
}

QJsonObject okObject(const HttpResponse &response)
{
    // A refused request throws AuthError with the service's words; an accepted one without a JSON
    // object throws NetworkError.
    if (!response.ok())
        throw authError(response);
    const QJsonValue json = response.json();
    if (!json.isObject())
        throw NetworkError(u"The sign-in service answered without data (HTTP %1)"_s.arg(response.status));
    return json.toObject();
}

} // namespace

AuthClient::AuthClient(BackendClient &client)
    : client(client), secrets(client.config().secretService),
      urlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    // Single-shot; scheduleRefresh re-arms it after every session change.
    refreshTimer.setSingleShot(true);
    connect(&refreshTimer, &QTimer::timeout, this, &AuthClient::refreshInBackground);
}

AuthClient::~AuthClient() = default;

std::optional<User> AuthClient::currentUser() const
{
    if (!session)
        return std::nullopt;
    return session->user;
}

QCoro::Task<void> AuthClient::restore()
{
    if (const auto stored = co_await secrets.read(sessionKey)) {
        auto restored = Session::fromJson(QJsonDocument::fromJson(stored->toUtf8()).object());
        // A stored session without a user id or refresh token is dropped, leaving the client
        // signed out.
        if (restored && !restored->user.id.isEmpty() && !restored->refreshToken.isEmpty())
            session = std::move(restored);
    }
    // Stored as "verifier/flow".
    const QString stored = (co_await secrets.read(verifierKey)).value_or(QString());
    // "abc/oauth" gives verifier "abc" and flow "oauth"; nothing stored gives two empty strings.
    codeVerifier = stored.section(u'/', 0, 0);
    codeFlow = stored.section(u'/', 1);
    if (session)
        client.realtime().setAccessToken(session->accessToken);
    // Emitted even when no session was restored, so listeners learn that restoring is done.
    emit authStateChanged(Event::InitialSession);
    // Offline the stored session still counts; the refresh happens when the network answers.
    scheduleRefresh();
}

QCoro::Task<void> AuthClient::setSession(Session value, Event event)
{
    // The session is set in memory before the write, so a failed write still leaves the user
    // signed in.
    session = std::move(value);
    try {
        co_await secrets.write(sessionKey, QString::fromUtf8(compact(session->toJson())));
    } catch (const std::exception &error) {
        // The session still holds for this run.
        qDebug() << "Session not stored:" << error.what();
    }
    client.realtime().setAccessToken(session->accessToken);
    scheduleRefresh();
    emit authStateChanged(event);
}

QCoro::Task<void> AuthClient::clearSession()
{
    const bool had = session.has_value();
    session.reset();
    // Stopped before the await, so no refresh fires for the cleared session.
    refreshTimer.stop();
    co_await secrets.remove(sessionKey);
    client.realtime().setAccessToken(QString());
    // SignedOut is emitted only when a session existed; clearing twice emits once.
    if (had)
        emit authStateChanged(Event::SignedOut);
}

void AuthClient::scheduleRefresh()
{
    refreshTimer.stop();
    if (!session)
        return;
    // For expiresAt = now + 3600 this gives 3540 s; the clamp keeps it between 0 and one day, so
    // an expired token refreshes at once and a longer one after a day.
    const qint64 due = session->expiresAt - refreshMargin - QDateTime::currentSecsSinceEpoch();
    refreshTimer.start(std::chrono::milliseconds(std::clamp<qint64>(due, 0, 24 * 3600) * 1000));
}

void AuthClient::refreshInBackground()
{
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine frame,
    // while a lambda's captures die with the temporary lambda once it first suspends.
    [](AuthClient *self) -> QCoro::Task<void> {
        try {
            co_await self->refreshSession();
        } catch (const std::exception &) {
            // Offline or refused: refreshSession has already rescheduled or signed out.
        }
    }(this);
}

QCoro::Task<AuthClient::Response> AuthClient::tokenRequest(QString grantType, QJsonObject body)
{
    QUrl url = client.endpoint(u"/auth/v1/token"_s);
    url.setQuery(u"grant_type="_s + grantType);
    const auto response =
        co_await client.sendWithToken(QByteArray("POST"), url, {}, compact(body), QString());
    auto value = Session::fromJson(okObject(response));
    if (!value)
        throw NetworkError(u"The sign-in service answered without a session"_s);
    // The user is taken from the returned session.
    co_return Response{value->user, value};
}

QCoro::Task<QString> AuthClient::startCodeFlow(QString flow)
{
    codeVerifier = pkce::newVerifier();
    codeFlow = flow;
    // Stored before the challenge is handed out, so the verifier outlasts a restart while the
    // browser is open.
    co_await secrets.write(verifierKey, codeVerifier + u'/' + flow);
    co_return pkce::challenge(codeVerifier);
}

QUrl AuthClient::withLoginRedirect(const QString &path) const
{
    QUrl url = client.endpoint(path);
    url.setQuery(u"redirect_to="_s +
                     QString::fromLatin1(QUrl::toPercentEncoding(client.config().loginRedirect)),
                 QUrl::StrictMode);
    return url;
}

QCoro::Task<AuthClient::Response> AuthClient::signUp(QString email, QString password, QJsonObject data)
{
    QJsonObject body;
    body.insert(u"email"_s, email);
    body.insert(u"password"_s, password);
    if (!data.isEmpty())
        body.insert(u"data"_s, data);
    const QString challenge = co_await startCodeFlow(u"signup"_s);
    body.insert(u"code_challenge"_s, challenge);
    body.insert(u"code_challenge_method"_s, u"s256"_s);
    const auto response = co_await client.sendWithToken(
        QByteArray("POST"), withLoginRedirect(u"/auth/v1/signup"_s), {}, compact(body), {});
    const QJsonObject json = okObject(response);
    Response result;
    // The service returns a session at once when no e-mail confirmation is needed, and the user is
    // then signed in.
    if (auto value = Session::fromJson(json)) {
        result = {value->user, value};
        co_await setSession(*value, Event::SignedIn);
    } else {
        // E-mail confirmation pending: the answer is the user alone.
        const QJsonObject user = json.contains(u"user"_s) ? json.value(u"user"_s).toObject() : json;
        if (user.value(u"id"_s).toString().isEmpty())
            throw NetworkError(u"The sign-in service answered without a user"_s);
        result.user = User::fromJson(user);
    }
    co_return result;
}

QCoro::Task<AuthClient::Response> AuthClient::signInWithPassword(QString email, QString password)
{
    QJsonObject body;
    body.insert(u"email"_s, email);
    body.insert(u"password"_s, password);
    auto result = co_await tokenRequest(u"password"_s, body);
    co_await setSession(*result.session, Event::SignedIn);
    co_return result;
}

QCoro::Task<bool> AuthClient::signInWithGoogle(QString scopes)
{
    const QString challenge = co_await startCodeFlow(u"oauth"_s);
    auto encode = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    QUrl url = client.endpoint(u"/auth/v1/authorize"_s);
    url.setQuery(u"provider=google&redirect_to="_s + encode(client.config().loginRedirect) +
                     u"&code_challenge="_s + challenge + u"&code_challenge_method=s256&scopes="_s +
                     encode(scopes),
                 QUrl::StrictMode);
    // The result only says whether the browser opened; the session arrives later through
    // handleCallback.
    co_return urlOpener(url);
}

QCoro::Task<void> AuthClient::handleCallback(QUrl url)
{
    // Parameters come in the query, or in the fragment from some providers.
    QUrlQuery query(url.hasQuery() ? url.query() : url.fragment());
    const QString code = query.queryItemValue(u"code"_s, QUrl::FullyDecoded);
    if (code.isEmpty()) {
        QString message = query.queryItemValue(u"error_description"_s, QUrl::FullyDecoded);
        if (message.isEmpty())
            message = query.queryItemValue(u"error"_s, QUrl::FullyDecoded);
        emit callbackFailed(message.isEmpty() ? u"The sign-in did not complete"_s : message);
        co_return;
    }
    // Read before the exchange, which clears codeFlow; a missing flow counts as "oauth".
    const QString flow = codeFlow.isEmpty() ? u"oauth"_s : codeFlow;
    try {
        co_await exchangeCodeForSession(code);
    } catch (const std::exception &error) {
        emit callbackFailed(errorText(error));
        co_return;
    }
    emit callbackSignedIn(flow);
}

QCoro::Task<AuthClient::Response> AuthClient::exchangeCodeForSession(QString code)
{
    // Without a verifier from a flow started here or restored from the store, the code cannot be
    // exchanged.
    if (codeVerifier.isEmpty())
        throw AuthError(u"No sign-in is waiting for this code"_s);
    QJsonObject body;
    body.insert(u"auth_code"_s, code);
    body.insert(u"code_verifier"_s, codeVerifier);
    auto result = co_await tokenRequest(u"pkce"_s, body);
    // Read before codeFlow is cleared below. The verifier is cleared only after a successful
    // exchange; a failed one keeps it.
    const bool recovery = codeFlow == u"recovery"_s;
    codeVerifier.clear();
    codeFlow.clear();
    co_await secrets.remove(verifierKey);
    co_await setSession(*result.session, recovery ? Event::PasswordRecovery : Event::SignedIn);
    co_return result;
}

QCoro::Task<void> AuthClient::signOut()
{
    if (session) {
        try {
            // The access token is passed explicitly so the server ends this session.
            co_await client.sendWithToken(QByteArray("POST"), client.endpoint(u"/auth/v1/logout"_s), {}, {},
                                          session->accessToken);
        } catch (const std::exception &) {
            // Offline: the local sign-out still happens; the server's token runs out by itself.
        }
    }
    co_await clearSession();
}

QCoro::Task<void> AuthClient::resetPasswordForEmail(QString email)
{
    QJsonObject body;
    body.insert(u"email"_s, email);
    const QString challenge = co_await startCodeFlow(u"recovery"_s);
    body.insert(u"code_challenge"_s, challenge);
    body.insert(u"code_challenge_method"_s, u"s256"_s);
    const auto response = co_await client.sendWithToken(
        QByteArray("POST"), withLoginRedirect(u"/auth/v1/recover"_s), {}, compact(body), {});
    // Only the status is checked; an accepted answer's body is not read.
    if (!response.ok())
        throw authError(response);
}

QCoro::Task<User> AuthClient::updateUser(QJsonObject data)
{
    QJsonObject body;
    body.insert(u"data"_s, data);
    User user = co_await putUser(body);
    co_return user;
}

QCoro::Task<User> AuthClient::updatePassword(QString password)
{
    QJsonObject body;
    body.insert(u"password"_s, password);
    User user = co_await putUser(body);
    co_return user;
}

QCoro::Task<User> AuthClient::putUser(QJsonObject body)
{
    // Checked before the request and again after it, since a sign-out during the await can clear
    // the session.
    if (!session)
        throw AuthError(u"Auth session missing!"_s);
    const auto response =
        co_await client.send(QByteArray("PUT"), client.endpoint(u"/auth/v1/user"_s), {}, compact(body));
    const User user = User::fromJson(okObject(response));
    if (session) {
        Session updated = *session;
        updated.user = user;
        co_await setSession(updated, Event::UserUpdated);
    }
    co_return user;
}

QCoro::Task<Session> AuthClient::refreshSession()
{
    if (refreshing) {
        // Waiters take the outcome of the running refresh: a copy of the new session, or AuthError
        // when it ended signed out. A refresh that failed offline leaves the old session, which
        // waiters receive with no error.
        co_await qCoro(this, &AuthClient::refreshFinished);
        if (!session)
            throw AuthError(u"Auth session missing!"_s);
        co_return Session(*session); // a copy: QCoro moves from a non-const lvalue it is given
    }
    if (!session)
        throw AuthError(u"Auth session missing!"_s);
    refreshing = true;
    std::exception_ptr failure;
    bool refused = false;
    try {
        QJsonObject body;
        body.insert(u"refresh_token"_s, session->refreshToken);
        auto result = co_await tokenRequest(u"refresh_token"_s, body);
        co_await setSession(*result.session, Event::TokenRefreshed);
    } catch (const AuthError &error) {
        failure = std::current_exception();
        // A 4xx means the refresh token was refused; any other failure, including a 5xx, retries
        // after offlineRetryMs.
        refused = error.status >= 400 && error.status < 500;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (refused) {
            co_await clearSession(); // the refresh token is spent or revoked
        } else {
            refreshTimer.start(offlineRetryMs);
        }
    }
    // Reset and signalled before the rethrow, so waiters wake on every outcome.
    refreshing = false;
    emit refreshFinished();
    if (failure)
        std::rethrow_exception(failure);
    co_return Session(*session); // a copy: QCoro moves from a non-const lvalue it is given
}

QCoro::Task<void> AuthClient::ensureFreshSession()
{
    // Refreshes only when expiresWithin(10) reports the token near its end; otherwise the call
    // goes ahead with the current token.
    if (!session || !session->expiresWithin(10))
        co_return;
    try {
        co_await refreshSession();
    } catch (const std::exception &) {
        // The call goes ahead; a refused token shows up as the call's own error.
    }
}

} // namespace veloria
