#pragma once
// One postgres_changes binding of a channel: which changes (event, schema, table, optional `col=eq.value`
// filter) its subscriber wants, and the id the server gave it.

#include <QJsonObject>
#include <QString>
#include <optional>
#include <variant>

namespace veloria::server::realtime {

struct ChangeFilter
{
    QString column;
    QString value;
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
};

// Reads one entry of the join payload's config.postgres_changes; an error text when it is unusable.
std::variant<Subscription, QString> parseSubscription(const QJsonObject &binding);

// "col=eq.value" → the filter; an error text for other operators or a malformed expression.
std::variant<ChangeFilter, QString> parseFilter(const QString &text);

} // namespace veloria::server::realtime
