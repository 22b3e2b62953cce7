/*
 * Holds what the new-password page shows and sends: the two typed passwords, a loading flag and
 * whether the password is masked. QML binds the four properties. save() starts the runSave
 * coroutine and drops the returned task. Feedback goes out through message with a fixed duration.
 */
#pragma once
// The page a password-reset link opens, signed in: the new password twice, with the sign-in page's rules,
// then on into the account.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class NewPasswordScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString repeat READ repeat WRITE setRepeat NOTIFY repeatChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY passwordHiddenChanged)

public:
    // Every message this page emits lasts this long, 4000 ms, because show() always passes this
    // value.
    static constexpr int messageDurationMs = 4000;

    explicit NewPasswordScreenState(QObject *parent = nullptr);

    QString password() const { return passwordText; }
    void setPassword(const QString &value);
    QString repeat() const { return repeatText; }
    void setRepeat(const QString &value);
    bool loading() const { return busy; }
    bool passwordHidden() const { return hidden; }

    // The "Save password" button.
    Q_INVOKABLE void save() { runSave(); }
    QCoro::Task<void> runSave();
    Q_INVOKABLE void togglePasswordHidden();

signals:
    void passwordChanged();
    void repeatChanged();
    void loadingChanged();
    void passwordHiddenChanged();
    void message(const QString &text, int durationMs);

private:
    void setLoading(bool value);
    void show(const QString &text) { emit message(text, messageDurationMs); }

    QString passwordText;
    QString repeatText;
    bool busy = false;
    // Starts true, so passwordHidden reads true until it is changed.
    bool hidden = true;
};

} // namespace veloria
