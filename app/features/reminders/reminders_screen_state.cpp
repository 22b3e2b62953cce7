#include "features/reminders/reminders_screen_state.h"

#include "core/date_format.h"
#include "core/errors.h"
#include "core/still_shown.h"
#include "services/community_preferences.h"
#include "services/reminder_service.h"

#include <QDebug>

namespace veloria {

RemindersScreenState::RemindersScreenState(QObject *parent)
    : QObject(parent), newPosts_(CommunityPreferences::posts()),
      likesAndReplies_(CommunityPreferences::replies())
{
    load();
}

QVariantList RemindersScreenState::reminderItems() const
{
    QVariantList items;
    for (const ReminderModel &reminder : reminders_) {
        QVariantList days;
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
    QList<ReminderModel> list;
    bool followUp = false;
    try {
        list = co_await ReminderService::load();
        followUp = co_await ReminderService::moodFollowUpsEnabled();
    } catch (const std::exception &error) {
        qDebug().noquote() << "REMINDERS LOAD ERROR: " + errorText(error);
        list = ReminderModel::defaults();
    }
    if (!shown)
        co_return;
    reminders_ = list;
    followUp_ = followUp;
    loading_ = false;
    emit changed();
}

void RemindersScreenState::setEnabled(int index, bool enabled)
{
    if (index >= 0 && index < reminders_.size())
        replace(index, reminders_.at(index).copyWith({}, {}, {}, enabled));
}

void RemindersScreenState::setTime(int index, int hour, int minute)
{
    if (index >= 0 && index < reminders_.size() && hour >= 0 && hour < 24 && minute >= 0 && minute < 60)
        replace(index, reminders_.at(index).copyWith(hour, minute));
}

void RemindersScreenState::toggleDay(int index, int weekday)
{
    if (index < 0 || index >= reminders_.size() || weekday < 1 || weekday > 7)
        return;
    QList<int> days = reminders_.at(index).weekdays();
    if (days.contains(weekday))
        days.removeAll(weekday);
    else
        days.append(weekday);
    replace(index, reminders_.at(index).copyWith({}, {}, days));
}

QCoro::Task<void> RemindersScreenState::replace(int index, ReminderModel changed)
{
    if (changed.enabled() && changed.weekdays().isEmpty())
        changed = changed.copyWith({}, {}, QList<int>{1, 2, 3, 4, 5, 6, 7});
    reminders_[index] = changed;
    emit this->changed();
    co_await save();
}

void RemindersScreenState::setNewPosts(bool on)
{
    newPosts_ = on;
    emit changed();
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
    emit changed();
    save();
}

QCoro::Task<void> RemindersScreenState::save()
{
    StillShown shown(this);
    ++saving_;
    emit changed();
    const QList<ReminderModel> list = reminders_;
    const bool followUp = followUp_, posts = newPosts_, replies = likesAndReplies_;
    try {
        co_await ReminderService::save(list);
        co_await ReminderService::setMoodFollowUpsEnabled(followUp);
        if (posts != CommunityPreferences::posts() || replies != CommunityPreferences::replies())
            co_await CommunityPreferences::save(posts, replies);
        if (shown)
            emit message(
                QStringLiteral("Preferences saved. Alerts are available in the iPhone and Android app."),
                4000);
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
