#pragma once
// The first screen of a signed-out user: Google sign-in from here, and the way on after any sign-in that
// happens while it is the page shown.

#include "features/auth/google_sign_in.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class WelcomeScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool inProgress READ inProgress NOTIFY inProgressChanged)

public:
    explicit WelcomeScreenState(QObject *parent = nullptr);

    bool inProgress() const { return google.inProgress(); }
    bool isFinishing() const { return finishing; }
    GoogleSignIn &googleSignIn() { return google; }

    Q_INVOKABLE void startSocialSignIn() { google.start(); }
    QCoro::Task<void> finishSocialSignIn();
    // "Continue with email": the sign-in page in sign-in mode.
    Q_INVOKABLE void continueWithEmail();
    // "Create account": the sign-in page in create-account mode.
    Q_INVOKABLE void createAccount();

signals:
    void inProgressChanged();
    void message(const QString &text, int durationMs);

private:
    GoogleSignIn google{this};
    bool finishing = false;
};

class RotatingWelcomePhraseState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(QString phrase READ phrase NOTIFY indexChanged)

public:
    static constexpr int intervalMs = 2400;
    static const QStringList phrases;

    explicit RotatingWelcomePhraseState(QObject *parent = nullptr);

    int index() const { return current; }
    QString phrase() const { return phrases.at(current); }
    void advance();

signals:
    void indexChanged();

private:
    int current = 0;
    QTimer timer;
};

} // namespace veloria
