#pragma once
// The e-mail sign-in and sign-up page: its inputs, validation, messages and the way on into the account.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class LoginScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool startInSignup READ isSignup WRITE setStartInSignup NOTIFY modeChanged)
    Q_PROPERTY(bool isSignup READ isSignup NOTIFY modeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY passwordHiddenChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)

public:
    static constexpr int messageDurationMs = 4000;

    explicit LoginScreenState(QObject *parent = nullptr);

    bool isSignup() const { return signup; }
    // The mode the page opens in; set once when the page opens.
    void setStartInSignup(bool value);
    bool loading() const { return busy; }
    bool passwordHidden() const { return hidden; }
    QString name() const { return nameText; }
    void setName(const QString &value);
    QString email() const { return emailText; }
    void setEmail(const QString &value);
    QString password() const { return passwordText; }
    void setPassword(const QString &value);

    // The main button.
    Q_INVOKABLE void continueAuth() { runContinueAuth(); }
    QCoro::Task<void> runContinueAuth();
    // "Forgot password?"
    Q_INVOKABLE void resetPassword() { runResetPassword(); }
    QCoro::Task<void> runResetPassword();
    // Flips the mode; the name is cleared on the way to sign-in.
    Q_INVOKABLE void switchMode();
    Q_INVOKABLE void togglePasswordHidden();
    // The back control: to the page that opened this one, or to the welcome screen when this page is the
    // only one (after signing out). Not while a sign-in runs.
    Q_INVOKABLE void backToWelcome();

    // The rule every password typed on the way in follows (already trimmed); empty when it passes.
    static QString passwordProblem(const QString &password);

signals:
    void modeChanged();
    void loadingChanged();
    void passwordHiddenChanged();
    void nameChanged();
    void emailChanged();
    void passwordChanged();
    void message(const QString &text, int durationMs);

private:
    void setLoading(bool value);
    void show(const QString &text) { emit message(text, messageDurationMs); }

    bool signup = false;
    bool busy = false;
    bool hidden = true;
    QString nameText;
    QString emailText;
    QString passwordText;
};

} // namespace veloria
