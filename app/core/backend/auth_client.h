#pragma once
// The auth service: sign-up, password and Google (PKCE) sign-in, sign-out, metadata, and the session, which
// is kept in the secret store, restored at start and refreshed before it runs out.

#include "../platform/secret_store.h"
#include "session.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

class BackendClient;

class AuthClient : public QObject
{
    Q_OBJECT

public:
    enum class Event
    {
        InitialSession,
        SignedIn,
        SignedOut,
        TokenRefreshed,
        UserUpdated
    };
    Q_ENUM(Event)

    struct Response
    {
        std::optional<User> user;
        std::optional<Session> session;
    };

    explicit AuthClient(BackendClient &client);
    ~AuthClient() override;

    std::optional<User> currentUser() const;
    std::optional<Session> currentSession() const { return session; }

    // Loads the stored session (no network) and emits InitialSession.
    QCoro::Task<void> restore();

    QCoro::Task<Response> signUp(QString email, QString password, QJsonObject data = {});
    QCoro::Task<Response> signInWithPassword(QString email, QString password);
    // Opens the browser at the authorize address with a PKCE challenge; true when it opened. The session
    // arrives later through handleCallback.
    QCoro::Task<bool> signInWithGoogle(QString scopes = QStringLiteral("email profile"));
    // The redirect back into the app (veloria://login-callback?code=...): exchanges the code and signs in.
    // Failures are reported through callbackFailed.
    QCoro::Task<void> handleCallback(QUrl url);
    QCoro::Task<Response> exchangeCodeForSession(QString code);
    QCoro::Task<void> signOut();
    QCoro::Task<void> resetPasswordForEmail(QString email);
    // Merges data into the user's metadata.
    QCoro::Task<User> updateUser(QJsonObject data);
    QCoro::Task<Session> refreshSession();
    // Refreshes first when the access token runs out within a few seconds; failures leave the session as is.
    QCoro::Task<void> ensureFreshSession();

    // How the browser is opened; QDesktopServices unless replaced (tests drive the sign-in page themselves).
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { urlOpener = std::move(opener); }

signals:
    void authStateChanged(veloria::AuthClient::Event event);
    void callbackFailed(const QString &message);
    void refreshFinished();

private:
    QCoro::Task<void> setSession(Session value, Event event);
    QCoro::Task<void> clearSession();
    QCoro::Task<Response> tokenRequest(QString grantType, QJsonObject body);
    void scheduleRefresh();
    void refreshInBackground();

    BackendClient &client;
    SecretStore secrets;
    std::optional<Session> session;
    QString codeVerifier;
    bool refreshing = false;
    QTimer refreshTimer;
    std::function<bool(const QUrl &)> urlOpener;
};

} // namespace veloria
