/*
 * Turns chained builder calls into one data-API request. Filter methods append name=op.value pairs
 * to params in call order, order() gathers sort terms, and insert, update, upsert and remove
 * switch the HTTP method and set the JSON body. pathAndQuery() encodes all of this into the path
 * and query. execute() adds Prefer and Accept headers from the method, the returning flag and the
 * shape, and run() sends the request through BackendClient::send. run() turns a non-2xx answer
 * into BackendError and collapses a maybe-single array. execute() is const, so calling it again
 * sends the same request.
 */
#include "query_builder.h"

#include "../errors.h"
#include "backend_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace veloria {

namespace {

// Renders a value as a filter operand: eq("id", 5) gives "eq.5", is(c, QVariant()) gives
// "is.null", a bool gives "true"/"false", and a date-time gives ISO text with milliseconds.
QString text(const QVariant &value)
{
    if (value.isNull())
        return u"null"_s;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? u"true"_s : u"false"_s;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(Qt::ISODateWithMs);
    return value.toString();
}

// Values inside in.(...) are quoted when they hold the list's own punctuation.
QString listItem(const QVariant &value)
{
    QString item = text(value);
    // Backslashes are doubled before quotes are escaped, so the escapes added for quotes are not
    // doubled again. For example, a"b c becomes "a\"b c" and a,b becomes "a,b".
    static const QString reserved = u",()\" \\:"_s;
    if (std::any_of(item.cbegin(), item.cend(), [](QChar c) { return reserved.contains(c); })) {
        item.replace(QLatin1Char('\\'), u"\\\\"_s).replace(QLatin1Char('"'), u"\\\""_s);
        item = QLatin1Char('"') + item + QLatin1Char('"');
    }
    return item;
}

QString encode(const QString &value)
{
    // Beyond the unreserved characters, ( ) , . : * ! stay literal so operators such as "in.(1,2)"
    // remain readable. Spaces, & and = are percent-encoded, so a value cannot split the query.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, "(),.:*!-_~"));
}

struct Request
{
    QByteArray method;
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    bool single = false;
    bool maybeSingle = false;
};

BackendError backendError(const HttpResponse &response)
{
    const QJsonValue json = response.json(); // HTML or garbage throws NetworkError
    const QJsonObject error = json.toObject();
    // The message falls back from "message" to "error" to a generic text with the status. code is
    // kept only when it is a string.
    QString message = error.value(u"message"_s).toString();
    if (message.isEmpty())
        message = error.value(u"error"_s).toString();
    if (message.isEmpty())
        message = u"The data service refused the request (HTTP %1)"_s.arg(response.status);
    const QJsonValue code = error.value(u"code"_s);
    return BackendError(response.status, code.isString() ? code.toString() : QString(), message,
                        error.value(u"details"_s).toString(), error.value(u"hint"_s).toString());
}

QCoro::Task<QJsonValue> run(BackendClient *client, Request request)
{
    const auto response = co_await client->send(request.method, request.url, request.headers, request.body);
    if (!response.ok())
        throw backendError(response);
    QJsonValue json = response.json();
    // For a maybe-single read, [] becomes null, [{"id":1}] becomes {"id":1}, and two or more rows
    // raise the same 406/PGRST116 that single() would. An object answer passes through unchanged.
    if (request.maybeSingle && json.isArray()) {
        const QJsonArray rows = json.toArray();
        if (rows.size() > 1)
            throw BackendError(406, u"PGRST116"_s, u"JSON object requested, multiple (or no) rows returned"_s,
                               u"The result contains %1 rows"_s.arg(rows.size()));
        co_return rows.isEmpty() ? QJsonValue(QJsonValue::Null) : rows.first();
    }
    co_return json;
}

} // namespace

QueryBuilder::QueryBuilder(BackendClient &client, QString table) : client(&client), table(std::move(table)) {}

// Whitespace is dropped outside quotes only: "*, profiles(username)" becomes
// "*,profiles(username)", while a quoted alias keeps its spaces. An empty result means "*".
QueryBuilder &QueryBuilder::select(const QString &value)
{
    // Whitespace outside quotes means nothing to the data API; drop it so the URL stays clean.
    QString cleaned;
    bool quoted = false;
    for (QChar c : value) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        cleaned += c;
    }
    columns = cleaned.isEmpty() ? u"*"_s : cleaned;
    // Only a builder whose method is already a mutation marks returning, so select() must come
    // after insert, update, upsert or remove to get the rows back.
    if (method != Method::Select)
        returning = true;
    return *this;
}

QueryBuilder &QueryBuilder::filter(const QString &column, const QString &op, const QString &value)
{
    // Every call adds a separate query parameter, even for a column that already has a filter.
    params.append({column, op + QLatin1Char('.') + value});
    return *this;
}

QueryBuilder &QueryBuilder::eq(const QString &c, const QVariant &v)
{
    return filter(c, u"eq"_s, text(v));
}
QueryBuilder &QueryBuilder::neq(const QString &c, const QVariant &v)
{
    return filter(c, u"neq"_s, text(v));
}
QueryBuilder &QueryBuilder::lt(const QString &c, const QVariant &v)
{
    return filter(c, u"lt"_s, text(v));
}
QueryBuilder &QueryBuilder::lte(const QString &c, const QVariant &v)
{
    return filter(c, u"lte"_s, text(v));
}
QueryBuilder &QueryBuilder::gt(const QString &c, const QVariant &v)
{
    return filter(c, u"gt"_s, text(v));
}
QueryBuilder &QueryBuilder::gte(const QString &c, const QVariant &v)
{
    return filter(c, u"gte"_s, text(v));
}
QueryBuilder &QueryBuilder::is(const QString &c, const QVariant &v)
{
    return filter(c, u"is"_s, text(v));
}

