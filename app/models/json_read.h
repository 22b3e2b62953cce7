#pragma once
// Reading backend rows: the checks and conversions the community records share.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace veloria::json {

// The value of key when it is text; fallback when missing or null. Anything else throws NetworkError
// naming the record ("post", "comment").
QString text(const QJsonObject &map, const QString &key, const QString &fallback, const QString &record);

// The text form of any value, as a reader that stringifies it sees it: numbers without a needless
// fraction, booleans as "true" / "false", null and missing as "".
QString textForm(const QJsonValue &value);

} // namespace veloria::json
