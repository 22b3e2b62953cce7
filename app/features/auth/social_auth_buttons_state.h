#pragma once
// The sign-in page's Google block: starts the browser sign-in and, when the session arrives for an attempt it
// started, leads on to the account entry.

#include "features/auth/google_sign_in.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class SocialAuthButtonsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signupMode READ signupMode WRITE setSignupMode NOTIFY signupModeChanged)
    Q_PROPERTY(bool inProgress READ inProgress NOTIFY inProgressChanged)
    Q_PROPERTY(QString label READ label NOTIFY signupModeChanged)

public:
    explicit SocialAuthButtonsState(QObject *parent = nullptr);

    bool signupMode() const { return signupModeOn; }
    void setSignupMode(bool value);
    bool inProgress() const { return google.inProgress(); }
    QString label() const;
    bool isFinishing() const { return finishing; }
    GoogleSignIn &googleSignIn() { return google; }

    Q_INVOKABLE void start() { google.start(); }
    QCoro::Task<void> finishSignIn();

signals:
    void signupModeChanged();
    void inProgressChanged();
    void message(const QString &text, int durationMs);

private:
    GoogleSignIn google{this};
    bool signupModeOn = false;
    bool finishing = false;
};

} // namespace veloria