QueryBuilder &QueryBuilder::in(const QString &column, const QVariantList &values)
{
    QStringList items;
    for (const QVariant &value : values)
        items << listItem(value);
    // in("id", {1, 2}) gives "id=in.(1,2)"; an empty list gives "in.()".
    return filter(column, u"in"_s, QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')'));
}

QueryBuilder &QueryBuilder::orFilter(const QString &filters)
{
    params.append({u"or"_s, QLatin1Char('(') + filters + QLatin1Char(')')});
    return *this;
}

QueryBuilder &QueryBuilder::andFilter(const QString &filters)
{
    params.append({u"and"_s, QLatin1Char('(') + filters + QLatin1Char(')')});
    return *this;
}

QueryBuilder &QueryBuilder::order(const QString &column, bool ascending)
{
    // Each call adds one term, and the terms are joined in call order into a single order
    // parameter, e.g. "created_at.desc.nullslast,id.asc.nullslast".
    orders << column + (ascending ? u".asc"_s : u".desc"_s) + u".nullslast"_s;
    return *this;
}

QueryBuilder &QueryBuilder::limit(int count)
{
    params.append({u"limit"_s, QString::number(count)});
    return *this;
}

QueryBuilder &QueryBuilder::offset(int count)
{
    params.append({u"offset"_s, QString::number(count)});
    return *this;
}

QueryBuilder &QueryBuilder::range(int from, int to)
{
    // range(10, 19) gives offset=10 and limit=10.
    offset(from);
    return limit(to - from + 1);
}

QueryBuilder &QueryBuilder::single()
{
    shape = Shape::Single;
    return *this;
}

QueryBuilder &QueryBuilder::maybeSingle()
{
    shape = Shape::MaybeSingle;
    return *this;
}

QueryBuilder &QueryBuilder::insert(const QJsonValue &rows)
{
    // insert, update, upsert and remove each overwrite the method and body, so the last of them
    // wins.
    method = Method::Insert;
    body = rows;
    return *this;
}

QueryBuilder &QueryBuilder::update(const QJsonObject &values)
{
    method = Method::Update;
    body = values;
    return *this;
}

QueryBuilder &QueryBuilder::upsert(const QJsonValue &rows, const QString &conflict, bool ignore)
{
    method = Method::Upsert;
    body = rows;
    onConflict = conflict;
    ignoreDuplicates = ignore;
    return *this;
}

QueryBuilder &QueryBuilder::remove()
{
    method = Method::Delete;
    return *this;
}

QString QueryBuilder::pathAndQuery() const
{
    QStringList query;
    // For example, from("posts").select("id").eq("user_id", 7).order("created_at") gives
    // /rest/v1/posts?select=id&user_id=eq.7&order=created_at.desc.nullslast.
    if (method == Method::Select || returning)
        query << u"select="_s + encode(columns.isEmpty() ? u"*"_s : columns);
    for (const auto &[name, value] : params)
        query << encode(name) + QLatin1Char('=') + encode(value);
    if (!orders.isEmpty())
        query << u"order="_s + encode(orders.join(QLatin1Char(',')));
    if (method == Method::Upsert && !onConflict.isEmpty())
        query << u"on_conflict="_s + encode(onConflict);
    QString path = u"/rest/v1/"_s + encode(table);
    return query.isEmpty() ? path : path + QLatin1Char('?') + query.join(QLatin1Char('&'));
}

QCoro::Task<QJsonValue> QueryBuilder::execute() const
{
    Request request;
    request.url = client->endpoint(pathAndQuery());
    QStringList prefer;
    switch (method) {
    case Method::Select:
        request.method = "GET";
        break;
    case Method::Insert:
        request.method = "POST";
        break;
    case Method::Upsert:
        request.method = "POST";
        // An upsert with ignoreDuplicates and select() sends "Prefer:
        // resolution=ignore-duplicates,return=representation".
        prefer << (ignoreDuplicates ? u"resolution=ignore-duplicates"_s : u"resolution=merge-duplicates"_s);
        break;
    case Method::Update:
        request.method = "PATCH";
        break;
    case Method::Delete:
        request.method = "DELETE";
        break;
    }
    if (method != Method::Select)
        prefer << (returning ? u"return=representation"_s : u"return=minimal"_s);
    if (!prefer.isEmpty())
        request.headers.append(
            std::pair<QByteArray, QByteArray>("Prefer", prefer.join(QLatin1Char(',')).toUtf8()));
    // Mutations answer with an array; maybe-single reads one so "no row" is not an error.
    if (shape == Shape::Single || (shape == Shape::MaybeSingle && method != Method::Select && returning))
        request.headers.append(
            std::pair<QByteArray, QByteArray>("Accept", "application/vnd.pgrst.object+json"));
    request.maybeSingle = shape == Shape::MaybeSingle && method == Method::Select;
    // Only an object or array body is serialized; otherwise the body stays empty, and
    // sendWithToken then sets no Content-Type.
    if (body.isObject())
        request.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        request.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    // run() takes the client pointer and the request by value, so the task does not depend on this
    // builder afterwards.
    return run(client, std::move(request));
}

} // namespace veloria
