/*
 * Keeps planned reminders in memory and shows them through the desktop notification service on the
 * session bus. The single-shot timer, the Clock's adjusted() signal and a wake from sleep all lead
 * to check(). check() shows what fell due within the last hour, moves weekly plans on by whole
 * weeks and drops one-off plans, then rearm() sets the timer again. Server ids returned by Notify
 * are mapped to reminder ids and payloads, so a click can be turned back into a payload; a closed
 * notification drops those mappings. Permission is a stored preference, not a system prompt.
 */
#include "core/platform/desktop_notification_scheduler.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/store/preference_store.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <qcoro/qcorodbuspendingcall.h>

namespace veloria {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// Reminders more than an hour late are skipped instead of shown.
constexpr qint64 hourMs = 60 * 60 * 1000;
// While any plan exists the timer never waits longer than a minute, so a changed system clock or
// time zone is noticed within that time.
constexpr int longestWaitMs = 60 * 1000;

// A negative count steps back the same way, as check() does after the clock moves backwards.
QDateTime weekLater(const QDateTime &when, const QTime &wallTime, int weeks)
{
    // Built from the date and the local time, not by adding seconds, so a daylight-saving change in between
    // keeps the hour.
    return QDateTime(when.date().addDays(7 * weeks), wallTime, when.timeZone());
}

} // namespace

// zoneId starts as the zone at construction, so check() can tell when the system zone changed.
DesktopNotificationScheduler::DesktopNotificationScheduler(QObject *parent)
    : QObject(parent), bus(QDBusConnection::sessionBus()), zoneId(QTimeZone::systemTimeZoneId())
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &DesktopNotificationScheduler::check);
    connect(Clock::instance(), &Clock::adjusted, this, &DesktopNotificationScheduler::check);
    // Timers do not run while the machine sleeps: look at the clock again on waking.
    QDBusConnection::systemBus().connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
}

QString DesktopNotificationScheduler::permissionKey()
{
    return QStringLiteral("notifications_allowed");
}

QCoro::Task<bool> DesktopNotificationScheduler::initialize()
{
    if (!bus.isConnected())
        co_return false;
    // Asks the bus daemon whether the notification service has an owner before subscribing to its
    // signals.
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    QDBusMessage question = ask;
    question << service;
    const QDBusMessage answer = co_await bus.asyncCall(question);
    const bool present = answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
                         answer.arguments().constFirst().toBool();
    // listening guards against subscribing a second time when initialize() is called again.
    if (present && !listening) {
        // Matched on the service's name: only the notification service can report a click.
        listening = bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                                SLOT(onActionInvoked(uint, QString)));
        bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                    SLOT(onClosed(uint, uint)));
    }
    co_return present;
}

