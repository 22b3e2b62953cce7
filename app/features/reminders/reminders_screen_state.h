#pragma once
// The reminders page: the weekly reminders, the two community alert switches and the check-in follow-up.
// Every change saves at once; saves queue in the reminder service in the order they start.

#include "models/reminder_model.h"
#include "services/reminder_service.h"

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
    // Why reminders will not appear on this desktop ("" when they will), and whether the user can allow them.
    Q_PROPERTY(QString deliveryNote READ deliveryNote NOTIFY changed)
    Q_PROPERTY(bool canAllow READ canAllow NOTIFY changed)
    // What could not be read: "" when everything was; removable when the damaged entries can be dropped.
    Q_PROPERTY(QString unreadableNote READ unreadableNote NOTIFY changed)
    Q_PROPERTY(bool unreadableRemovable READ unreadableRemovable NOTIFY changed)
    Q_PROPERTY(bool allowing READ allowing NOTIFY changed)

public:
    explicit RemindersScreenState(QObject *parent = nullptr);

    const QList<ReminderModel> &reminders() const { return reminders_; }
    QVariantList reminderItems() const;
    bool loading() const { return loading_; }
    bool saving() const { return saving_ > 0; }
    bool newPosts() const { return newPosts_; }
    bool likesAndReplies() const { return likesAndReplies_; }
    bool followUp() const { return followUp_; }
    QString deliveryNote() const;
    bool canAllow() const { return delivery_ == AlertDelivery::notAllowed; }
    QString unreadableNote() const;
    bool unreadableRemovable() const { return unreadable_ > 0; }
    bool allowing() const { return allowing_; }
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
    // The "Save reminders" button; a press while a save runs is ignored.
    Q_INVOKABLE void saveReminders();
    // The user allows notifications (as the introduction's "Allow notifications" does).
    Q_INVOKABLE void allowNotifications() { allow(); }
    QCoro::Task<void> allow();
    // The user drops the stored reminders that cannot be read.
    Q_INVOKABLE void removeUnreadable() { discardUnreadable(); }
    QCoro::Task<void> discardUnreadable();

    // The message after a successful save, by how reminders reach the user.
    static QString savedMessage(AlertDelivery delivery);

signals:
    void changed();
    void message(const QString &text, int durationMs);

private:
    QCoro::Task<void> checkDelivery();

    QList<ReminderModel> reminders_;
    AlertDelivery delivery_ = AlertDelivery::delivered;
    int unreadable_ = 0;        // stored entries that could not be read (kept as they are)
    bool readFailed = false;    // nothing could be read: saving the reminders would overwrite them
    bool followUpKnown = false; // the stored follow-up switch was read, or the user set it
    bool allowing_ = false;
    bool loading_ = true;
    int saving_ = 0;
    bool newPosts_ = false;
    bool likesAndReplies_ = true;
    bool followUp_ = false;
};

} // namespace veloria
