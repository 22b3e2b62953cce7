#pragma once
// Whether the auth session an access token names is still open. Sign-out and account deletion end a
// session at once, but its access tokens stay valid by signature until they expire: every verified token
// is checked here. Answers are cached (open: for half a second; ended: for good), so a busy client costs
// one query per session and half second, not one per request.

#include <QHash>
#include <QMutex>
#include <QString>
#include <memory>

namespace veloria::server {

class Database;

class SessionLiveness
{
public:
    SessionLiveness();
    ~SessionLiveness();

    // Thread-safe. True while the session exists; also true when the database cannot be asked, since
    // then no request that needs the token can be served anyway.
    bool isOpen(const QString &sessionId);

    static constexpr int openForMs = 500;

private:
    QMutex mutex;
    QHash<QString, qint64> checkedAt; // session id -> when it was last seen open; -1: ended
    std::unique_ptr<Database> db;     // its own connection, never inside a request's transaction
};

} // namespace veloria::server
