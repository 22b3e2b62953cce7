#pragma once
// The data API's query builder: from(table).select(...).eq(...).order(...) and so on. Awaiting it (or
// execute()) gives the JSON answer or throws BackendError with the data API's code.

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

class BackendClient;

class QueryBuilder
{
public:
    QueryBuilder(BackendClient &client, QString table);

    // Column list, default all; embeds such as "*, profiles!posts_user_id_fkey(username)". After insert,
    // update, upsert or delete it asks for the written rows back.
    QueryBuilder &select(const QString &columns = QStringLiteral("*"));

    QueryBuilder &eq(const QString &column, const QVariant &value);
    QueryBuilder &neq(const QString &column, const QVariant &value);
    QueryBuilder &lt(const QString &column, const QVariant &value);
    QueryBuilder &lte(const QString &column, const QVariant &value);
    QueryBuilder &gt(const QString &column, const QVariant &value);
    QueryBuilder &gte(const QString &column, const QVariant &value);
    // value: a null QVariant for "is null", or a boolean.
    QueryBuilder &is(const QString &column, const QVariant &value);
    QueryBuilder &in(const QString &column, const QVariantList &values);
    // Filters in the data API's syntax, e.g. "user_id.eq.1,is_public.eq.true".
    QueryBuilder &orFilter(const QString &filters);
    // All of them, e.g. "or(a.eq.1,b.eq.2),or(c.lt.3,d.eq.4)" (two or-groups that must both hold).
    QueryBuilder &andFilter(const QString &filters);

    // Descending unless ascending; nulls last either way.
    QueryBuilder &order(const QString &column, bool ascending = false);
    QueryBuilder &limit(int count);
    QueryBuilder &offset(int count);
    // Rows from..to inclusive.
    QueryBuilder &range(int from, int to);
    // Exactly one row as an object; otherwise BackendError 406 / PGRST116.
    QueryBuilder &single();
    // One row as an object, or null when there is none.
    QueryBuilder &maybeSingle();

    QueryBuilder &insert(const QJsonValue &rows);
    QueryBuilder &update(const QJsonObject &values);
    // Merges duplicates on onConflict (comma-separated columns; the primary key when empty).
    QueryBuilder &upsert(const QJsonValue &rows, const QString &onConflict = {},
                         bool ignoreDuplicates = false);
    // DELETE (a C++ keyword, hence the name).
    QueryBuilder &remove();

    QCoro::Task<QJsonValue> execute() const;
    auto operator co_await()
    {
        pending = execute();
        return pending->operator co_await();
    }

    // The request line as it goes out, for tests and logs (path and query only).
    QString pathAndQuery() const;

private:
    enum class Method
    {
        Select,
        Insert,
        Update,
        Upsert,
        Delete
    };
    QueryBuilder &filter(const QString &column, const QString &op, const QString &value);

    BackendClient *client;
    QString table;
    Method method = Method::Select;
    QString columns;
    bool returning = false;
    QList<std::pair<QString, QString>> params;
    QStringList orders;
    QJsonValue body;
    QString onConflict;
    bool ignoreDuplicates = false;
    enum class Shape
    {
        Rows,
        Single,
        MaybeSingle
    } shape = Shape::Rows;
    std::optional<QCoro::Task<QJsonValue>> pending;
};

} // namespace veloria
