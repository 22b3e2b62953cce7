#pragma once
// Local notifications on the Linux desktop: the session bus's notification service
// (org.freedesktop.Notifications) shows them, and this object keeps the timers, since that service only shows
// what it is given now.
//
// Timers aim at wall-clock moments (Clock::now()), never at a monotonic delay: a check runs at the earliest
// due moment and at least once a minute, on waking from sleep and whenever the clock is moved. A notification
// found due by a check is shown when it is less than an hour late, otherwise skipped; a weekly one then moves
// to its next week at the same local time (so daylight-saving changes keep the hour).
//
// The permission is the user's own choice in the notification introduction, stored on the device.

#include "core/platform/notification_scheduler.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QTimer>

namespace veloria {

class DesktopNotificationScheduler final : public QObject, public NotificationScheduler
{
    Q_OBJECT
public:
    explicit DesktopNotificationScheduler(QObject *parent = nullptr);

    QCoro::Task<bool> initialize() override;
    QCoro::Task<QString> localTimeZone() override;
    QCoro::Task<void> schedule(int id, QString title, QString body, QDateTime when,
                               NotificationChannel channel, QString payload, bool weekly) override;
    QCoro::Task<void> show(int id, QString title, QString body, QString payload) override;
    QCoro::Task<void> cancel(int id) override;
    QCoro::Task<bool> permitted() override;
    QCoro::Task<bool> requestPermission() override;

    // The next moment each planned notification is due, by id.
    QHash<int, QDateTime> planned() const;

    // The device-store key of the user's choice (device-wide, as a platform permission is).
    static QString permissionKey();

private slots:
    void check();
    void onActionInvoked(uint notification, const QString &action);
    void onClosed(uint notification, uint reason);
    void onPrepareForSleep(bool sleeping);

private:
    struct Plan
    {
        QString title, body, payload;
        QDateTime when;
        QTime wallTime; // the local time a weekly one keeps
        bool weekly = false;
    };

    void rearm();
    QCoro::Task<void> notify(int id, QString title, QString body, QString payload);
    static QString iconUri();

    QDBusConnection bus;
    bool listening = false;
    QHash<int, Plan> plans;
    QHash<int, uint> shownAs;            // our id -> the service's id of the notification on screen
    QHash<uint, QString> payloadOfShown; // the service's id -> payload
    QTimer timer;
    QByteArray zoneId;
};

} // namespace veloria
