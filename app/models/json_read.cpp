/*
 * Implements the two shared readers. The text reader throws NetworkError on a type mismatch, while
 * textForm turns any scalar into text.
 */
#include "json_read.h"

#include "core/errors.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace veloria::json {

QString text(const QJsonObject &map, const QString &key, const QString &fallback, const QString &record)
{
    const QJsonValue value = map.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        throw NetworkError(u"Unexpected "_s + record + u" data: \""_s + key + u"\" is not text"_s);
    return value.toString();
}

QString textForm(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    // The number goes through QVariant, so a whole-valued double such as 7.0 prints as "7". Arrays
    // and objects fall through to empty text.
    if (value.isDouble())
        return value.toVariant().toString();
    return {};
}

} // namespace veloria::json
