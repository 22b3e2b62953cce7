#pragma once
// What the data API knows about the public schema: tables, columns and their types, keys and foreign keys.
// Every identifier in a request is checked against this before it reaches SQL.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace veloria::server {
class Database;
}

namespace veloria::server::rest {

struct Column
{
    QString name;
    QString type; // format_type() of the column, used to cast bound text parameters
};

struct ForeignKey
{
    QString name;
    QString table;
    QStringList columns;
    QString refTable;
    QStringList refColumns;
};

struct Table
{
    QString name;
    QList<Column> columns;
    QStringList primaryKey;
    QList<QStringList> uniqueKeys; // primary key included
    const Column *column(const QString &name) const;
    bool isUniqueKey(const QStringList &cols) const;
};

struct FunctionArgument
{
    QString name;
    QString type;
    bool hasDefault = false;
};

// A function of the public schema that anon or authenticated may execute, callable through /rpc/<name>.
struct Function
{
    QString name;
    QList<FunctionArgument> arguments; // the inputs, all named
    bool returnsSet = false;
    bool returnsVoid = false;
    // The columns of what it returns when that is a row: a table's (its name in rowTable) or its
    // RETURNS TABLE / OUT columns. Empty for a plain value.
    QString rowTable;
    QList<Column> resultColumns;
};

struct CatalogData
{
    QHash<QString, Table> tables;
    QList<ForeignKey> foreignKeys;
    QMultiHash<QString, Function> functions; // overloads share a name
    const Table *table(const QString &name) const;
};

// A shared, immutable snapshot; refresh() swaps in a new one without disturbing requests in flight.
// current() reloads once the database has announced a schema change (core/schema_generation.h).
class Catalog
{
public:
    static std::shared_ptr<const CatalogData> current();
    static std::shared_ptr<const CatalogData> refresh(); // reloads from Database::forThisThread()
    // Reloads only when the snapshot is older than a second, so unknown names cannot hammer the catalog.
    static std::shared_ptr<const CatalogData> refreshIfStale();
    static std::shared_ptr<const CatalogData> load(Database &db);
};

} // namespace veloria::server::rest
