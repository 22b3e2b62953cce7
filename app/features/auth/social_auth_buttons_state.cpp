/*
 * Wraps one GoogleSignIn object for the sign-in page's Google button. It passes on that object's
 * progress and messages and adds a "Sign up"/"Continue" label. When that object reports a SignedIn
 * session, finishSignIn asks whether the account is new. It then replaces the whole navigation
 * stack with AccountEntry, carrying that answer.
 */
#include "features/auth/social_auth_buttons_state.h"

#include "core/backend/backend_client.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "features/auth/account_entry_state.h"

namespace veloria {

SocialAuthButtonsState::SocialAuthButtonsState(QObject *parent) : QObject(parent)
{
    connect(&google, &GoogleSignIn::inProgressChanged, this, &SocialAuthButtonsState::inProgressChanged);
    connect(&google, &GoogleSignIn::message, this, &SocialAuthButtonsState::message);
    connect(&google, &GoogleSignIn::sessionArrived, this, [this](AuthClient::Event event) {
        if (event == AuthClient::Event::SignedIn)
            finishSignIn();
    });
}

void SocialAuthButtonsState::setSignupMode(bool value)
{
    if (value == signupModeOn)
        return;
    signupModeOn = value;
    emit signupModeChanged();
}

QString SocialAuthButtonsState::label() const
{
    // With signupMode false the label reads "Continue with Google", with it true "Sign up with
    // Google".
    return (signupModeOn ? QStringLiteral("Sign up with") : QStringLiteral("Continue with")) +
           QStringLiteral(" Google");
}

QCoro::Task<void> SocialAuthButtonsState::finishSignIn()
{
    // Only an attempt this block started, and only once.
    if (finishing || !google.inProgress())
        co_return;
    // Set before the await and never cleared here, so a second session event while the question is
    // open does nothing.
    finishing = true;
    StillShown shown(this);

    const bool newAccount = co_await AccountEntryState::signedInAccountIsNew();
    // shown turns false if this object went during the await, and then nothing navigates.
    if (!shown)
        co_return;
    Navigator::instance()->replaceAll(QStringLiteral("AccountEntry"),
                                      {{QStringLiteral("newAccount"), newAccount}});
}

} // namespace veloria
