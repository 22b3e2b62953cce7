#pragma once
// Weekly reminders, the check-in follow-up and community alerts as local notifications. Reminders are
// stored per user on the device; restores and saves run one after another through one serial chain, so a
// queued save never applies one user's reminders while another is signed in.
//
// Notification ids: reminder id + weekday (1..7) for the weekly ones, 800 for the follow-up, 100000..199999
// for community alerts. On the desktop the scheduler is ready when a notification service runs on the
// session bus; without one everything is stored and nothing is scheduled.

#include "core/notifier.h"
#include "core/platform/notification_scheduler.h"
#include "models/reminder_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

class SerialChain;

// The signed-in user's stored reminders as far as they can be read: a damaged entry is left out of the list
// and kept, as stored, in unreadable.
struct StoredReminders
{
    QList<ReminderModel> list;
    QStringList unreadable;
};

// Whether reminders reach the user on this device.
enum class AlertDelivery
{
    delivered,  // a notification service runs and notifications are allowed
    noService,  // nothing on this desktop can show notifications
    notAllowed, // the user has not allowed notifications
};

class ReminderService
{
public:
    // Prepares the scheduler; cheap once done. Leaves the ready flag false where local alerts are not
    // offered.
    static QCoro::Task<void> initialize();
    // Follows sign-in and sign-out (subscribing once per process) and starts a restore. Returns at once.
    static void watchAccount();
    // Re-applies the signed-in user's reminders, or cancels them all when nobody is signed in. Serial.
    static QCoro::Task<void> restore();
    // restore() in the background; a failure is only logged ("Reminder restore pending: ").
    static void startRestore();
    // The user's reminders in stored order, followed by every default they do not have. An entry that
    // cannot be read is left out (see loadStored).
    static QCoro::Task<QList<ReminderModel>> load();
    // load(), and the stored entries it had to leave out.
    static StoredReminders loadStored();
    // Validates, stores and re-applies the list for the user signed in at the call. Stored entries that
    // cannot be read are kept as they are. Serial. Throws StateError.
    static QCoro::Task<void> save(QList<ReminderModel> list);
    // The user's choice to drop the stored entries that cannot be read. Serial.
    static QCoro::Task<void> discardUnreadable();
    // Whether anything of the signed-in user's asks for a notification later: an enabled reminder or the
    // check-in follow-up. Synchronous, for the window's close.
    static bool anythingEnabled();
    // The first moment strictly after now at which the reminder fires on that weekday, in now's zone.
    static QDateTime nextOccurrence(const ReminderModel &reminder, int weekday, const QDateTime &now);

    // At most one gentle follow-up a day, four hours after a check-in before 17:00. Never throws.
    static QCoro::Task<void> scheduleMoodFollowUp(QString mood);
    static QCoro::Task<bool> moodFollowUpsEnabled();
    static QCoro::Task<void> setMoodFollowUpsEnabled(bool enabled);
    // An immediate alert for a row of community activity, when the user's preference allows it.
    static QCoro::Task<void> showCommunityActivity(QString message, bool isNewPost);

    // Whether what is scheduled will be shown, and why not.
    static QCoro::Task<AlertDelivery> delivery();
    // The platform's notification permission (may throw), and the request for it.
    static QCoro::Task<bool> notificationsPermitted();
    static QCoro::Task<bool> requestNotificationPermission();

    // The destination a tapped notification asks for ("bible", "planner", "tomorrow", "word_focus",
    // "faith_check_in", "community"); the shell clears it once it has acted.
    static TextNotifier &pendingDestination();

    // The payload of a reminder's notifications.
    static QString payloadFor(int reminderId);
    // The two follow-up messages of a mood ("tired" for an unknown one).
    static QStringList followUpMessages(const QString &mood);

    // Replaces the scheduler (tests install a recording one); the ready flag starts over.
    static void setScheduler(std::unique_ptr<NotificationScheduler> scheduler);
    static bool schedulerReady();

private:
    static QString userId();
    static QString storageKey(const QString &userId);
    static QString moodFollowUpEnabledKey(const QString &userId);
    static QString moodFollowUpScheduledKey(const QString &userId);
    template <typename Job> static auto serial(Job job);
    static QCoro::Task<void> restoreNow();
    static QCoro::Task<void> saveNow(QString capturedId, QList<ReminderModel> list);
    static void connectScheduler(NotificationScheduler &scheduler);
    static QCoro::Task<void> apply(QList<ReminderModel> list);
    static QCoro::Task<void> scheduleWeekday(ReminderModel reminder, int weekday);
    static QDateTime localNow();

    static NotificationScheduler &notifications();
    static SerialChain &queue();
    static std::unique_ptr<NotificationScheduler> scheduler;
    static bool ready;
    static bool watching;
    static std::optional<QTimeZone> zone;
};

} // namespace veloria