QCoro::Task<QString> DesktopNotificationScheduler::localTimeZone()
{
    co_return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

QCoro::Task<void> DesktopNotificationScheduler::schedule(int id, QString title, QString body, QDateTime when,
                                                         NotificationChannel, QString payload, bool weekly)
{
    // insert replaces any earlier plan with the same id. The wall time is taken from when, so
    // weekly repeats keep that hour.
    plans.insert(id, Plan{title, body, payload, when, when.time(), weekly});
    // Re-aims the timer, so a reminder due sooner than the current wait is not missed.
    rearm();
    co_return;
}

QCoro::Task<void> DesktopNotificationScheduler::show(int id, QString title, QString body, QString payload)
{
    // Skips planning but still passes through notify(), so the stored permission applies.
    co_await notify(id, title, body, payload);
}

QCoro::Task<void> DesktopNotificationScheduler::cancel(int id)
{
    // What is already on screen stays until the user dismisses it; only what is planned goes.
    if (plans.remove(id))
        rearm();
    co_return;
}

QCoro::Task<bool> DesktopNotificationScheduler::permitted()
{
    // A preference that was never set counts as not permitted.
    co_return PreferenceStore::instance().getBool(permissionKey()).value_or(false);
}

QCoro::Task<bool> DesktopNotificationScheduler::requestPermission()
{
    PreferenceStore::instance().setBool(permissionKey(), true);
    co_return true;
}

QHash<int, QDateTime> DesktopNotificationScheduler::planned() const
{
    QHash<int, QDateTime> out;
    for (auto it = plans.cbegin(); it != plans.cend(); ++it)
        out.insert(it.key(), it->when);
    return out;
}

void DesktopNotificationScheduler::check()
{
    // zoneChanged is called once for each detected change, before due plans are handled.
    const QByteArray zoneNow = QTimeZone::systemTimeZoneId();
    if (zoneNow != zoneId) {
        zoneId = zoneNow;
        if (zoneChanged)
            zoneChanged();
    }

    const QDateTime now = Clock::now();
    // Due ids are collected first and handled in ascending order, because handling removes one-off
    // plans from the hash.
    QList<int> due;
    for (auto it = plans.begin(); it != plans.end(); ++it)
        if (it->when <= now)
            due.append(it.key());
    std::sort(due.begin(), due.end());
    for (int id : due) {
        Plan &plan = plans[id];
        // After a long sleep only the latest missed time of a weekly one counts.
        while (plan.weekly && weekLater(plan.when, plan.wallTime, 1) <= now)
            plan.when = weekLater(plan.when, plan.wallTime, 1);
        // notify() is not awaited, so the loop goes on while the bus call is pending.
        if (plan.when.msecsTo(now) < hourMs)
            notify(id, plan.title, plan.body, plan.payload);
        else
            qDebug().noquote() << "Reminder skipped: " + QString::number(id) + " was due at " +
                                      plan.when.toString(Qt::ISODate);
        // A weekly plan, shown or skipped, moves one week past its last due time, which puts it
        // after now.
        if (plan.weekly)
            plan.when = weekLater(plan.when, plan.wallTime, 1);
        else
            plans.remove(id);
    }
    // A clock set back by more than a week: the next time is the first one after now.
    for (Plan &plan : plans)
        while (plan.weekly && weekLater(plan.when, plan.wallTime, -1) > now)
            plan.when = weekLater(plan.when, plan.wallTime, -1);
    rearm();
}

void DesktopNotificationScheduler::rearm()
{
    if (plans.isEmpty()) {
        timer.stop();
        return;
    }
    const QDateTime now = Clock::now();
    // Waits until the earliest plan, capped at a minute. For example, plans 20 s and 5 min away
    // give 20000 ms. An overdue plan gives a negative wait, clamped to 0.
    qint64 wait = longestWaitMs;
    for (const Plan &plan : plans)
        wait = std::min(wait, now.msecsTo(plan.when));
    timer.start(int(std::max<qint64>(wait, 0)));
}

void DesktopNotificationScheduler::onPrepareForSleep(bool sleeping)
{
    // PrepareForSleep carries true before sleep and false after waking; only the wake-up triggers
    // a check.
    if (!sleeping)
        check();
}

QCoro::Task<void> DesktopNotificationScheduler::notify(int id, QString title, QString body, QString payload)
{
    // Without the stored permission nothing is sent.
    if (!co_await permitted()) {
        qDebug().noquote() << "Reminder not shown: notifications are not allowed";
        co_return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Urgency 1 is normal. The "default" action is what a click on the notification body invokes,
    // and -1 leaves the timeout to the server.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("veloria")},
                            {QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)}};
    // The same id again replaces the notification on screen instead of adding a second one.
    call << QStringLiteral("Veloria") << shownAs.value(id, 0u) << iconUri() << title << body
         << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << hints << qint32(-1);
    const QDBusMessage answer = co_await bus.asyncCall(call);
    // An error reply or an empty answer is only logged; the id mappings stay as they were.
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
        qDebug().noquote() << "Reminder notification pending: " + answer.errorMessage();
        co_return;
    }
    const uint shown = answer.arguments().constFirst().toUInt();
    // Drops the payload of the notification being replaced before recording the new server id for
    // this reminder.
    payloadOfShown.remove(shownAs.value(id, 0u));
    shownAs.insert(id, shown);
    payloadOfShown.insert(shown, payload);
}

void DesktopNotificationScheduler::onActionInvoked(uint notification, const QString &action)
{
    // Forwards only a click on the body of a notification this scheduler showed, and only when an
    // activated handler is set.
    if (action != QLatin1String("default") || !payloadOfShown.contains(notification))
        return;
    if (activated)
        activated(payloadOfShown.value(notification));
}

void DesktopNotificationScheduler::onClosed(uint notification, uint)
{
    payloadOfShown.remove(notification);
    // Only the first reminder mapped to that server id is forgotten.
    for (auto it = shownAs.begin(); it != shownAs.end(); ++it) {
        if (it.value() == notification) {
            shownAs.erase(it);
            break;
        }
    }
}

QString DesktopNotificationScheduler::iconUri()
{
    // Notification services take an icon file, not a resource: the app icon is copied out once, into the
    // user's icon folder, where the desktop entry's "Icon=veloria" finds it too.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/icons/hicolor/512x512/apps");
    const QString file = folder + QStringLiteral("/veloria.png");
    // Copied only when the file is missing, so an existing file is never overwritten.
    if (!QFile::exists(file)) {
        QDir().mkpath(folder);
        // If the copy fails, the notification is sent with an empty icon.
        if (!QFile::copy(QStringLiteral(":/Veloria/assets/icon/app_icon.png"), file))
            return QString();
        QFile::setPermissions(file,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return QUrl::fromLocalFile(file).toString();
}

} // namespace veloria
