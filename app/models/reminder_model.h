#pragma once
// One weekly reminder: a title and body shown at a local time on chosen weekdays (1 = Monday ... 7 = Sunday).
// Reminders live only on the device.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace veloria {

class ReminderModel
{
public:
    ReminderModel(int id, QString title, QString body, int hour, int minute, QList<int> weekdays,
                  bool enabled);

    int id() const { return id_; }
    const QString &title() const { return title_; }
    const QString &body() const { return body_; }
    int hour() const { return hour_; }
    int minute() const { return minute_; }
    // Insertion-ordered, without duplicates.
    const QList<int> &weekdays() const { return weekdays_; }
    bool enabled() const { return enabled_; }

    // The identity, title and body never change.
    ReminderModel copyWith(std::optional<int> hour = {}, std::optional<int> minute = {},
                           std::optional<QList<int>> weekdays = {}, std::optional<bool> enabled = {}) const;

    QJsonObject toMap() const;
    // Tolerant: numbers may be stored as text; anything unreadable takes its default.
    static ReminderModel fromMap(const QJsonObject &map);

    // The built-in reminders, all off, in the order the reminders page lists them.
    static const QList<ReminderModel> &defaults();

    friend bool operator==(const ReminderModel &, const ReminderModel &) = default;

private:
    int id_;
    QString title_, body_;
    int hour_, minute_;
    QList<int> weekdays_;
    bool enabled_;
};

} // namespace veloria
