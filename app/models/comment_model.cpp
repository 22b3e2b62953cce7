/*
 * Reads and writes comment rows using the strict json::text reader. A text key holding a number,
 * boolean or other non-string value throws NetworkError naming the "comment" record. Unlike a
 * post, a comment whose created_at is missing or does not parse is rejected rather than given the
 * current time.
 */
#include "comment_model.h"

#include "core/errors.h"
#include "json_read.h"
#include "post_model.h"

using namespace Qt::StringLiterals;

namespace veloria {

namespace {

QString text(const QJsonObject &map, const QString &key, const QString &fallback)
{
    return json::text(map, key, fallback, u"comment"_s);
}

} // namespace

CommentModel CommentModel::fromMap(const QJsonObject &map)
{
    CommentModel comment;
    comment.id = text(map, u"id"_s, {});
    comment.userId = text(map, u"user_id"_s, {});
    text(map, u"post_id"_s, {}); // only checked
    const QJsonValue profile = map.value(u"profiles"_s);
    if (profile.isObject())
        comment.username = text(profile.toObject(), u"username"_s, u"User"_s);
    comment.content = text(map, u"content"_s, {});
    const auto created = parseTimestamp(text(map, u"created_at"_s, {}));
    if (!created)
        throw NetworkError(u"Unexpected comment data: \"created_at\" is not a date-time"_s);
    comment.createdAt = *created;
    const QJsonValue updated = map.value(u"updated_at"_s);
    // An updated_at that is not a string, or a string parseTimestamp rejects, leaves updatedAt
    // empty, so isEdited stays false.
    if (updated.isString())
        comment.updatedAt = parseTimestamp(updated.toString());
    return comment;
}

QJsonObject CommentModel::toMap() const
{
    return {
        {u"id"_s, id},
        {u"user_id"_s, userId},
        {u"profiles"_s, QJsonObject{{u"username"_s, username}}},
        {u"content"_s, content},
        {u"created_at"_s, createdAt.toString(Qt::ISODateWithMs)},
        {u"updated_at"_s, updatedAt ? QJsonValue(updatedAt->toString(Qt::ISODateWithMs)) : QJsonValue()},
    };
}

} // namespace veloria
