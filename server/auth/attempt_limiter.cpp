/*
 * Counts events per key in a sliding window: each key keeps its event times oldest first, and
 * recording trims that list to the newest `limit` entries. A check first drops times older than
 * the window and then compares the count with `limit`. Every public method takes the mutex before
 * calling a Locked helper, so take() checks and records as one step that no other thread can
 * split. A `limit` of zero or less turns the limiter off.
 */
#include "attempt_limiter.h"

#include <QMutexLocker>

namespace veloria::server::auth {

AttemptLimiter::AttemptLimiter(int limit, int windowSeconds, int slowSeconds)
{
    setLimits(limit, windowSeconds, slowSeconds);
}

void AttemptLimiter::setLimits(int newLimit, int windowSeconds, int slowSeconds)
{
    QMutexLocker lock(&mutex);
    limit = newLimit;
    windowMs = qint64(windowSeconds) * 1000;
    slowMs = qint64(slowSeconds) * 1000;
}

bool AttemptLimiter::allowedLocked(const QString &key, qint64 nowMs)
{
    if (limit <= 0)
        return true; // switched off
    auto it = events.find(key);
    if (it == events.end())
        return true;
    QList<qint64> &times = *it;
    // An event exactly windowMs old already counts as expired.
    while (!times.isEmpty() && times.first() <= nowMs - windowMs)
        times.removeFirst();
    if (times.isEmpty()) {
        events.erase(it);
        return true;
    }
    // With limit 10, window 300 s and slow 30 s, ten kept failures block the eleventh until 30 s
    // after the tenth. Recording that one drops the oldest, so the list stays at ten and the next
    // gate is again 30 s from the newest.
    if (times.size() < limit)
        return true;
    // Over the limit: the slower pace, one more now and then.
    return slowMs > 0 && nowMs - times.last() >= slowMs;
}

void AttemptLimiter::recordLocked(const QString &key, qint64 nowMs)
{
    if (limit <= 0)
        return;
    QList<qint64> &times = events[key];
    times.append(nowMs);
    // Only the newest `limit` events ever decide; older ones need not be kept.
    while (times.size() > limit)
        times.removeFirst();
}

bool AttemptLimiter::allowed(const QString &key, qint64 nowMs)
{
    QMutexLocker lock(&mutex);
    return allowedLocked(key, nowMs);
}

void AttemptLimiter::record(const QString &key, qint64 nowMs)
{
    QMutexLocker lock(&mutex);
    recordLocked(key, nowMs);
}

void AttemptLimiter::clear(const QString &key)
{
    QMutexLocker lock(&mutex);
    events.remove(key);
}

bool AttemptLimiter::take(const QString &key, qint64 nowMs)
{
    QMutexLocker lock(&mutex);
    if (!allowedLocked(key, nowMs))
        return false;
    recordLocked(key, nowMs);
    return true;
}

} // namespace veloria::server::auth
