/*
 * A NotificationScheduler for tests: every operation succeeds at once and is logged. calls records
 * each schedule, show and cancel as text, in order, and scheduled keeps their arguments.
 * Permission answers come from public fields that tests set. While hold() is in effect, any
 * initialize() suspends until release() emits released.
 */
#pragma once
// A notification scheduler that is ready and writes down every call, for the scheduling paths the desktop
// never takes. hold() makes the next initialize() wait until release().

#include "core/platform/notification_scheduler.h"

#include <QObject>
#include <QStringList>
#include <qcoro/qcorosignal.h>

namespace veloria::test {

class RecordingScheduler : public QObject, public NotificationScheduler
{
    Q_OBJECT
public:
    // channel keeps only the channel's id; entries from show() have an empty when and channel and
    // weekly false.
    struct Scheduled
    {
        int id;
        QString title, body;
        QDateTime when;
        QString channel, payload;
        bool weekly;
    };

    // What happened, in order: "cancel 101", "schedule 103", "show 100123".
    QStringList calls;
    QList<Scheduled> scheduled;
    // permitted() throws when permissionThrows is set and otherwise returns permission;
    // requestPermission() always sets permission to true.
    bool permission = true;
    bool permissionThrows = false;
    // Defaults to the machine's time zone; tests overwrite it to make localTimeZone() report
    // another zone.
    QString zoneName = QString::fromUtf8(QTimeZone::systemTimeZoneId());

    void hold() { holding = true; }
    // Every initialize() that began while holding was set awaits the same signal, so one release()
    // resumes all of them.
    void release()
    {
        holding = false;
        emit released();
    }
    void clear()
    {
        calls.clear();
        scheduled.clear();
    }

    QCoro::Task<bool> initialize() override
    {
        // holding is checked only on entry, so a hold() set after an initialize() has started does
        // not stop that call.
        if (holding)
            co_await qCoro(this, &RecordingScheduler::released);
        co_return true;
    }
    QCoro::Task<QString> localTimeZone() override { co_return zoneName; }
    QCoro::Task<void> schedule(int id, QString title, QString body, QDateTime when,
                               NotificationChannel channel, QString payload, bool weekly) override
    {
        calls.append(QStringLiteral("schedule %1").arg(id));
        scheduled.append({id, title, body, when, channel.id, payload, weekly});
        co_return;
    }
    QCoro::Task<void> show(int id, QString title, QString body, QString payload) override
    {
        calls.append(QStringLiteral("show %1").arg(id));
        scheduled.append({id, title, body, {}, {}, payload, false});
        co_return;
    }
    QCoro::Task<void> cancel(int id) override
    {
        calls.append(QStringLiteral("cancel %1").arg(id));
        co_return;
    }
    QCoro::Task<bool> permitted() override
    {
        if (permissionThrows)
            throw std::runtime_error("no permission service");
        co_return permission;
    }
    QCoro::Task<bool> requestPermission() override
    {
        permission = true;
        co_return true;
    }

signals:
    void released();

private:
    bool holding = false;
};

} // namespace veloria::test
