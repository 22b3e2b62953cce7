/*
 * Serves the data API under /rest/v1/: a request is parsed into a Query, checked against the
 * schema catalog, turned into SQL by SqlBuilder and either run at once or handed back as a
 * DeferredQuery. Answering records what the response needs from the request, and its respond
 * method turns the statement's first row (JSON, row count, optional total) into status, body and
 * headers. Reads keep the statement they built in a per-thread cache, keyed by the request line
 * and some headers, which stays valid while Catalog::current() returns the same catalog object.
 * Failures become API error responses through failureResponse, which must run inside a catch
 * block.
 */
#include "rest_api.h"

#include "api_error.h"
#include "catalog.h"
#include "core/database.h"
#include "core/server_context.h"
#include "query.h"
#include "sql_builder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrl>

#include <cctype>

namespace veloria::server {

using namespace rest;

namespace {

// The parsed Prefer header; applied keeps each recognized token, in the order given, for the
// Preference-Applied header.
struct Preferences
{
    std::optional<bool> representation; // nothing: the method's default
    Resolution resolution = Resolution::None;
    bool missingDefault = false;
    // Set by any of the three count forms, which all ask for the same total.
    bool countExact = false;
    QList<QByteArray> applied;
};

// Tokens are split on commas and trimmed; unknown ones skip the append through continue, so they
// never appear in applied. A later token overrides an earlier one: "return=minimal,
// return=representation" ends with representation true and lists both.
Preferences parsePrefer(const QByteArray &header)
{
    Preferences p;
    for (QByteArray token : header.split(',')) {
        token = token.trimmed();
        if (token == "return=representation")
            p.representation = true;
        else if (token == "return=minimal" || token == "return=headers-only")
            p.representation = false;
        else if (token == "resolution=merge-duplicates")
            p.resolution = Resolution::MergeDuplicates;
        else if (token == "resolution=ignore-duplicates")
            p.resolution = Resolution::IgnoreDuplicates;
        else if (token == "missing=default")
            p.missingDefault = true;
        else if (token == "count=exact" || token == "count=planned" || token == "count=estimated")
            p.countExact = true;
        else
            continue;
        p.applied << token;
    }
    return p;
}

// An exact match on the whole state wins first, then a match on its two-character class, else 400.
// "53300" has no exact entry and class "53" gives 503; "23514" matches neither and gives 400.
// Anonymous callers get 401 instead of 403 for 42501.
int statusForSqlState(const QString &state, bool anon)
{
    if (state == QLatin1String("42501"))
        return anon ? 401 : 403;
    static const QHash<QString, int> exact = {{"23503", 409}, {"23505", 409}, {"25006", 405}, {"42883", 404},
                                              {"42P01", 404}, {"42P17", 500}, {"P0001", 400}};
    if (auto it = exact.constFind(state); it != exact.constEnd())
        return *it;
    static const QHash<QString, int> byClass = {
        {"08", 503}, {"09", 500}, {"0L", 403}, {"0P", 403}, {"25", 500}, {"28", 403}, {"2D", 500},
        {"38", 500}, {"39", 500}, {"3B", 500}, {"40", 500}, {"53", 503}, {"54", 413}, {"55", 500},
        {"57", 500}, {"58", 500}, {"F0", 500}, {"HV", 500}, {"P0", 500}, {"XX", 500}};
    // Checked after the exact lookup; a state that is not five characters long cannot have a
    // meaningful class.
    if (state.size() != 5)
        return 500;
    return byClass.value(state.left(2), 400);
}

// "Range: 0-9" (items) and the limit/offset parameters both describe a window of rows; the answer is
// their intersection.
void applyRange(const QByteArray &header, Query &q)
{
    QByteArray text = header.trimmed();
    if (text.startsWith("items="))
        text = text.mid(6);
    // No dash, or a dash in first place as in "-5", leaves the window as the parameters set it.
    const qsizetype dash = text.indexOf('-');
    if (dash <= 0)
        return;
    bool ok = false;
    const qint64 from = std::min(text.left(dash).toLongLong(&ok), maxRowCount);
    // The first character must be a digit, so forms such as "+3" or " 3" are ignored even where
    // the conversion would accept them.
    if (!ok || from < 0 || !std::isdigit(uchar(text[0])))
        return;
    std::optional<qint64> to;
    // With nothing after the dash, as in "5-", the range is open-ended and only the start applies.
    if (dash + 1 < text.size()) {
        const qint64 end = text.mid(dash + 1).toLongLong(&ok);
        if (!ok || end < 0 || !std::isdigit(uchar(text[dash + 1])))
            return;
        to = std::min(end, maxRowCount);
    }
    // Example: limit=10&offset=5 ends at row 14; with "Range: 0-9", to = min(9, 14) = 9, offset =
    // max(5, 0) = 5, limit = 9 - 5 + 1 = 5, so rows 5..9. Disjoint windows give limit 0.
    if (q.limit)
        to = to ? std::min(*to, q.offset + *q.limit - 1) : q.offset + *q.limit - 1;
    q.offset = std::max(q.offset, from);
    if (to)
        q.limit = std::max<qint64>(0, *to - q.offset + 1);
}

QByteArray contentRange(qint64 offset, qint64 rows, std::optional<qint64> total)
{
    const QByteArray t = total ? QByteArray::number(*total) : QByteArray("*");
    if (rows <= 0)
        return "*/" + t;
    return QByteArray::number(offset) + '-' + QByteArray::number(offset + rows - 1) + '/' + t;
}

// A lone object comes back as a one-element array, so callers always iterate rows. With objectOnly
// an array is refused; otherwise every element must be an object, and an empty array passes.
QJsonArray bodyRows(const HttpRequest &req, bool objectOnly)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(req.body, &err);
    if (err.error != QJsonParseError::NoError || doc.isNull())
        throw ApiError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"),
                       err.error != QJsonParseError::NoError
                           ? QStringLiteral("%1 at offset %2").arg(err.errorString()).arg(err.offset)
                           : QString());
    if (doc.isObject())
        return QJsonArray{doc.object()};
    if (objectOnly)
        throw ApiError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"),
                       QStringLiteral("A JSON object is expected"));
    const QJsonArray rows = doc.array();
    for (const QJsonValue &row : rows)
        if (!row.isObject())
            throw ApiError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"),
                           QStringLiteral("Every element of the array must be a JSON object"));
    return rows;
}

