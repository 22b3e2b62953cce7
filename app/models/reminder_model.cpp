/*
 * Builds reminders from stored maps and from the built-in default set. Every path, including
 * copyWith and fromMap, goes through the constructor, which removes duplicate weekdays while
 * keeping first-seen order. fromMap never throws: missing or malformed fields become id 0, 9:00,
 * every day, and disabled.
 */
#include "models/reminder_model.h"

#include <QJsonArray>
#include <QVariant>

namespace veloria {

namespace {

// Keeps the first occurrence of each day in its original order; for example, {3, 1, 3, 7} becomes
// {3, 1, 7}. Values are not range-checked.
QList<int> unique(const QList<int> &days)
{
    QList<int> out;
    for (int day : days)
        if (!out.contains(day))
            out.append(day);
    return out;
}

// Numbers are read through their text form, so "8" and 8 both give 8 while 8.5, true or "x" give nothing.
std::optional<int> readInt(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    bool ok = false;
    // A whole number stored as a double, such as 8.0, prints through QVariant as "8" and still
    // parses.
    const int parsed = value.toVariant().toString().toInt(&ok);
    return ok ? std::optional<int>(parsed) : std::nullopt;
}

// Days 1 through 7. Used when a stored map has no weekdays array, and by four of the six defaults.
const QList<int> everyDay{1, 2, 3, 4, 5, 6, 7};

} // namespace

ReminderModel::ReminderModel(int id, QString title, QString body, int hour, int minute, QList<int> weekdays,
                             bool enabled)
    : id_(id), title_(std::move(title)), body_(std::move(body)), hour_(hour), minute_(minute),
      weekdays_(unique(weekdays)), enabled_(enabled)
{
}

ReminderModel ReminderModel::copyWith(std::optional<int> hour, std::optional<int> minute,
                                      std::optional<QList<int>> weekdays, std::optional<bool> enabled) const
{
    return ReminderModel(id_, title_, body_, hour.value_or(hour_), minute.value_or(minute_),
                         weekdays.value_or(weekdays_), enabled.value_or(enabled_));
}

QJsonObject ReminderModel::toMap() const
{
    QJsonArray days;
    for (int day : weekdays_)
        days.append(day);
    return {{QStringLiteral("id"), id_},          {QStringLiteral("title"), title_},
            {QStringLiteral("body"), body_},      {QStringLiteral("hour"), hour_},
            {QStringLiteral("minute"), minute_},  {QStringLiteral("weekdays"), days},
            {QStringLiteral("enabled"), enabled_}};
}

ReminderModel ReminderModel::fromMap(const QJsonObject &map)
{
    const auto text = [&](const char *key) {
        const QJsonValue value = map.value(QLatin1String(key));
        // Any present value, including a number, is stringified through QVariant; only a missing
        // key gives empty text.
        return value.isUndefined() ? QString() : value.toVariant().toString();
    };
    QList<int> days = everyDay;
    const QJsonValue stored = map.value(QLatin1String("weekdays"));
    // A present array replaces the default entirely, even when it is empty, and each unreadable
    // element becomes day 1. For example, [2, "x", 2] gives {2, 1, 2}, which the constructor
    // reduces to {2, 1}.
    if (stored.isArray()) {
        days.clear();
        for (const QJsonValue &day : stored.toArray())
            days.append(readInt(day).value_or(1));
    }
    // Only a JSON true enables the reminder; a missing value, null or the text "true" leaves it
    // off.
    const QJsonValue enabled = map.value(QLatin1String("enabled"));
    return ReminderModel(readInt(map.value(QLatin1String("id"))).value_or(0), text("title"), text("body"),
                         readInt(map.value(QLatin1String("hour"))).value_or(9),
                         readInt(map.value(QLatin1String("minute"))).value_or(0), days,
                         enabled.isBool() && enabled.toBool());
}

// All six defaults start disabled. The list is built once on first use and keeps the order written
// here, which follows neither id nor time.
const QList<ReminderModel> &ReminderModel::defaults()
{
    static const QList<ReminderModel> list{
        {600, QStringLiteral("Your Word Focus time"),
         QStringLiteral("A little time set apart. Open your Bible and begin Word Focus."), 10, 0, everyDay,
         false},
        {500, QStringLiteral("Plan tomorrow"),
         QStringLiteral("What needs doing tomorrow? Make room for your priorities."), 20, 0, everyDay, false},
        {100, QStringLiteral("Time in the Word"), QStringLiteral("Take a quiet moment to read and reflect."),
         8, 0, everyDay, false},
        {200, QStringLiteral("Prayer reminder"), QStringLiteral("Pause, breathe, and bring today to God."),
         12, 0, everyDay, false},
        {300,
         QStringLiteral("Review your planner"),
         QStringLiteral("Check your priorities and complete one meaningful task."),
         18,
         0,
         {1, 2, 3, 4, 5},
         false},
        {700,
         QStringLiteral("Weekly encouragement"),
         QStringLiteral("Small faithful steps still move you forward."),
         16,
         0,
         {7},
         false},
    };
    return list;
}

} // namespace veloria
