/*
 * Converts activity entries between backend rows and maps, and labels their age. fromMap never
 * throws: a missing or null type or message keeps the class default, and any other value is read
 * through json::textForm. A created_at that is absent or does not parse becomes the current clock
 * time.
 */
#include "activity_notification_model.h"

#include "core/clock.h"
#include "json_read.h"
#include "post_model.h"

#include <QJsonValue>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace veloria {

namespace {

// Present values are read in their text form.
QString textOf(const QJsonObject &map, const QString &key, const QString &fallback)
{
    const QJsonValue value = map.value(key);
    return value.isUndefined() || value.isNull() ? fallback : json::textForm(value);
}

} // namespace

ActivityNotificationModel ActivityNotificationModel::fromMap(const QJsonObject &map)
{
    ActivityNotificationModel entry;
    entry.type = textOf(map, u"type"_s, entry.type);
    entry.message = textOf(map, u"message"_s, entry.message);
    // Only a JSON true marks the entry as read, so the string "true" or the number 1 leaves it
    // unread.
    entry.isRead = map.value(u"is_read"_s) == QJsonValue(true);
    entry.createdAt = parseTimestamp(textOf(map, u"created_at"_s, {})).value_or(Clock::now());
    return entry;
}

QJsonObject ActivityNotificationModel::toMap() const
{
    return {
        {u"type"_s, type},
        {u"message"_s, message},
        {u"is_read"_s, isRead},
        {u"created_at"_s, createdAt.toString(Qt::ISODateWithMs)},
    };
}

QString ActivityNotificationModel::timeAgo(const QDateTime &from, const QDateTime &now)
{
    static const AgeWords words{u"Just now"_s, u"m ago"_s, u"h ago"_s, u"d ago"_s};
    return ageLabel(from, now, words);
}

} // namespace veloria
