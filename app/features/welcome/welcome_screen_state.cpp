/*
 * Moves a signed-out user on after sign-in: Google sign-in state is forwarded from the embedded
 * helper, and a session event starts finishSocialSignIn, which picks the next page by whether a
 * profile exists and whether the notification introduction is due. The rotating phrase state steps
 * through a fixed list on a repeating timer.
 */
#include "features/welcome/welcome_screen_state.h"

#include "core/navigation/app_router.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "services/notification_permission_service.h"
#include "services/profile_service.h"

namespace veloria {

WelcomeScreenState::WelcomeScreenState(QObject *parent) : QObject(parent)
{
    connect(&google, &GoogleSignIn::inProgressChanged, this, &WelcomeScreenState::inProgressChanged);
    connect(&google, &GoogleSignIn::message, this, &WelcomeScreenState::message);
    connect(&google, &GoogleSignIn::sessionArrived, this, [this](AuthClient::Event event) {
        // Only a sign-in or an initial session leads on; other events are ignored.
        if (event == AuthClient::Event::SignedIn || event == AuthClient::Event::InitialSession)
            finishSocialSignIn();
    });
}

void WelcomeScreenState::continueWithEmail()
{
    // Both buttons do nothing while a Google sign-in runs.
    if (!google.inProgress())
        AppRouter::push(QStringLiteral("/auth"));
}

void WelcomeScreenState::createAccount()
{
    if (!google.inProgress())
        Navigator::instance()->open(QStringLiteral("LoginScreen"), {{QStringLiteral("startInSignup"), true}});
}

QCoro::Task<void> WelcomeScreenState::finishSocialSignIn()
{
    // An e-mail sign-in on the page pushed above this one leads on by itself.
    if (finishing || Navigator::instance()->currentPage() != QLatin1String("WelcomeScreen"))
        co_return;
    // Set before the first await and never cleared, so repeated session events move on only once.
    finishing = true;
    StillShown shown(this);

    const bool exists = co_await ProfileService::profileExists();
    if (!shown)
        co_return;
    QString page = exists ? QStringLiteral("AppShell") : QStringLiteral("OnboardingScreen");
    QVariantMap properties;
    if (exists)
        properties.insert(QStringLiteral("initialIndex"), 0);

    const bool introduction = co_await NotificationPermissionService::shouldShowIntroduction();
    if (!shown)
        co_return;
    if (introduction) {
        // Example: a known profile with the introduction due yields NotificationIntroScreen with
        // next AppShell and nextProperties holding initialIndex 0.
        properties = {{QStringLiteral("next"), page}, {QStringLiteral("nextProperties"), properties}};
        page = QStringLiteral("NotificationIntroScreen");
    }
    Navigator::instance()->replaceAll(page, properties);
}

const QStringList RotatingWelcomePhraseState::phrases = {
    QStringLiteral("Let’s focus."),
    QStringLiteral("Let’s study."),
    QStringLiteral("Let’s reflect."),
    QStringLiteral("Let’s grow."),
    QStringLiteral("Focus. Faith. Fellowship."),
};

RotatingWelcomePhraseState::RotatingWelcomePhraseState(QObject *parent) : QObject(parent)
{
    timer.setInterval(intervalMs);
    connect(&timer, &QTimer::timeout, this, &RotatingWelcomePhraseState::advance);
    timer.start();
}

void RotatingWelcomePhraseState::advance()
{
    // Wraps around: with five phrases, index 4 goes back to 0.
    current = (current + 1) % int(phrases.size());
    emit indexChanged();
}

} // namespace veloria
