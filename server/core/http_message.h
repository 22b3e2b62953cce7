#pragma once
// The server's own view of one HTTP exchange. Feature handlers take an HttpRequest and return an
// HttpResponse; they never touch sockets, so they can run on any worker thread.

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <utility>

namespace veloria::server {

struct HttpRequest
{
    QByteArray method;                     // "GET", "POST", "PATCH", "DELETE", "PUT", "HEAD", "OPTIONS"
    QByteArray path;                       // as received, still percent-encoded, without the query
    QByteArray query;                      // raw query string without the leading '?'
    QHash<QByteArray, QByteArray> headers; // names lower-cased; repeated headers joined with ", "
    QByteArray body;

    QByteArray header(const QByteArray &lowerCaseName) const { return headers.value(lowerCaseName); }
};

struct HttpResponse
{
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers; // Content-Type is set by the helpers below
    QByteArray body;

    void addHeader(const QByteArray &name, const QByteArray &value) { headers.emplace_back(name, value); }

    static HttpResponse json(int status, const QJsonValue &value);
    static HttpResponse rawJson(int status, QByteArray body);
    // The HTTP front's own error body: {"code": status, "message"}.
    static HttpResponse error(int status, const QString &message);
    // The data API's error body: {"code", "message", "details", "hint"}.
    static HttpResponse apiError(int status, const QString &code, const QString &message,
                                 const QString &details = {}, const QString &hint = {});
};

} // namespace veloria::server
