#pragma once
// Turns a parsed request into one SQL statement whose first row is (json text, row count[, total]).
// Identifiers come only from the catalog; every value is a bound parameter cast to its column's type.

#include "catalog.h"
#include "query.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <optional>

namespace veloria::server::rest {

struct Statement
{
    QByteArray sql;
    QList<std::optional<QByteArray>> params;
    bool returnsRows = true;  // false: a plain write without RETURNING (return=minimal)
    bool singleValue = false; // a function's one value (or row): the JSON is that value, not an array
    bool noContent = false;   // a function that returns nothing
};

struct OutputOptions
{
    bool stripNulls = false;
    bool withTotal = false; // a third column with the count of all matching rows
    bool representation = true;
    // Rows as arrays of [key, value] pairs in their column order, for a table form such as CSV.
    bool keyValuePairs = false;
};

enum class Resolution
{
    None,
    MergeDuplicates,
    IgnoreDuplicates
};

struct WriteOptions
{
    Resolution resolution = Resolution::None;
    bool missingDefault = false;
};

class SqlBuilder
{
public:
    explicit SqlBuilder(const CatalogData &catalog) : catalog(catalog) {}

    Statement read(const Table &table, const Query &query, const OutputOptions &out);
    // rows: the request body's objects; the written columns are query.columns or the union of their keys.
    Statement insert(const Table &table, const Query &query, const QJsonArray &rows,
                     const WriteOptions &write, const OutputOptions &out);
    Statement update(const Table &table, const Query &query, const QJsonObject &values,
                     const OutputOptions &out);
    Statement remove(const Table &table, const Query &query, const OutputOptions &out);
    // args: the named arguments given (a subset of the function's, every one without a default among
    // them); rows the function returns are filtered, ordered and shaped by the query like a table's.
    Statement call(const Function &fn, const QJsonObject &args, const Query &query, const OutputOptions &out);

    // The columns a write touches, checked against the table (PGRST204 for an unknown one).
    static QStringList writtenColumns(const Table &table, const Query &query, const QJsonArray &rows);

private:
    QByteArray bind(const std::optional<QByteArray> &value);
    QByteArray newAlias();
    // path: the embed's path of output keys ("" for the main table), which its filters are given under.
    // innerFilter gathers the tests of !inner embeds, groupBy the grouping an aggregate ("count") needs.
    QByteArray projection(const Table &table, const QByteArray &alias, const QList<SelectItem> &items,
                          const QString &path, QByteArray *innerFilter, QByteArray *groupBy);
    QByteArray embed(const Table &table, const QByteArray &alias, const SelectItem &item, const QString &path,
                     QByteArray *innerFilter);
    QByteArray condition(const Table &table, const QByteArray &alias, const Condition &cond);
    QByteArray whereClause(const Table &table, const QByteArray &alias, const Query &query);
    QByteArray limitClause(std::optional<qint64> limit, qint64 offset);
    QByteArray writeFilter(const Table &table, const QByteArray &alias, const Query &query);
    QByteArray orderClause(const Table &table, const QByteArray &alias, const QList<OrderTerm> &order);
    // filtered: apply the query's filters and order (reads); writes select from their RETURNING rows as is.
    QByteArray output(const Table &table, const QByteArray &source, const Query &query,
                      const OutputOptions &out, bool filtered, const QByteArray &tail);

    const CatalogData &catalog;
    Statement st;
    int aliasCount = 0;
    const QMap<QString, EmbedQuery> *embedded = nullptr; // the request's per-embed filters
    QSet<QString> embedPaths;                            // the embeds the select list made
};

QByteArray quoteIdent(const QString &name);
const Column &requireColumn(const Table &table, const QString &name); // 42703 when unknown

} // namespace veloria::server::rest