// One mebibyte.
constexpr qint64 maxDataBodyBytes = 1024 * 1024;

// Row data comes as JSON; anything larger than a screenful of rows many times over is refused.
void checkBody(const HttpRequest &req)
{
    // The size is checked before the media type, so an oversized body gets 413 whatever its type.
    if (req.body.size() > maxDataBodyBytes)
        throw ApiError(413, QStringLiteral("413"), QStringLiteral("Request body too large"),
                       QStringLiteral("The body has %1 bytes; the data API accepts at most %2")
                           .arg(req.body.size())
                           .arg(maxDataBodyBytes));
    // Only the media type before any ';' counts, case-insensitively; a missing Content-Type is
    // accepted as JSON.
    const QByteArray type = req.header("content-type").split(';').first().trimmed().toLower();
    if (!type.isEmpty() && type != "application/json")
        throw ApiError(415, QStringLiteral("415"),
                       QStringLiteral("Content-Type not supported: %1").arg(QString::fromUtf8(type)),
                       QString(), QStringLiteral("Send rows as application/json"));
}

// Rows given as arrays of [key, value] pairs, as CSV: a header of the first row's keys, then one line per
// row; null is an empty field, texts as they are, other values as JSON; fields quoted where they must be.
QByteArray csvFromPairs(const QByteArray &json)
{
    // The input is expected to be an array of rows, each an array of [key, value] pairs; anything
    // else parses to an empty array and gives an empty body.
    const QJsonArray rows = QJsonDocument::fromJson(json).array();
    // Null and any other value give an empty field.
    const auto field = [](const QJsonValue &value) {
        QString text;
        if (value.isString())
            text = value.toString();
        else if (value.isBool())
            text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (value.isDouble() || value.isArray() || value.isObject())
            text = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
                       .mid(1)
                       .chopped(1);
        // Quoting doubles every inner quote: a"b becomes "a""b".
        if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r'))
            text = u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
        return text;
    };
    QStringList lines;
    for (const QJsonValue &row : rows) {
        const QJsonArray pairs = row.toArray();
        QStringList keys, values;
        for (const QJsonValue &pair : pairs) {
            keys << field(pair.toArray().at(0));
            values << field(pair.toArray().at(1));
        }
        // The header comes from the first row only; later rows are written in their own pair order
        // without a new header.
        if (lines.isEmpty())
            lines << keys.join(u',');
        lines << values.join(u',');
    }
    return lines.join(u'\n').toUtf8();
}

