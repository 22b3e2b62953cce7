/*
 * Keeps the reminders page's state and saves every change straight away. Loading reads the stored
 * reminders and the mood follow-up switch separately, shows them, then checks how alerts reach the
 * desktop. Card edits go through replace, which starts a save; save snapshots all values before
 * its first await and counts running saves in saving_. Each coroutine checks shown after an await
 * before touching members.
 */
#include "features/reminders/reminders_screen_state.h"

#include "core/date_format.h"
#include "core/errors.h"
#include "core/still_shown.h"
#include "services/community_preferences.h"
#include "services/notification_permission_service.h"
#include "services/reminder_service.h"

#include <QDebug>

namespace veloria {

RemindersScreenState::RemindersScreenState(QObject *parent)
    : QObject(parent), newPosts_(CommunityPreferences::posts()),
      likesAndReplies_(CommunityPreferences::replies())
{
    // Started without being awaited; loading stays true until both stored parts have been read.
    load();
}

QVariantList RemindersScreenState::reminderItems() const
{
    QVariantList items;
    for (const ReminderModel &reminder : reminders_) {
        QVariantList days;
        // Weekdays run 1 to 7 from Monday, so slot 0 is Monday; a reminder on days 1 and 3 yields
        // true, false, true, false, false, false, false.
        for (int day = 1; day <= 7; ++day)
            days.append(reminder.weekdays().contains(day));
        items.append(
            QVariantMap{{QStringLiteral("id"), reminder.id()},
                        {QStringLiteral("title"), reminder.title()},
                        {QStringLiteral("body"), reminder.body()},
                        {QStringLiteral("enabled"), reminder.enabled()},
                        {QStringLiteral("hour"), reminder.hour()},
                        {QStringLiteral("minute"), reminder.minute()},
                        {QStringLiteral("timeLabel"),
                         formatDate(QDateTime(QDate(2000, 1, 1), QTime(reminder.hour(), reminder.minute())),
                                    QStringLiteral("jm"))},
                        {QStringLiteral("days"), days}});
    }
    return items;
}

QCoro::Task<void> RemindersScreenState::load()
{
    StillShown shown(this);
    // Each part is read on its own, so one that fails hides nothing else and is never overwritten unasked.
    StoredReminders stored;
    try {
        stored = ReminderService::loadStored();
    } catch (const std::exception &error) {
        qDebug().noquote() << "REMINDERS LOAD ERROR: " + errorText(error);
        // From now on save leaves the reminder store alone; the shown list stays empty.
        readFailed = true;
    }
    bool followUp = false;
    try {
        followUp = co_await ReminderService::moodFollowUpsEnabled();
        // Set only after a real read or a user choice, so save writes no switch it never saw.
        followUpKnown = true;
    } catch (const std::exception &error) {
        qDebug().noquote() << "REMINDERS LOAD ERROR: " + errorText(error);
    }
    if (!shown)
        co_return;
    reminders_ = stored.list;
    unreadable_ = int(stored.unreadable.size());
    followUp_ = followUp;
    loading_ = false;
    emit changed();
    // Delivery is checked after the list is shown, so a slow check does not hold the list back.
    co_await checkDelivery();
}

QCoro::Task<void> RemindersScreenState::checkDelivery()
{
    StillShown shown(this);
    const AlertDelivery delivery = co_await ReminderService::delivery();
    if (!shown)
        co_return;
    delivery_ = delivery;
    emit changed();
}

QString RemindersScreenState::deliveryNote() const
{
    switch (delivery_) {
    case AlertDelivery::noService:
        return QStringLiteral(
            "This desktop has no notification service, so reminders cannot appear. They stay "
            "saved for when one is running.");
    case AlertDelivery::notAllowed:
        return QStringLiteral("Notifications are not allowed for Veloria, so reminders will not appear.");
    case AlertDelivery::delivered:
        break;
    }
    return QString();
}

QString RemindersScreenState::unreadableNote() const
{
    // A failed read outranks a count of damaged entries; readFailed is set only by load and never
    // cleared, so this note stays until the page is reopened.
    if (readFailed)
        return QStringLiteral(
            "Your saved reminders could not be read. They are left as they are; reopen this "
            "page to try again.");
    if (unreadable_ == 1)
        return QStringLiteral("One saved reminder could not be read. It is kept as it was.");
    if (unreadable_ > 1)
        return QStringLiteral("%1 saved reminders could not be read. They are kept as they were.")
            .arg(unreadable_);
    return QString();
}

QString RemindersScreenState::savedMessage(AlertDelivery delivery)
{
    switch (delivery) {
    case AlertDelivery::noService:
        return QStringLiteral("Preferences saved. Reminders cannot appear: this desktop has no notification "
                              "service.");
    case AlertDelivery::notAllowed:
        return QStringLiteral(
            "Preferences saved. Notifications are not allowed, so reminders will not appear.");
    case AlertDelivery::delivered:
        break;
    }
    return QStringLiteral("Preferences saved. Reminders will appear as desktop notifications.");
}

QCoro::Task<void> RemindersScreenState::allow()
{
    // A second press while the request runs is ignored.
    if (allowing_)
        co_return;
    StillShown shown(this);
    allowing_ = true;
    emit changed();
    co_await NotificationPermissionService::requestPermission();
    if (!shown)
        co_return;
    allowing_ = false;
    co_await checkDelivery();
    if (shown && delivery_ == AlertDelivery::delivered) {
        // What was saved while notifications were off is planned now.
        ReminderService::startRestore();
        emit message(QStringLiteral("Notifications allowed. Reminders will appear as desktop notifications."),
                     4000);
    }
}

QCoro::Task<void> RemindersScreenState::discardUnreadable()
{
    StillShown shown(this);
    try {
        co_await ReminderService::discardUnreadable();
    } catch (const std::exception &error) {
        if (shown)
            emit message(QStringLiteral("Could not save reminders: ") + errorText(error), 4000);
        co_return;
    }
    if (!shown)
        co_return;
    unreadable_ = 0;
    emit changed();
}

void RemindersScreenState::setEnabled(int index, bool enabled)
{
    if (index >= 0 && index < reminders_.size())
        replace(index, reminders_.at(index).copyWith({}, {}, {}, enabled));
}

void RemindersScreenState::setTime(int index, int hour, int minute)
{
    // Indexes, and times outside 0 to 23 hours or 0 to 59 minutes, are dropped without a message.
    if (index >= 0 && index < reminders_.size() && hour >= 0 && hour < 24 && minute >= 0 && minute < 60)
        replace(index, reminders_.at(index).copyWith(hour, minute));
}

void RemindersScreenState::toggleDay(int index, int weekday)
{
    if (index < 0 || index >= reminders_.size() || weekday < 1 || weekday > 7)
        return;
    QList<int> days = reminders_.at(index).weekdays();
    // A present day is removed and an absent one appended, so the list order follows the taps, not
    // the week.
    if (days.contains(weekday))
        days.removeAll(weekday);
    else
        days.append(weekday);
    replace(index, reminders_.at(index).copyWith({}, {}, days));
}

QCoro::Task<void> RemindersScreenState::replace(int index, ReminderModel changed)
{
    // Example: enabling a reminder whose days were all toggled off stores days 1 to 7; a disabled
    // reminder may keep an empty list.
    if (changed.enabled() && changed.weekdays().isEmpty())
        changed = changed.copyWith({}, {}, QList<int>{1, 2, 3, 4, 5, 6, 7});
    reminders_[index] = changed;
    // this-> picks the signal, since the parameter named changed hides it.
    emit this->changed();
    co_await save();
}

void RemindersScreenState::setNewPosts(bool on)
{
    newPosts_ = on;
    emit changed();
    // The save coroutine is not awaited; these setters return at once and the outcome arrives as a
    // message.
    save();
}

void RemindersScreenState::setLikesAndReplies(bool on)
{
    likesAndReplies_ = on;
    emit changed();
    save();
}

void RemindersScreenState::setFollowUp(bool on)
{
    followUp_ = on;
    followUpKnown = true;
    emit changed();
    save();
}

void RemindersScreenState::saveReminders()
{
    // The button starts a save only when none runs, while the setters start theirs regardless.
    if (saving_ == 0)
        save();
}

QCoro::Task<void> RemindersScreenState::save()
{
    StillShown shown(this);
    ++saving_;
    emit changed();
    // Snapshots taken before the first await: edits made during this save go into the next one.
    const QList<ReminderModel> list = reminders_;
    const bool followUp = followUp_, posts = newPosts_, replies = likesAndReplies_;
    // A store that could not be read, or a follow-up switch never read nor set, is not written, so
    // the stored data survives.
    const bool writeReminders = !readFailed, writeFollowUp = followUpKnown;
    try {
        if (writeReminders)
            co_await ReminderService::save(list);
        if (writeFollowUp)
            co_await ReminderService::setMoodFollowUpsEnabled(followUp);
        // Community preferences are written only when they differ from what is stored.
        if (posts != CommunityPreferences::posts() || replies != CommunityPreferences::replies())
            co_await CommunityPreferences::save(posts, replies);
        const AlertDelivery delivery = co_await ReminderService::delivery();
        if (shown) {
            delivery_ = delivery;
            emit message(savedMessage(delivery), 4000);
        }
    } catch (const std::exception &error) {
        if (shown)
            emit message(QStringLiteral("Could not save reminders: ") + errorText(error), 4000);
    }
    if (!shown)
        co_return;
    --saving_;
    emit changed();
}

} // namespace veloria
