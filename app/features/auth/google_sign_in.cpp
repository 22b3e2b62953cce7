/*
 * Tracks one Google sign-in attempt. start() sets running, and when loginWithGoogle succeeds it
 * leaves the flag set so the owner can finish on sessionArrived; any failure emits a message and
 * clears it. Each resume restarts an 800 ms timer, which clears the attempt if no session has
 * appeared by then. Auth state changes are forwarded only while a session exists, and only if the
 * backend was initialized at construction.
 */
#include "features/auth/google_sign_in.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/navigation/app_lifecycle.h"
#include "core/still_shown.h"
#include "services/auth_service.h"

namespace veloria {

GoogleSignIn::GoogleSignIn(QObject *parent) : QObject(parent)
{
    resumeTimer.setSingleShot(true);
    resumeTimer.setInterval(resumeGraceMs);
    connect(&resumeTimer, &QTimer::timeout, this, [this] {
        if (!BackendClient::instance().auth().currentSession())
            clear();
    });
    connect(AppLifecycle::instance(), &AppLifecycle::resumed, this, &GoogleSignIn::resumed);

    BackendClient &backend = BackendClient::instance();
    if (backend.isInitialized()) {
        connect(&backend.auth(), &AuthClient::authStateChanged, this, [this](AuthClient::Event event) {
            if (BackendClient::instance().auth().currentSession())
                emit sessionArrived(event);
        });
    }
}

void GoogleSignIn::resumed()
{
    if (running)
        resumeTimer.start();
}

void GoogleSignIn::clear()
{
    if (!running)
        return;
    running = false;
    emit inProgressChanged();
}

QCoro::Task<void> GoogleSignIn::start()
{
    if (running)
        co_return;
    running = true;
    emit inProgressChanged();

    StillShown shown(this);
    QString failure;
    try {
        // Success keeps running true: the attempt stays in progress until a session arrives or the
        // resume timer clears it.
        if (co_await AuthService().loginWithGoogle())
            co_return;
        failure = QStringLiteral("Could not start sign in. Please try again.");
    } catch (const AuthError &error) {
        failure = error.message();
    } catch (const std::exception &) {
        failure = QStringLiteral("Could not start sign in. Please try again.");
    }
    if (!shown)
        co_return;
    emit message(failure, messageDurationMs);
    clear();
}

} // namespace veloria