// The overload of a function that takes exactly the given arguments: every one it has no default for, and
// none it does not know. 404 PGRST202 when there is none.
const Function &callableFunction(const CatalogData &catalog, const QString &name, const QJsonObject &args)
{
    // Overloads share the name as key and sit next to each other, so the walk stops at the first
    // other key. The first overload that fits, in iteration order, wins.
    for (auto it = catalog.functions.constFind(name); it != catalog.functions.constEnd() && it.key() == name;
         ++it) {
        bool fits = true;
        qsizetype known = 0;
        for (const FunctionArgument &arg : it->arguments) {
            if (args.contains(arg.name))
                ++known;
            else
                fits = fits && arg.hasDefault;
        }
        // known equal to the number of given names means none of them is unknown. Example: f(a, b
        // with default) fits {a} but not {a, c}, where known is 1 against 2.
        if (fits && known == args.size())
            return *it;
    }
    QStringList given = args.keys();
    const QString signature = given.isEmpty() ? QStringLiteral(" without parameters")
                                              : u'(' + given.join(QStringLiteral(", ")) + u')';
    throw ApiError(
        404, QStringLiteral("PGRST202"),
        QStringLiteral("Could not find the function public.%1%2 in the schema cache").arg(name, signature),
        QStringLiteral(
            "Searched for the function public.%1%2, but no matches were found in the schema cache.")
            .arg(name, given.isEmpty()
                           ? QStringLiteral(" without parameters")
                           : QStringLiteral(" with parameters ") + given.join(QStringLiteral(", "))));
}

// What the answer needs of the request once the statement's result is in.
struct Answering
{
    QByteArray method;
    // single comes from the object media type in Accept and csv from text/csv; single takes
    // precedence.
    bool isRead = false, isCall = false, single = false, csv = false;
    bool objectResult = false; // a function's one row, given as an object
    qint64 offset = 0;
    OutputOptions out;
    Preferences prefer;
    Statement shape; // its flags; the text and parameters are not kept

    // The statement's JSON, row count and (when asked) total; PGRST116 when one object was wanted and
    // the statement met another number of rows.
    void take(const DbResult &result, QByteArray &json, qint64 &rows, std::optional<qint64> &total) const;
    HttpResponse respond(const DbResult &result) const;
};

// The data API's answer to a failure of a request; called inside a catch block.
HttpResponse failureResponse(bool anon)
{
    // Rethrowing the active exception lets the catch clauses sort it by type: ApiError as it
    // stands, DbError with its SQLSTATE as the code and a status from statusForSqlState, other
    // standard exceptions as 500 PGRST000.
    try {
        throw;
    } catch (const ApiError &e) {
        return HttpResponse::apiError(e.status, e.code, e.message, e.details, e.hint);
    } catch (const DbError &e) {
        return HttpResponse::apiError(statusForSqlState(e.sqlState, anon), e.sqlState, e.message, e.detail,
                                      e.hint);
    } catch (const std::exception &e) {
        return HttpResponse::apiError(500, QStringLiteral("PGRST000"), QStringLiteral("Internal error"),
                                      QString::fromUtf8(e.what()));
    }
}

// The statement runs later under the caller's claims; answer and failed turn its result or error
// into the response. The shared Answering lets cached reads reuse one instance across requests.
DeferredQuery deferredQuery(const Caller &caller, QByteArray sql, QList<DbParam> params,
                            std::shared_ptr<const Answering> answering, bool anon)
{
    DeferredQuery deferred{caller.claims, std::move(sql), std::move(params), {}, {}};
    deferred.answer = [answering = std::move(answering), anon](const DbResult &result) {
        try {
            return answering->respond(result);
        } catch (...) {
            return failureResponse(anon);
        }
    };
    // The error is thrown and caught only so that failureResponse has an active exception to
    // rethrow.
    deferred.failed = [anon](const DbError &error) {
        try {
            throw error;
        } catch (...) {
            return failureResponse(anon);
        }
    };
    return deferred;
}

// A read that was built before: its statement depends on the request line and the headers below only
// (row-level security decides per caller inside PostgreSQL), and on the schema it was built against.
struct BuiltRead
{
    // Compared by identity with Catalog::current(); a refreshed catalog object makes the entry
    // stale.
    std::shared_ptr<const CatalogData> catalog;
    QByteArray sql;
    QList<DbParam> params;
    std::shared_ptr<const Answering> answering;
};
constexpr qsizetype maxBuiltReads = 1000; // per thread; beyond this it starts afresh

