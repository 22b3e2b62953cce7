/*
 * Builds JSON responses from any JSON value, printed compactly with a JSON content type, and the
 * two error body shapes on top of them.
 */
#include "http_message.h"

#include <QDebug>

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
        // The scalar 42 prints as "[42]" inside its wrapper array; mid(1, size-2) removes the
        // brackets to leave "42".
        body = body.mid(1, body.size() - 2);
    }
    return rawJson(status, std::move(body));
}

HttpResponse HttpResponse::rawJson(int status, QByteArray body)
{
    HttpResponse r;
    r.status = status;
    // The body is taken as already encoded JSON and is not checked.
    r.addHeader("Content-Type", "application/json; charset=utf-8");
    r.body = std::move(body);
    return r;
}

HttpResponse HttpResponse::error(int status, const QString &message)
{
    // error(404, "No route") gives {"code":404,"message":"No route"}.
    return json(status, QJsonObject{{"code", status}, {"message", message}});
}

HttpResponse HttpResponse::apiError(int status, const QString &code, const QString &message,
                                    const QString &details, const QString &hint)
{
    // A server-side failure's texts come from PostgreSQL or libpq (SQL, socket paths, internals): they go
    // to the log, never to the client.
    if (status >= 500) {
        qWarning().noquote() << "Server error" << status << code << message << details;
        // Only 503 keeps a distinct message; every other 5xx reads "Internal server error", while
        // the code stays visible.
        return json(status, QJsonObject{{"code", code},
                                        {"message", status == 503 ? QStringLiteral("Service unavailable")
                                                                  : QStringLiteral("Internal server error")},
                                        {"details", QJsonValue::Null},
                                        {"hint", QJsonValue::Null}});
    }
    QJsonObject o{{"code", code}, {"message", message}};
    // A null QString, the default argument, becomes JSON null; an empty but non-null one stays "".
    o.insert("details", details.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(details));
    o.insert("hint", hint.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(hint));
    return json(status, o);
}

} // namespace veloria::server
