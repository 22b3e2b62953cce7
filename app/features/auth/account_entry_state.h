#pragma once
// Where every way into an account ends: the first-run journey when the account needs it, then the
// notification introduction when it is due, then the shell on Home.

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class AccountEntryState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The account was just created on this device.
    Q_PROPERTY(bool newAccount READ newAccount WRITE setNewAccount NOTIFY newAccountChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool showIntroduction READ showIntroduction NOTIFY readyChanged)

public:
    explicit AccountEntryState(QObject *parent = nullptr);

    bool newAccount() const { return isNew; }
    void setNewAccount(bool value);
    bool ready() const { return isReady; }
    bool showIntroduction() const { return introduction; }

    // Runs once, after the page's first frame.
    Q_INVOKABLE void start() { run(); }
    QCoro::Task<void> run();

    static bool needsJourney(const QJsonObject &metadata, bool recent);
    // The account was created less than five whole minutes before now (and not in the future).
    static bool isRecent(const QString &createdAt, const QDateTime &now);
    // For a sign-in that arrived from outside the page (Google, an e-mail link): a new account when it has
    // no profile yet or was created within the last five minutes.
    static QCoro::Task<bool> signedInAccountIsNew();
    // Opens the account entry for the signed-in user, replacing every page.
    static QCoro::Task<void> enterSignedInAccount();

signals:
    void newAccountChanged();
    void readyChanged();

private:
    bool isNew = false;
    bool isReady = false;
    bool introduction = false;
    bool started = false;
};

} // namespace veloria