// The method is part of the key, so HEAD and GET are cached apart; each listed header adds one
// line, empty when absent. The caller is not part of it.
QByteArray readKey(const HttpRequest &req)
{
    QByteArray key;
    key.reserve(req.path.size() + req.query.size() + 128);
    key += req.method;
    key += ' ';
    key += req.path;
    key += '?';
    key += req.query;
    for (const QByteArray header : {"accept", "prefer", "range", "accept-profile", "content-profile"}) {
        key += '\n';
        key += req.header(header);
    }
    return key;
}

// Table reads and writes hand their statement back to run beside other requests'; function calls and
// single-object writes (which check the result before committing) run here.
std::variant<HttpResponse, DeferredQuery> handle(const HttpRequest &req, const Caller &caller, bool anon)
{
    const bool isRead = req.method == "GET" || req.method == "HEAD";
    // Clients repeat the same reads: the statement built for one is kept per thread.
    thread_local QHash<QByteArray, BuiltRead> builtReads;
    QByteArray key;
    if (isRead) {
        key = readKey(req);
        const auto built = builtReads.constFind(key);
        // A stale entry falls through and is rebuilt, then overwritten by the insert at the end.
        if (built != builtReads.constEnd() && built->catalog == Catalog::current())
            return deferredQuery(caller, built->sql, built->params, built->answering, anon);
    }
    // Only these two methods carry row data here; a DELETE body is never read.
    if (req.method == "POST" || req.method == "PATCH")
        checkBody(req);

    // The prefix is cut by length, before percent-decoding, so the route must have matched
    // "/rest/v1/". "rpc/name" names a function; target.mid(4) drops "rpc/".
    const QString target = QUrl::fromPercentEncoding(req.path.mid(int(qstrlen("/rest/v1/"))));
    const bool isCall = target.startsWith(QLatin1String("rpc/"));
    const QString tableName = isCall ? QString() : target;
    auto catalog = Catalog::current();
    const Table *table = isCall ? nullptr : catalog->table(tableName);
    if (!isCall && !table) {
        // The catalog is refreshed only on a miss, so a known table costs no reload.
        catalog = Catalog::refreshIfStale(); // a migration may have added it since
        table = catalog->table(tableName);
    }
    if (!isCall && !table)
        throw ApiError(
            404, QStringLiteral("PGRST205"),
            QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(tableName));

    // Only the public schema is exposed.
    for (const QByteArray header : {"accept-profile", "content-profile"}) {
        // An absent or empty header is accepted.
        const QByteArray schema = req.header(header).trimmed();
        if (!schema.isEmpty() && schema != "public")
            throw ApiError(406, QStringLiteral("PGRST106"),
                           QStringLiteral("The schema must be one of the following: public"));
    }

    // A call takes its arguments from the body, or on GET from the query parameters that name them.
    Query query;
    query.where.kind = Condition::And;
    QJsonObject callArgs;
    const Function *function = nullptr;
    // A POST call takes its arguments from a JSON object body (an empty body means none), and the
    // query string holds only filters and options.
    if (isCall && !isRead) {
        if (!req.body.trimmed().isEmpty())
            callArgs = bodyRows(req, true).first().toObject();
        query = parseQuery(req.query);
    } else if (isCall) {
        // Collects the argument names of every overload of the name, so a GET parameter is an
        // argument if any overload knows it, and otherwise a filter or option.
        QSet<QString> argumentNames;
        for (auto it = catalog->functions.constFind(target.mid(4));
             it != catalog->functions.constEnd() && it.key() == target.mid(4); ++it)
            for (const FunctionArgument &arg : it->arguments)
                argumentNames.insert(arg.name);
        for (const auto &[key, value] : decodeQueryString(req.query)) {
            if (argumentNames.contains(key))
                callArgs.insert(key, value);
            else
                applyQueryParameter(query, key, value);
        }
    } else {
        query = parseQuery(req.query);
    }
    // callableFunction throws 404 PGRST202 if, after the refresh, no overload takes exactly
    // callArgs.
    if (isCall) {
        const QString name = target.mid(4);
        if (!catalog->functions.contains(name))
            catalog = Catalog::refreshIfStale(); // a migration may have added it since
        function = &callableFunction(*catalog, name, callArgs);
    }

    const Preferences prefer = parsePrefer(req.header("prefer"));
    const QByteArray accept = req.header("accept");
    const bool single = accept.contains("application/vnd.pgrst.object+json");
    const bool csv = !single && accept.contains("text/csv");
    // Without single or CSV, the Accept header must allow JSON; an empty header does.
    if (!single && !csv && !accept.isEmpty() && !accept.contains("application/json") &&
        !accept.contains("*/*") && !accept.contains("application/*"))
        throw ApiError(
            406, QStringLiteral("PGRST107"),
            QStringLiteral("None of these media types are available: %1").arg(QString::fromUtf8(accept)));
    // Applied after the query parameters so that the Range window intersects their limit and
    // offset.
    if (isRead)
        applyRange(req.header("range"), query);

    OutputOptions out;
    out.stripNulls = accept.contains("nulls=stripped");
    // Reads and calls always return rows; writes only with return=representation.
    out.representation = isRead || isCall || prefer.representation.value_or(false);
    // The database total is only asked for on reads and calls; for writes respond takes the
    // affected row count as total.
    out.withTotal = (isRead || isCall) && prefer.countExact;
    // CSV needs key/value pairs from the statement, which csvFromPairs turns into lines.
    out.keyValuePairs = csv;

    SqlBuilder builder(*catalog);
    Statement st;
    if (isCall) {
        st = builder.call(*function, callArgs, query, out);
    } else if (isRead) {
        st = builder.read(*table, query, out);
    } else if (req.method == "POST") {
        const QJsonArray rows = bodyRows(req, false);
        st = builder.insert(*table, query, rows, {prefer.resolution, prefer.missingDefault}, out);
    } else if (req.method == "PATCH") {
        // A PATCH takes a single object, applied to every row the filters select.
        st = builder.update(*table, query, bodyRows(req, true).first().toObject(), out);
    } else {
        // DELETE, and any other method that reaches here.
        st = builder.remove(*table, query, out);
    }

    // Shared ownership keeps the Answering alive in the deferred callbacks and in the read cache
    // after handle returns.
    auto shared = std::make_shared<Answering>();
    Answering &answering = *shared;
    answering.method = req.method;
    answering.isRead = isRead;
    answering.isCall = isCall;
    answering.single = single;
    answering.csv = csv;
    answering.objectResult = function && !function->resultColumns.isEmpty();
    answering.offset = query.offset;
    answering.out = out;
    answering.prefer = prefer;
    // Only the flags are copied; the SQL text moves into the deferred query or the cache.
    answering.shape.returnsRows = st.returnsRows;
    answering.shape.noContent = st.noContent;
    answering.shape.singleValue = st.singleValue;

    // These statements run now on this thread's connection. For a single-object write the check
    // lambda calls take, whose only effect is to throw PGRST116 when the count is not 1, before
    // the commit.
    if (isCall || (single && !isRead)) {
        // A single-object write changes one row or nothing: the count is checked before the commit.
        const auto check = [&](const DbResult &result) {
            QByteArray json;
            qint64 rows = -1;
            std::optional<qint64> total;
            answering.take(result, json, rows, total);
        };
        Database &db = Database::forThisThread();
        return answering.respond(isCall ? db.runAs(caller.claims, st.sql, st.params)
                                        : db.runAs(caller.claims, st.sql, st.params, check));
    }
    if (isRead) {
        // The whole cache is dropped at the limit rather than evicting single entries.
        if (builtReads.size() >= maxBuiltReads)
            builtReads.clear();
        builtReads.insert(key, {catalog, st.sql, st.params, shared});
    }
    return deferredQuery(caller, std::move(st.sql), std::move(st.params), std::move(shared), anon);
}

