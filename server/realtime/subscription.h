#pragma once
// One postgres_changes binding of a channel: which changes (event, schema, table, optional `col=op.value`
// filter) its subscriber wants, and the id the server gave it.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace veloria::server::realtime {

struct ChangeFilter
{
    enum class Op
    {
        Eq,
        Neq,
        Lt,
        Lte,
        Gt,
        Gte,
        In
    };
    QString column;
    Op op = Op::Eq;
    QStringList values; // one, or the list of `in`

    // Whether a column value passes. A missing or null value never does, as in SQL.
    bool matches(const QJsonValue &value) const;
};

struct Subscription
{
    qint64 id = 0;
    QString event; // "INSERT", "UPDATE", "DELETE" or "*"
    QString schema;
    QString table; // empty: every published table of the schema
    std::optional<ChangeFilter> filter;
    QJsonObject echo; // the binding as the client sent it, returned in the join reply with its id

    bool wantsEvent(const QString &type) const { return event == QLatin1String("*") || event == type; }
    bool wantsTable(const QString &schemaName, const QString &tableName) const
    {
        return schema == schemaName && (table.isEmpty() || table == tableName);
    }
    // Whether the row passes the filter. A missing or null value never matches, as in SQL.
    bool matchesRow(const QJsonObject &row) const;
    // A deleted row is known by its key only, so only a filter on a key column can rule it out.
    bool matchesDeleted(const QJsonObject &oldKey) const;
};

// Reads one entry of the join payload's config.postgres_changes; an error text when it is unusable.
std::variant<Subscription, QString> parseSubscription(const QJsonObject &binding);

// "col=op.value" (op: eq, neq, lt, lte, gt, gte) or "col=in.(a,b,...)" → the filter; an error text for
// other operators or a malformed expression.
std::variant<ChangeFilter, QString> parseFilter(const QString &text);

} // namespace veloria::server::realtime
