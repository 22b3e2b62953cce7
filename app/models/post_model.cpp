/*
 * Reads and writes post rows and supplies the timestamp parsing and age labels shared with
 * comments and activity entries. fromMap throws NetworkError when a text key or either flag has
 * the wrong type. It is lenient about counts and timestamps, which fall back to 0 and the current
 * clock time.
 */
#include "post_model.h"

#include "core/clock.h"
#include "core/errors.h"
#include "json_read.h"

#include <QJsonValue>
#include <QMetaType>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace veloria {

namespace {

QString text(const QJsonObject &map, const QString &key, const QString &fallback)
{
    return json::text(map, key, fallback, u"post"_s);
}

// Missing or null means false. Any non-boolean value, including the string "true", throws.
bool flag(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    if (value.isUndefined() || value.isNull())
        return false;
    if (!value.isBool())
        throw NetworkError(u"Unexpected post data: \""_s + key + u"\" is not a boolean"_s);
    return value.toBool();
}

using json::textForm;

} // namespace

std::optional<QDateTime> parseTimestamp(const QString &input)
{
    // Turns the space-separated "YYYY-MM-DD hh:mm:ss" form into the T-separated form the ISO
    // parser expects.
    QString text = input.trimmed();
    if (text.size() > 10 && text.at(10) == u' ')
        text[10] = u'T';
    // Qt reads at most milliseconds; the database writes microseconds.
    static const QRegularExpression fraction(u"(\\.\\d{3})\\d+"_s);
    // Keeps the first three fractional digits and drops the rest, truncating rather than rounding:
    // .123456 becomes .123.
    text.replace(fraction, u"\\1"_s);
    // "+00" without minutes, as PostgreSQL's text form has it.
    static const QRegularExpression shortOffset(u"([+-]\\d{2})$"_s);
    // Only text longer than a full date-time (19 characters) can carry an offset. Without this
    // guard, a bare date ending in "-DD" would be taken for an offset and get ":00" appended.
    if (text.size() > 19)
        text.replace(shortOffset, u"\\1:00"_s);
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

QString ageLabel(const QDateTime &from, const QDateTime &now, const AgeWords &words)
{
    // A from later than now gives a negative span, which is clamped to zero.
    const qint64 seconds = std::max<qint64>(0, from.secsTo(now));
    const qint64 minutes = seconds / 60, hours = seconds / 3600, days = seconds / 86400;
    // Worked example: 5400 seconds gives 90 minutes, 1 hour and 0 days, so shortAge shows "1h".
    // 86399 seconds still gives "23h", and 86400 seconds gives "1d".
    if (minutes < 1)
        return words.now;
    if (hours < 1)
        return QString::number(minutes) + words.minutes;
    if (days >= 1)
        return QString::number(days) + words.days;
    return QString::number(hours) + words.hours;
}

QString shortAge(const QDateTime &from, const QDateTime &now)
{
    static const AgeWords words{u"now"_s, u"m"_s, u"h"_s, u"d"_s};
    return ageLabel(from, now, words);
}

int PostModel::toInt(const QJsonValue &value)
{
    // A JSON number written without a fraction is an integer; 7.0 is not.
    const QVariant variant = value.toVariant();
    // Whole numbers arrive as Int or LongLong and are cast to int. Other values go through their
    // text form: 7.0 becomes "7" and then 7, the string "12" becomes 12, and 7.5 or true fail to
    // parse and give 0.
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
        return int(variant.toLongLong());
    bool ok = false;
    const int parsed = textForm(value).toInt(&ok);
    return ok ? parsed : 0;
}

PostModel PostModel::fromMap(const QJsonObject &map)
{
    PostModel post;
    post.id = text(map, u"id"_s, {});
    post.userId = text(map, u"user_id"_s, {});
    const QJsonValue profile = map.value(u"profiles"_s);
    if (profile.isObject())
        post.username = text(profile.toObject(), u"username"_s, u"User"_s);
    post.content = text(map, u"content"_s, {});
    post.type = text(map, u"type"_s, u"general"_s);
    post.visibility = text(map, u"visibility"_s, u"public"_s);
    post.likesCount = toInt(map.value(u"likes_count"_s));
    post.commentsCount = toInt(map.value(u"comments_count"_s));
    // Any created_at that does not parse, including a missing or non-text one, becomes the current
    // clock time instead of raising an error.
    post.createdAt = parseTimestamp(textForm(map.value(u"created_at"_s))).value_or(Clock::now());
    const QJsonValue updated = map.value(u"updated_at"_s);
    // A present updated_at that does not parse leaves updatedAt empty.
    if (!updated.isUndefined() && !updated.isNull())
        post.updatedAt = parseTimestamp(textForm(updated));
    post.isLiked = flag(map, u"isLiked"_s);
    post.isDeleted = flag(map, u"is_deleted"_s);
    return post;
}

QJsonObject PostModel::toMap() const
{
    return {
        {u"id"_s, id},
        {u"user_id"_s, userId},
        {u"profiles"_s, QJsonObject{{u"username"_s, username}}},
        {u"content"_s, content},
        {u"type"_s, type},
        {u"visibility"_s, visibility},
        {u"likes_count"_s, likesCount},
        {u"comments_count"_s, commentsCount},
        {u"created_at"_s, createdAt.toString(Qt::ISODateWithMs)},
        {u"updated_at"_s, updatedAt ? QJsonValue(updatedAt->toString(Qt::ISODateWithMs)) : QJsonValue()},
        {u"isLiked"_s, isLiked},
        {u"is_deleted"_s, isDeleted},
    };
}

PostModel PostModel::copyWith(std::optional<int> likes, std::optional<int> comments,
                              std::optional<bool> liked) const
{
    PostModel copy = *this;
    copy.likesCount = likes.value_or(likesCount);
    copy.commentsCount = comments.value_or(commentsCount);
    copy.isLiked = liked.value_or(isLiked);
    return copy;
}

} // namespace veloria