void Answering::take(const DbResult &result, QByteArray &json, qint64 &rows,
                     std::optional<qint64> &total) const
{
    // Reads columns 0 (JSON), 1 (row count) and, with withTotal, 2 (total) of the first row. With
    // no rows the outputs keep the caller's values, so single is not checked then.
    if (!shape.returnsRows || result.rows() == 0)
        return;
    json = result.value(0, 0);
    rows = result.value(0, 1).toLongLong();
    if (out.withTotal)
        total = result.value(0, 2).toLongLong();
    if (single && rows != 1)
        throw ApiError(406, QStringLiteral("PGRST116"),
                       QStringLiteral("Cannot coerce the result to a single JSON object"),
                       QStringLiteral("The result contains %1 rows").arg(rows));
}

HttpResponse Answering::respond(const DbResult &result) const
{
    QByteArray json = "[]";
    qint64 rows = -1;
    std::optional<qint64> total;
    take(result, json, rows, total);
    // For writes the count asked for is the number of rows affected.
    if (!isRead && prefer.countExact && rows >= 0)
        total = rows;

    HttpResponse resp;
    // No content means 204 with at most Preference-Applied, and no Content-Range.
    if (shape.noContent) {
        resp.status = 204;
        if (!prefer.applied.isEmpty())
            resp.headers.append({"Preference-Applied", prefer.applied.join(", ")});
        return resp;
    }
    // A function's single value is returned bare; with objectResult the surrounding brackets go
    // and the one object remains. Nothing left becomes "null".
    if (shape.singleValue) {
        json = json.trimmed();
        if (objectResult)
            json = json.mid(1, json.size() - 2).trimmed();
        return HttpResponse::rawJson(200, json.isEmpty() ? QByteArray("null") : json);
    }
    if (out.representation) {
        if (csv) {
            // rawJson is used for the body, then its content type is replaced.
            resp = HttpResponse::rawJson(200, csvFromPairs(json));
            for (auto &[name, value] : resp.headers)
                if (name.compare("content-type", Qt::CaseInsensitive) == 0)
                    value = "text/csv; charset=utf-8";
        } else if (single) {
            json = json.trimmed();
            json = json.mid(1, json.size() - 2).trimmed(); // the one element of "[...]"
            resp = HttpResponse::rawJson(200, json);
            for (auto &[name, value] : resp.headers)
                if (name.compare("content-type", Qt::CaseInsensitive) == 0)
                    value = "application/vnd.pgrst.object+json; charset=utf-8";
        } else {
            resp = HttpResponse::rawJson(200, json);
        }
    } else {
        // Provisional: a POST becomes 201 below, PATCH and DELETE keep 204 without representation.
        resp.status = 204;
    }

    if (isRead || isCall) {
        const qint64 n = std::max<qint64>(rows, 0);
        resp.headers.append({"Content-Range", contentRange(offset, n, total)});
        if (total && offset > *total)
            throw ApiError(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                           QStringLiteral("An offset of %1 was requested, but there are only %2 rows.")
                               .arg(offset)
                               .arg(*total));
        // Partial content when the window does not cover every row: offset 0, 10 rows of 25 gives
        // 206, while 25 of 25 keeps 200.
        if (total && (offset > 0 || offset + n < *total))
            resp.status = 206;
        // HEAD keeps the status and headers but drops the body.
        if (method == "HEAD")
            resp.body.clear();
    } else if (method == "POST") {
        // 201 whether or not rows are returned; the range shows only the total.
        resp.status = 201;
        resp.headers.append({"Content-Range", "*/" + (total ? QByteArray::number(*total) : QByteArray("*"))});
    } else {
        // PATCH and DELETE count their range from 0, as writes take no offset.
        resp.status = out.representation ? 200 : 204;
        resp.headers.append({"Content-Range", contentRange(0, std::max<qint64>(rows, 0), total)});
    }
    if (!prefer.applied.isEmpty())
        resp.headers.append({"Preference-Applied", prefer.applied.join(", ")});
    return resp;
}

} // namespace

void installRestApi(ServerContext &ctx)
{
    // Roles other than authenticated and service_role count as anonymous, which turns permission
    // failures into 401. Every exception from handle becomes a response here.
    const QueryHandler handler = [](const HttpRequest &req,
                                    const Caller &caller) -> std::variant<HttpResponse, DeferredQuery> {
        const bool anon =
            caller.role() != QLatin1String("authenticated") && caller.role() != QLatin1String("service_role");
        try {
            return handle(req, caller, anon);
        } catch (...) {
            return failureResponse(anon);
        }
    };
    // The schema is in place before routes are installed; a failure here is retried on the first request.
    try {
        // Loading the schema at install lets the first request skip the load; a failure is only
        // logged.
        Catalog::refresh();
    } catch (const std::exception &e) {
        qWarning("Data API: schema catalog not loaded yet: %s", e.what());
    }
    // HEAD reaches the GET route; functions are called with POST or, when they only read, GET.
    for (const QByteArray method : {"GET", "POST", "PATCH", "DELETE"})
        ctx.addQueryRoute(method, "/rest/v1/", handler);
}

} // namespace veloria::server
