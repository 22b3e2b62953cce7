/*
 * Waits out the splash animation on a single-shot timer, then replaces the splash with the next
 * page according to the stored session.
 */
#include "features/splash/splash_screen_state.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/navigation/navigator.h"

namespace veloria {

SplashScreenState::SplashScreenState(QObject *parent) : QObject(parent)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    // Example: 1800 + 450 gives 2250 ms before leaving.
    timer.setInterval(animationDurationMs + pauseMs);
    // The timer dies with the state, so a splash that went away decides nothing.
    connect(&timer, &QTimer::timeout, this, &SplashScreenState::leave);
}

void SplashScreenState::start()
{
    // A repeated start while the clock runs does not restart it.
    if (!timer.isActive())
        timer.start();
}

void SplashScreenState::leave()
{
    BackendClient &backend = BackendClient::instance();
    // Without an initialized backend no session is asked for.
    if (backend.isInitialized() && backend.auth().currentSession())
        Navigator::instance()->replace(QStringLiteral("AccountEntry"),
                                       {{QStringLiteral("newAccount"), false}});
    else
        Navigator::instance()->replace(QStringLiteral("WelcomeScreen"));
}

} // namespace veloria
