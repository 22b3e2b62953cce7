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
        UserUpdated,
        // Signed in by a password-reset link: the user is to choose a new password.
        PasswordRecovery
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

    // With e-mail confirmation on, the confirmation link leads back into the app (a PKCE code on the
    // login redirect) and signs in there.
    QCoro::Task<Response> signUp(QString email, QString password, QJsonObject data = {});
    QCoro::Task<Response> signInWithPassword(QString email, QString password);
    // Opens the browser at the authorize address with a PKCE challenge; true when it opened. The session
    // arrives later through handleCallback.
    QCoro::Task<bool> signInWithGoogle(QString scopes = QStringLiteral("email profile"));
    // The redirect back into the app (veloria://login-callback?code=...): exchanges the code and signs in
    // (SignedIn, or PasswordRecovery for a reset link), then emits callbackSignedIn. Failures are reported
    // through callbackFailed.
    QCoro::Task<void> handleCallback(QUrl url);
    QCoro::Task<Response> exchangeCodeForSession(QString code);
    QCoro::Task<void> signOut();
    // The reset e-mail's link leads back into the app with a PKCE code; see handleCallback.
    QCoro::Task<void> resetPasswordForEmail(QString email);
    // Merges data into the user's metadata.
    QCoro::Task<User> updateUser(QJsonObject data);
    QCoro::Task<User> updatePassword(QString password);
    QCoro::Task<Session> refreshSession();
    // Refreshes first when the access token runs out within a few seconds; failures leave the session as is.
    QCoro::Task<void> ensureFreshSession();

    // How the browser is opened; QDesktopServices unless replaced (tests drive the sign-in page themselves).
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { urlOpener = std::move(opener); }

signals:
    void authStateChanged(veloria::AuthClient::Event event);
    void callbackFailed(const QString &message);
    // A redirect into the app signed in; flow is the kind of link: "oauth", "signup" or "recovery".
    void callbackSignedIn(const QString &flow);
    void refreshFinished();

private:
    QCoro::Task<void> setSession(Session value, Event event);
    QCoro::Task<void> clearSession();
    QCoro::Task<Response> tokenRequest(QString grantType, QJsonObject body);
    // A new PKCE verifier for a flow of this kind, kept beyond this run (the redirect may reach an instance
    // started afresh); returns its challenge.
    QCoro::Task<QString> startCodeFlow(QString flow);
    QCoro::Task<User> putUser(QJsonObject body);
    // An auth address carrying redirect_to = the app's login redirect.
    QUrl withLoginRedirect(const QString &path) const;
    void scheduleRefresh();
    void refreshInBackground();

    BackendClient &client;
    SecretStore secrets;
    std::optional<Session> session;
    QString codeVerifier;
    QString codeFlow; // the kind of the flow codeVerifier belongs to
    bool refreshing = false;
    QTimer refreshTimer;
    std::function<bool(const QUrl &)> urlOpener;
};

} // namespace veloria
