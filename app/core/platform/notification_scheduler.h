#pragma once
// The device's local notification scheduler. On this desktop it is the session bus's notification service
// (desktop_notification_scheduler.h); tests install a recording scheduler through
// ReminderService::setScheduler to look at the calls the reminder service makes.

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace veloria {

// A notification category (the phone platform's per-channel settings; the desktop ignores them).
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
    // Asks for the permission; true when it is granted afterwards. May throw.
    virtual QCoro::Task<bool> requestPermission() = 0;

    // Called with a notification's payload when the user opens it.
    void setActivationHandler(std::function<void(const QString &payload)> handler)
    {
        activated = std::move(handler);
    }
    // Called when the device's time zone changed, so the owner can plan again from the new local times.
    void setZoneChangeHandler(std::function<void()> handler) { zoneChanged = std::move(handler); }

    // The scheduler of this target.
    static std::unique_ptr<NotificationScheduler> createDefault();

protected:
    std::function<void(const QString &)> activated;
    std::function<void()> zoneChanged;
};

} // namespace veloria
