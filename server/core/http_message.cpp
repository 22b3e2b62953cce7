#include "http_message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace veloria::server {

HttpResponse HttpResponse::json(int status, const QJsonValue &value)
{
    QByteArray body;
    if (value.isObject())
        body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // QJsonDocument holds only objects and arrays; wrap and strip to print a scalar.
        body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        body = body.mid(1, body.size() - 2);
    }
    return rawJson(status, std::move(body));
}

HttpResponse HttpResponse::rawJson(int status, QByteArray body)
{
    HttpResponse r;
    r.status = status;
    r.addHeader("Content-Type", "application/json; charset=utf-8");
    r.body = std::move(body);
    return r;
}

HttpResponse HttpResponse::apiError(int status, const QString &code, const QString &message,
                                    const QString &details, const QString &hint)
{
    QJsonObject o{{"code", code}, {"message", message}};
    o.insert("details", details.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(details));
    o.insert("hint", hint.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(hint));
    return json(status, o);
}

} // namespace veloria::server
