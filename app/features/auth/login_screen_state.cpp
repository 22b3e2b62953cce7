/*
 * Backs the e-mail page. QML writes the fields through setters that signal only on a real change.
 * continueAuth and resetPassword run as coroutines guarded by busy, so a second press while one
 * runs does nothing. Sign-up and sign-in validate trimmed input, then call the auth service. Only
 * when a session exists afterwards does the page create the profile (on sign-up), refresh the
 * journal and replace every page with the account entry. Every message goes out through message()
 * with a fixed duration.
 */
#include "features/auth/login_screen_state.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "services/auth_service.h"
#include "services/cloud_journal_service.h"
#include "services/profile_service.h"

#include <QDebug>

namespace veloria {

LoginScreenState::LoginScreenState(QObject *parent) : QObject(parent) {}

void LoginScreenState::setStartInSignup(bool value)
{
    if (value == signup)
        return;
    signup = value;
    emit modeChanged();
}

void LoginScreenState::setName(const QString &value)
{
    if (value == nameText)
        return;
    nameText = value;
    emit nameChanged();
}

void LoginScreenState::setEmail(const QString &value)
{
    if (value == emailText)
        return;
    emailText = value;
    emit emailChanged();
}

void LoginScreenState::setPassword(const QString &value)
{
    if (value == passwordText)
        return;
    passwordText = value;
    emit passwordChanged();
}

void LoginScreenState::setLoading(bool value)
{
    if (value == busy)
        return;
    busy = value;
    emit loadingChanged();
}

void LoginScreenState::backToWelcome()
{
    if (busy)
        return;
    auto *navigator = Navigator::instance();
    if (navigator->depth() > 1)
        navigator->pop();
    else
        navigator->replaceAll(QStringLiteral("WelcomeScreen"));
}

void LoginScreenState::switchMode()
{
    if (busy)
        return;
    signup = !signup;
    emit modeChanged();
    // Leaving sign-up drops the typed name; switching to sign-up keeps whatever name is already
    // there.
    if (!signup)
        setName(QString());
}

void LoginScreenState::togglePasswordHidden()
{
    hidden = !hidden;
    emit passwordHiddenChanged();
}

QString LoginScreenState::passwordProblem(const QString &password)
{
    // size() counts UTF-16 code units, so "abc12" (5) fails and "abc123" (6) passes.
    return password.size() < 6 ? QStringLiteral("Password must be at least 6 characters.") : QString();
}

QCoro::Task<void> LoginScreenState::runContinueAuth()
{
    if (busy)
        co_return;
    const QString name = nameText.trimmed();
    const QString email = emailText.trimmed();
    // The password is trimmed too, so "  abc123 " is sent as "abc123"; the new-password page trims
    // the same way, so the two always match.
    const QString password = passwordText.trimmed();
    // Checks run in order (name, both fields, password rule), only the first failure is shown, and
    // loading never turns on for them.
    if (signup && name.isEmpty()) {
        show(QStringLiteral("Please enter your name."));
        co_return;
    }
    if (email.isEmpty() || password.isEmpty()) {
        show(QStringLiteral("Please enter your email and password."));
        co_return;
    }
    if (const QString problem = passwordProblem(password); !problem.isEmpty()) {
        show(problem);
        co_return;
    }

    setLoading(true);
    // Copied because setStartInSignup is not blocked by busy, so the mode could flip during the
    // awaits below.
    const bool creating = signup;
    StillShown shown(this);
    try {
        if (creating)
            co_await AuthService().signup(email, name, password);
        else
            co_await AuthService().login(email, password);

        // A sign-up awaiting e-mail confirmation leaves no session; it falls through to the "check
        // your email" message instead of entering.
        if (BackendClient::instance().auth().currentSession()) {
            // A failure while creating the profile reaches the outer catch, so its error is shown
            // and loading turns off without entering.
            if (creating)
                co_await ProfileService::createProfile(name);
            // The journal snapshot is refreshed on every sign-in; a failure never blocks entry.
            try {
                co_await JournalController::syncFromCloud();
            } catch (const std::exception &error) {
                qDebug().noquote() << QStringLiteral("JOURNAL SYNC ERROR: ") + errorText(error);
            }
            if (!shown)
                co_return;
            Navigator::instance()->replaceAll(QStringLiteral("AccountEntry"),
                                              {{QStringLiteral("newAccount"), creating}});
            // replaceAll may already have destroyed this page, so loading is reset only if it is
            // still shown.
            if (shown)
                setLoading(false);
            co_return;
        }
        if (!shown)
            co_return;
        show(creating ? QStringLiteral("Account created. Please check your email to verify your account.")
                      : QStringLiteral("Login failed. Please try again."));
    } catch (const std::exception &error) {
        // When the page is gone, nothing on this object is touched.
        if (!shown)
            co_return;
        show(errorText(error));
    }
    // Reached after every shown message, so the buttons become usable again.
    setLoading(false);
}

QCoro::Task<void> LoginScreenState::runResetPassword()
{
    // A second press while the first is on its way would send a second e-mail.
    if (busy)
        co_return;
    const QString email = emailText.trimmed();
    // An empty e-mail stops before loading turns on, so nothing is sent.
    if (email.isEmpty()) {
        show(QStringLiteral("Enter your email first."));
        co_return;
    }
    setLoading(true);
    StillShown shown(this);
    QString text;
    try {
        co_await BackendClient::instance().auth().resetPasswordForEmail(email);
        text = QStringLiteral("Password reset email sent.");
    } catch (const std::exception &error) {
        text = errorText(error);
    }
    // When the page is gone, loading and the message are both skipped.
    if (!shown)
        co_return;
    setLoading(false);
    show(text);
}

} // namespace veloria
