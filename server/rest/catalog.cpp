/*
 * Reads the public schema's tables, columns, unique keys, foreign keys and callable functions from
 * the PostgreSQL system catalogs into one immutable CatalogData, and keeps the latest snapshot
 * shared behind a mutex. load runs four queries on a given Database, starting with columns,
 * because the key and function steps look up the tables that the column step created. current
 * hands out the snapshot until the schema generation moves, refresh reloads unconditionally, and
 * refreshIfStale reloads at most about once a second. Callers hold a shared_ptr, so a snapshot
 * that has been replaced stays valid for as long as they keep it.
 */
#include "catalog.h"

#include "core/database.h"
#include "core/schema_generation.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <mutex>

namespace veloria::server::rest {

// A linear search that returns the first column with exactly this name, or nullptr if there is
// none.
const Column *Table::column(const QString &name) const
{
    for (const Column &c : columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

// Compares as sets, so order and duplicates do not matter: {b, a, a} matches a key (a, b).
bool Table::isUniqueKey(const QStringList &cols) const
{
    const auto wanted = QSet<QString>(cols.begin(), cols.end());
    for (const QStringList &key : uniqueKeys)
        if (QSet<QString>(key.begin(), key.end()) == wanted)
            return true;
    return false;
}

const Table *CatalogData::table(const QString &name) const
{
    auto it = tables.constFind(name);
    // The pointer refers into this CatalogData and is valid only while the CatalogData lives.
    return it == tables.constEnd() ? nullptr : &it.value();
}

namespace {

// Guards snapshot, loadedAt and loadedGeneration together. It is held only to read or swap them,
// never during a load.
std::mutex mutex;
std::shared_ptr<const CatalogData> snapshot;
qint64 loadedAt = 0;
std::uint64_t loadedGeneration = 0; // the schema generation the snapshot was read at

// Reads a JSON array of strings. Non-string elements become empty strings, and text that is not a
// JSON array, such as an empty NULL result, gives an empty list.
QStringList jsonNames(const QByteArray &json)
{
    QStringList out;
    for (const QJsonValue &v : QJsonDocument::fromJson(json).array())
        out << v.toString();
    return out;
}

} // namespace

std::shared_ptr<const CatalogData> Catalog::load(Database &db)
{
    auto data = std::make_shared<CatalogData>();
    const DbResult cols = db.exec(R"(
        SELECT c.relname, a.attname, format_type(a.atttypid, NULL)
          FROM pg_attribute a
          JOIN pg_class c ON c.oid = a.attrelid
          JOIN pg_namespace n ON n.oid = c.relnamespace
         WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p', 'v', 'm', 'f')
           AND a.attnum > 0 AND NOT a.attisdropped
         ORDER BY c.relname, a.attnum)");
    // operator[] creates each table on its first column. Rows are ordered by attnum, so the
    // columns keep their declared order.
    for (int r = 0; r < cols.rows(); ++r) {
        const QString table = QString::fromUtf8(cols.value(r, 0));
        Table &t = data->tables[table];
        t.name = table;
        t.columns.append({QString::fromUtf8(cols.value(r, 1)), QString::fromUtf8(cols.value(r, 2))});
    }

    // Unique keys from plain unique indexes (constraints create those too).
    const DbResult keys = db.exec(R"(
        SELECT c.relname, i.indisprimary,
               json_agg(a.attname ORDER BY k.ord)
          FROM pg_index i
          JOIN pg_class c ON c.oid = i.indrelid
          JOIN pg_namespace n ON n.oid = c.relnamespace
          CROSS JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, ord)
          JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum
         WHERE n.nspname = 'public' AND i.indisunique AND i.indpred IS NULL AND i.indexprs IS NULL
         GROUP BY c.relname, i.indexrelid, i.indisprimary)");
    // Indexes on tables the column query did not list are skipped. The primary key is also kept in
    // uniqueKeys.
    for (int r = 0; r < keys.rows(); ++r) {
        auto it = data->tables.find(QString::fromUtf8(keys.value(r, 0)));
        if (it == data->tables.end())
            continue;
        const QStringList names = jsonNames(keys.value(r, 2));
        it->uniqueKeys.append(names);
        // DbResult values are text, so booleans arrive as "t" or "f".
        if (keys.value(r, 1) == "t")
            it->primaryKey = names;
    }

    const DbResult fks = db.exec(R"(
        SELECT con.conname, c.relname, r.relname,
               (SELECT json_agg(a.attname ORDER BY k.ord) FROM unnest(con.conkey) WITH ORDINALITY k(n, ord)
                  JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.n),
               (SELECT json_agg(a.attname ORDER BY k.ord) FROM unnest(con.confkey) WITH ORDINALITY k(n, ord)
                  JOIN pg_attribute a ON a.attrelid = con.confrelid AND a.attnum = k.n)
          FROM pg_constraint con
          JOIN pg_class c ON c.oid = con.conrelid
          JOIN pg_namespace n ON n.oid = c.relnamespace
          JOIN pg_class r ON r.oid = con.confrelid
          JOIN pg_namespace rn ON rn.oid = r.relnamespace
         WHERE con.contype = 'f' AND n.nspname = 'public' AND rn.nspname = 'public'
         ORDER BY con.conname)");
    // Both column lists follow the key's column order, so columns[i] references refColumns[i].
    for (int r = 0; r < fks.rows(); ++r)
        data->foreignKeys.append({QString::fromUtf8(fks.value(r, 0)), QString::fromUtf8(fks.value(r, 1)),
                                  jsonNames(fks.value(r, 3)), QString::fromUtf8(fks.value(r, 2)),
                                  jsonNames(fks.value(r, 4))});

    // Only what the schema grants to the API's roles is callable; trigger functions never are.
    const DbResult fns = db.exec(R"(
        SELECT p.proname, p.proretset, p.prorettype = 'void'::regtype,
               coalesce(rt.relname, ''), p.pronargdefaults,
               coalesce(to_json(p.proargnames), '[]'),
               coalesce(to_json(p.proargmodes::text[]), '[]'),
               (SELECT json_agg(format_type(t, NULL) ORDER BY o)
                  FROM unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])) WITH ORDINALITY u(t, o))
          FROM pg_proc p
          JOIN pg_namespace n ON n.oid = p.pronamespace
          JOIN pg_type t ON t.oid = p.prorettype
          LEFT JOIN pg_class rt ON rt.oid = t.typrelid AND rt.relnamespace = n.oid
         WHERE n.nspname = 'public' AND p.prokind = 'f'
           AND p.prorettype NOT IN ('trigger'::regtype, 'event_trigger'::regtype)
           AND (has_function_privilege('anon', p.oid, 'EXECUTE')
                OR has_function_privilege('authenticated', p.oid, 'EXECUTE'))
         ORDER BY p.proname, p.oid)");
    for (int r = 0; r < fns.rows(); ++r) {
        Function fn;
        fn.name = QString::fromUtf8(fns.value(r, 0));
        fn.returnsSet = fns.value(r, 1) == "t";
        fn.returnsVoid = fns.value(r, 2) == "t";
        fn.rowTable = QString::fromUtf8(fns.value(r, 3));
        const int defaults = fns.value(r, 4).toInt();
        const QStringList names = jsonNames(fns.value(r, 5));
        const QStringList modes = jsonNames(fns.value(r, 6));
        const QStringList types = jsonNames(fns.value(r, 7));
        bool callable = true;
        // Each argument position is sorted by its mode. Modes i, b and v are inputs, and o, b and
        // t are result columns, so an inout (b) argument is both. When there are no modes, every
        // position counts as an input.
        for (qsizetype i = 0; i < types.size(); ++i) {
            const QString mode = i < modes.size() ? modes[i] : QStringLiteral("i");
            const QString name = names.value(i);
            if (mode == QLatin1String("i") || mode == QLatin1String("b") || mode == QLatin1String("v")) {
                // A single unnamed input or a variadic input makes the whole function uncallable.
                // It is still parsed but is never inserted.
                callable = callable && !name.isEmpty() && mode != QLatin1String("v");
                fn.arguments.append({name, types[i], false});
            }
            if (mode == QLatin1String("o") || mode == QLatin1String("b") || mode == QLatin1String("t"))
                fn.resultColumns.append({name, types[i]});
        }
        // pronargdefaults counts the trailing inputs that have defaults. With 3 inputs and 2
        // defaults, indexes 1 and 2 get hasDefault. The i >= 0 check covers a count larger than
        // the input list.
        for (qsizetype i = fn.arguments.size() - defaults; i < fn.arguments.size(); ++i)
            if (i >= 0)
                fn.arguments[i].hasDefault = true;
        // A function returning a catalogued table's row type takes that table's columns. Otherwise
        // rowTable is cleared and its OUT columns, if any, remain.
        if (!fn.rowTable.isEmpty()) {
            if (const Table *t = data->table(fn.rowTable))
                fn.resultColumns = t->columns;
            else
                fn.rowTable.clear();
        }
        // A single OUT column is a plain value, as PostgreSQL itself returns it.
        if (fn.rowTable.isEmpty() && fn.resultColumns.size() == 1)
            fn.resultColumns.clear();
        if (callable)
            data->functions.insert(fn.name, fn);
    }
    return data;
}

