#pragma once
// The reminders page: the weekly reminders, the two community alert switches and the check-in follow-up.
// Every change saves at once; saves queue in the reminder service in the order they start.

#include "models/reminder_model.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class RemindersScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Per card: id, title, body, enabled, timeLabel, hour, minute, days (seven booleans, Monday first).
    Q_PROPERTY(QVariantList reminders READ reminderItems NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool newPosts READ newPosts WRITE setNewPosts NOTIFY changed)
    Q_PROPERTY(bool likesAndReplies READ likesAndReplies WRITE setLikesAndReplies NOTIFY changed)
    Q_PROPERTY(bool followUp READ followUp WRITE setFollowUp NOTIFY changed)

public:
    explicit RemindersScreenState(QObject *parent = nullptr);

    const QList<ReminderModel> &reminders() const { return reminders_; }
    QVariantList reminderItems() const;
    bool loading() const { return loading_; }
    bool saving() const { return saving_ > 0; }
    bool newPosts() const { return newPosts_; }
    bool likesAndReplies() const { return likesAndReplies_; }
    bool followUp() const { return followUp_; }
    void setNewPosts(bool on);
    void setLikesAndReplies(bool on);
    void setFollowUp(bool on);

    Q_INVOKABLE void setEnabled(int index, bool enabled);
    Q_INVOKABLE void setTime(int index, int hour, int minute);
    Q_INVOKABLE void toggleDay(int index, int weekday);

    QCoro::Task<void> load();
    // A card's change: an enabled reminder left without days repeats every day. Saves.
    QCoro::Task<void> replace(int index, ReminderModel changed);
    QCoro::Task<void> save();
    // The "Save reminders" button.
    Q_INVOKABLE void saveReminders() { save(); }

signals:
    void changed();
    void message(const QString &text, int durationMs);

private:
    QList<ReminderModel> reminders_;
    bool loading_ = true;
    int saving_ = 0;
    bool newPosts_ = false;
    bool likesAndReplies_ = true;
    bool followUp_ = false;
};

} // namespace veloria
