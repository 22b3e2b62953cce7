#pragma once
// The device's local notification scheduler. Only the phone targets have one; on this desktop target
// initialize() reports that local alerts are not offered and nothing else is ever called. Tests install a
// recording scheduler through ReminderService::setScheduler to exercise the scheduling paths.

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <memory>
#include <qcoro/qcorotask.h>

namespace veloria {

// A notification category (the phone platform's per-channel settings).
struct NotificationChannel
{
    QString id;
    QString name;
    QString description;
    bool high = false; // high importance and priority; otherwise the platform's default
};

class NotificationScheduler
{
public:
    virtual ~NotificationScheduler() = default;

    // Prepares the scheduler; true when local alerts can be scheduled on this device.
    virtual QCoro::Task<bool> initialize() = 0;
    // The device's time-zone name (an IANA id such as "Europe/Berlin").
    virtual QCoro::Task<QString> localTimeZone() = 0;
    // At a zoned time; weekly repeats on the same day of week and time.
    virtual QCoro::Task<void> schedule(int id, QString title, QString body, QDateTime when,
                                       NotificationChannel channel, QString payload, bool weekly) = 0;
    virtual QCoro::Task<void> show(int id, QString title, QString body, QString payload) = 0;
    virtual QCoro::Task<void> cancel(int id) = 0;
    // Whether the notification permission is granted (or provisionally granted). May throw.
    virtual QCoro::Task<bool> permitted() = 0;

    // The scheduler of this target.
    static std::unique_ptr<NotificationScheduler> createDefault();
};

} // namespace veloria
