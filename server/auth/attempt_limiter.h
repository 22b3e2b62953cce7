#pragma once
// Counts events per key (an e-mail address) in a sliding window, for the auth service's rate limits:
// failed password sign-ins per account and e-mails sent per address. Kept in memory: a restart of the
// server forgets them, which only ever loosens a limit.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

namespace veloria::server::auth {

class AttemptLimiter
{
public:
    // At most `limit` events per `windowSeconds`; once reached, one more every `slowSeconds` (0: none).
    AttemptLimiter(int limit, int windowSeconds, int slowSeconds = 0);

    // Whether an event for key may happen now (it is not recorded).
    bool allowed(const QString &key, qint64 nowMs = QDateTime::currentMSecsSinceEpoch());
    void record(const QString &key, qint64 nowMs = QDateTime::currentMSecsSinceEpoch());
    void clear(const QString &key);
    // allowed() and then record(), as one step.
    bool take(const QString &key, qint64 nowMs = QDateTime::currentMSecsSinceEpoch());

    void setLimits(int limit, int windowSeconds, int slowSeconds = 0);

private:
    bool allowedLocked(const QString &key, qint64 nowMs);
    void recordLocked(const QString &key, qint64 nowMs);

    QMutex mutex;
    QHash<QString, QList<qint64>> events; // per key, oldest first, within the window
    int limit;
    qint64 windowMs, slowMs;
};

} // namespace veloria::server::auth