std::shared_ptr<const CatalogData> Catalog::current()
{
    {
        std::lock_guard lock(mutex);
        // The snapshot is reused only while it was read at the current schema generation.
        // Otherwise the lock is released and refresh reloads.
        if (snapshot && loadedGeneration == schema_generation::current())
            return snapshot;
    }
    return refresh();
}

std::shared_ptr<const CatalogData> Catalog::refresh()
{
    // Read before loading: a change announced during the load makes the next request load again.
    const std::uint64_t generation = schema_generation::current();
    // The load runs without the lock, so concurrent callers may each load, and the last one to
    // finish installs its snapshot.
    auto fresh = load(Database::forThisThread());
    std::lock_guard lock(mutex);
    snapshot = fresh;
    loadedAt = QDateTime::currentMSecsSinceEpoch();
    loadedGeneration = generation;
    return snapshot;
}

std::shared_ptr<const CatalogData> Catalog::refreshIfStale()
{
    {
        std::lock_guard lock(mutex);
        // Age counts from the last load of any kind, so a snapshot that current() has just
        // reloaded also counts as fresh here.
        if (snapshot && QDateTime::currentMSecsSinceEpoch() - loadedAt < 1000)
            return snapshot;
    }
    return refresh();
}

} // namespace veloria::server::rest
