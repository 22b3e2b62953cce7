/*
 * Backs the page opened by a password-reset link. The new password and its repeat are written from
 * QML. Saving checks them in order (empty, the sign-in password rule, match), then updates the
 * current account's password through the auth client. On success the account is entered like any
 * other sign-in, replacing every page. On failure the error is shown and loading turns off.
 */
#include "features/auth/new_password_screen_state.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/still_shown.h"
#include "features/auth/account_entry_state.h"
#include "features/auth/login_screen_state.h"

namespace veloria {

NewPasswordScreenState::NewPasswordScreenState(QObject *parent) : QObject(parent) {}

void NewPasswordScreenState::setPassword(const QString &value)
{
    if (value == passwordText)
        return;
    passwordText = value;
    emit passwordChanged();
}

void NewPasswordScreenState::setRepeat(const QString &value)
{
    if (value == repeatText)
        return;
    repeatText = value;
    emit repeatChanged();
}

void NewPasswordScreenState::setLoading(bool value)
{
    if (value == busy)
        return;
    busy = value;
    emit loadingChanged();
}

void NewPasswordScreenState::togglePasswordHidden()
{
    hidden = !hidden;
    emit passwordHiddenChanged();
}

QCoro::Task<void> NewPasswordScreenState::runSave()
{
    if (busy)
        co_return;
    // Trimmed as at sign-in, so the password typed there later matches.
    const QString password = passwordText.trimmed();
    if (password.isEmpty()) {
        show(QStringLiteral("Please enter a new password."));
        co_return;
    }
    if (const QString problem = LoginScreenState::passwordProblem(password); !problem.isEmpty()) {
        show(problem);
        co_return;
    }
    // The repeat is trimmed as well, so "abc123 " matches "abc123".
    if (repeatText.trimmed() != password) {
        show(QStringLiteral("The passwords do not match."));
        co_return;
    }
    setLoading(true);
    StillShown shown(this);
    try {
        co_await BackendClient::instance().auth().updatePassword(password);
        if (!shown)
            co_return;
        // Entering replaces every page, so loading stays on and the method returns without
        // touching this object again.
        co_await AccountEntryState::enterSignedInAccount();
        co_return;
    } catch (const std::exception &error) {
        if (!shown)
            co_return;
        show(errorText(error));
    }
    setLoading(false);
}

} // namespace veloria
