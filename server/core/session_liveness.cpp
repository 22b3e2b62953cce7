/*
 * Tells whether an auth.sessions row with the given id exists. Answers are cached in checkedAt
 * under the mutex: open ones for openForMs, ended ones until the cache is cleared. Lookups use a
 * private connection opened on first need.
 */
#include "session_liveness.h"

#include "database.h"

#include <QDateTime>
#include <QUuid>

namespace veloria::server {

namespace {
constexpr qsizetype maxRemembered = 100'000;
}

SessionLiveness::SessionLiveness() = default;
SessionLiveness::~SessionLiveness() = default;

bool SessionLiveness::isOpen(const QString &sessionId)
{
    if (QUuid::fromString(sessionId).isNull())
        return false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QMutexLocker lock(&mutex);
    const auto it = checkedAt.constFind(sessionId);
    // A cached -1 always answers "ended". An open time is reused only while it is younger than
    // openForMs, e.g. seen at 1000 ms, reused through 1499.
    if (it != checkedAt.constEnd() && (*it < 0 || now - *it < openForMs))
        return *it >= 0;
    bool open = true;
    try {
        if (!db)
            db = Database::openNew();
        open = db->exec("SELECT 1 FROM auth.sessions WHERE id = $1::uuid", {sessionId.toUtf8()}).rows() == 1;
    } catch (const DbError &e) {
        qWarning("Session check skipped: %s", qPrintable(e.message));
        // A database error answers open and caches nothing, so the next call asks again.
        return true;
    }
    if (checkedAt.size() >= maxRemembered)
        checkedAt.clear();
    checkedAt.insert(sessionId, open ? now : -1);
    return open;
}

} // namespace veloria::server
