/*
 * Builds the SQL text and the parameter list for reads, inserts and upserts, updates, deletes and
 * function calls, shaped so that the first row holds the JSON text, a row count and, when asked, a
 * total. A SqlBuilder keeps state while it builds: bind appends to st.params and numbers the
 * placeholders, newAlias hands out t0, t1 and so on, embedPaths records each embed the select list
 * made, and embedded points at the request's per-embed filters while output runs. output calls
 * projection, which recurses through embed for nested resources, and wraps the result in json_agg.
 * Writes build their DML first, and finish feeds its RETURNING rows to output under the name _src.
 * Parameters and aliases keep accumulating on one builder, so a second statement built on it would
 * carry the first one's parameters.
 */
#include "sql_builder.h"

#include "api_error.h"

#include <QJsonDocument>
#include <QSet>

namespace veloria::server::rest {

// Doubles each embedded double quote and wraps the whole name in quotes, so a name such as a"b
// becomes "a""b" and the database reads it as one identifier.
QByteArray quoteIdent(const QString &name)
{
    QByteArray out = name.toUtf8();
    out.replace('"', "\"\"");
    return '"' + out + '"';
}

namespace {

QByteArray tableRef(const Table &t)
{
    // The public schema is always spelled out, so the table a statement names does not depend on
    // the session's search path.
    return "public." + quoteIdent(t.name);
}

ApiError unknownWriteColumn(const Table &t, const QString &name)
{
    // Thrown by writtenColumns for a columns entry or a body key that the table does not have.
    return ApiError(
        400, QStringLiteral("PGRST204"),
        QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(name, t.name));
}

// One candidate join between the embedding table and the embedded one. forward means the embedding
// table holds the key, which is many-to-one and so always to-one. Otherwise the embedded table
// holds it, and toOne is true only when the key's columns are a unique key there.
struct Relationship
{
    const ForeignKey *fk = nullptr;
    const Table *target = nullptr;
    bool forward = true; // the parent holds the foreign key
    bool toOne = true;
};

QString describe(const Relationship &r)
{
    // Text used in the details of the ambiguity error, naming the kind of relationship, the table
    // that holds the key, and the key's name.
    return QStringLiteral("%1 (%2) via %3")
        .arg(r.forward ? QStringLiteral("many-to-one")
             : r.toOne ? QStringLiteral("one-to-one")
                       : QStringLiteral("one-to-many"),
             r.fk->table, r.fk->name);
}

// Looks at every foreign key that passes the optional hint and links `from` with the table named
// by the item, in either direction, and requires exactly one match. A table that references itself
// matches one key both ways, so that key counts as two relationships.
Relationship resolve(const CatalogData &catalog, const Table &from, const SelectItem &item)
{
    const Table *target = catalog.table(item.name);
    QList<Relationship> found;
    if (target) {
        for (const ForeignKey &fk : catalog.foreignKeys) {
            // An empty hint accepts every key. Otherwise the hint must equal the key's name or its
            // only column, so hint author_id accepts a key named author_id or a single-column key
            // on author_id.
            const bool hinted = item.hint.isEmpty() || fk.name == item.hint ||
                                (fk.columns.size() == 1 && fk.columns[0] == item.hint);
            if (!hinted)
                continue;
            if (fk.table == from.name && fk.refTable == target->name)
                found.append({&fk, target, true, true});
            if (fk.refTable == from.name && fk.table == target->name)
                found.append({&fk, target, false, target->isUniqueKey(fk.columns)});
        }
    }
    // An unknown table name and a table with no linking key both end here, in the same error.
    if (found.isEmpty()) {
        const QString using_ =
            item.hint.isEmpty() ? QString() : QStringLiteral(" using the hint '%1'").arg(item.hint);
        throw ApiError(
            400, QStringLiteral("PGRST200"),
            QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache")
                .arg(from.name, item.name),
            QStringLiteral("Searched for a foreign key relationship between '%1' and '%2'%3 in the "
                           "schema 'public', but no matches were found.")
                .arg(from.name, item.name, using_));
    }
    // Several candidates are answered with HTTP 300. Each candidate is listed as name!key, so the
    // caller can repeat the request with that hint.
    if (found.size() > 1) {
        QStringList options, hints;
        for (const Relationship &r : found) {
            options << describe(r);
            hints << QStringLiteral("'%1!%2'").arg(item.name, r.fk->name);
        }
        throw ApiError(
            300, QStringLiteral("PGRST201"),
            QStringLiteral("Could not embed because more than one relationship was found for '%1' and '%2'")
                .arg(from.name, item.name),
            options.join(QStringLiteral("; ")),
            QStringLiteral("Try changing '%1' to one of the following: %2. Find the desired relationship "
                           "in the 'details' key.")
                .arg(item.name, hints.join(QStringLiteral(", "))));
    }
    return found.first();
}

} // namespace

// Identifiers from the request reach the SQL only through this lookup, and only under the
// catalog's own spelling of the column.
const Column &requireColumn(const Table &table, const QString &name)
{
    if (const Column *c = table.column(name))
        return *c;
    throw ApiError(400, QStringLiteral("42703"),
                   QStringLiteral("column %1.%2 does not exist").arg(table.name, name));
}

// Returns the 1-based placeholder of the value just appended, and nullopt is bound as SQL NULL.
// For example, the third call yields $3, so the numbers follow the order of the calls, not the
// order of the text.
QByteArray SqlBuilder::bind(const std::optional<QByteArray> &value)
{
    // Parameters travel as C strings: a NUL would silently cut the value short.
    if (value && value->contains('\0'))
        throw ApiError(400, QStringLiteral("22021"),
                       QStringLiteral("invalid byte sequence for encoding \"UTF8\": 0x00"));
    st.params.append(value);
    return '$' + QByteArray::number(st.params.size());
}

QByteArray SqlBuilder::newAlias()
{
    // Each call returns a fresh name within this builder, so nested embeds and subqueries never
    // shadow an outer alias.
    return "t" + QByteArray::number(aliasCount++);
}

namespace {

// "count" where the table has no column of that name, or "count()": the number of rows.
bool isCount(const Table &table, const SelectItem &item)
{
    if (item.name != QLatin1String("count"))
        return false;
    // A field named count counts rows only when it has no cast and the table has no column called
    // count. As an embed, count() is an empty embed with no hint and no !inner.
    if (item.kind == SelectItem::Field)
        return item.cast.isEmpty() && !table.column(item.name);
    return item.kind == SelectItem::Embed && item.children.isEmpty() && item.hint.isEmpty() && !item.inner;
}

} // namespace

// Emits one `expr AS "key"` per item. Once count(*) appears, every plain field, casts included, is
// collected for GROUP BY. For example, the items status and count give t0."status" AS "status",
// count(*) AS "count" with GROUP BY t0."status". A * or an embed cannot be grouped that way, so
// combining either with count is refused.
QByteArray SqlBuilder::projection(const Table &table, const QByteArray &alias, const QList<SelectItem> &items,
                                  const QString &path, QByteArray *innerFilter, QByteArray *groupBy)
{
    QList<QByteArray> parts, grouped;
    bool counted = false, ungroupable = false;
    for (const SelectItem &item : items) {
        if (isCount(table, item)) {
            parts << "count(*) AS " + quoteIdent(item.key());
            counted = true;
        } else if (item.kind == SelectItem::Star) {
            parts << alias + ".*";
            ungroupable = true;
        } else if (item.kind == SelectItem::Field) {
            const Column &col = requireColumn(table, item.name);
            QByteArray expr = alias + '.' + quoteIdent(col.name);
            if (!item.cast.isEmpty())
                expr += "::" + item.cast.toLatin1(); // a plain lower-case word, checked by the parser
            parts << expr + " AS " + quoteIdent(item.key());
            grouped << expr;
        } else {
            parts << embed(table, alias, item, path, innerFilter) + " AS " + quoteIdent(item.key());
            ungroupable = true;
        }
    }
    // Without count, groupBy stays empty. With count and no plain field there is no GROUP BY, and
    // the result is a single row.
    if (counted) {
        if (ungroupable)
            throw ApiError(400, QStringLiteral("PGRST100"),
                           QStringLiteral("\"failed to parse select parameter\""),
                           QStringLiteral("count can be selected with plain columns only, not with * or "
                                          "embedded resources"));
        if (!grouped.isEmpty())
            *groupBy = " GROUP BY " + grouped.join(", ");
    }
    return parts.join(", ");
}

// One embedded resource as a JSON value: an object (or null) for a to-one relationship, an array for a
// to-many one, with the embed's own filters, order and window.
QByteArray SqlBuilder::embed(const Table &table, const QByteArray &alias, const SelectItem &item,
                             const QString &path, QByteArray *innerFilter)
{
    const Relationship rel = resolve(catalog, table, item);
    // Output keys are joined with dots; for example, posts then comments gives posts.comments.
    // Per-embed filters are looked up under that path, and output later rejects any filter whose
    // path was never inserted here.
    const QString childPath = path.isEmpty() ? item.key() : path + u'.' + item.key();
    embedPaths.insert(childPath);
    const QByteArray child = newAlias();
    QList<QByteArray> where;
    // A forward join matches child.refColumn to parent.ownColumn, because the child is the
    // referenced table. A reverse join matches child.ownColumn to parent.refColumn. A composite
    // key adds one equality per column pair, read by the same index from columns and refColumns.
    for (qsizetype i = 0; i < rel.fk->columns.size(); ++i) {
        const QString &own = rel.fk->columns[i], &ref = rel.fk->refColumns[i];
        where << (rel.forward ? child + '.' + quoteIdent(ref) + " = " + alias + '.' + quoteIdent(own)
                              : child + '.' + quoteIdent(own) + " = " + alias + '.' + quoteIdent(ref));
    }
    QByteArray childInner, childGroup;
    // Recursion: the child's own embeds take their aliases and parameters now, inside this
    // subquery. Their !inner tests go into this child's WHERE, not the parent's.
    const QByteArray inner =
        projection(*rel.target, child, item.children, childPath, &childInner, &childGroup);
    if (!childInner.isEmpty())
        where << childInner;
    QByteArray tail;
    // A to-one embed keeps its order but drops limit and offset, since it takes only the first row
    // anyway.
    if (embedded) {
        if (auto it = embedded->constFind(childPath); it != embedded->constEnd()) {
            if (!it->where.children.isEmpty())
                where << condition(*rel.target, child, it->where);
            tail = orderClause(*rel.target, child, it->order) +
                   (rel.toOne ? QByteArray() : limitClause(it->limit, it->offset));
        }
    }
    const QByteArray from = " FROM " + tableRef(*rel.target) + " AS " + child + " WHERE " +
                            where.join(" AND ") + childGroup + tail;
    // A to-one embed yields the first row as an object, or NULL when no row matches. A to-many
    // embed aggregates into an array, and coalesce turns the NULL that json_agg gives for no rows
    // into [].
    const QByteArray expr =
        rel.toOne ? "(SELECT row_to_json(_e) FROM (SELECT " + inner + from + " LIMIT 1) _e)"
                  : "(SELECT coalesce(json_agg(_e), '[]') FROM (SELECT " + inner + from + ") _e)";
    // With !inner the embed also filters its parent: the whole subquery is repeated as a test that
    // needs a non-null object or a non-empty array.
    if (item.inner && innerFilter) {
        const QByteArray test = rel.toOne ? expr + " IS NOT NULL" : "json_array_length(" + expr + ") > 0";
        *innerFilter += (innerFilter->isEmpty() ? "" : " AND ") + test;
    }
    return expr;
}

// A leaf compares the column with a bound value cast to the column's declared type, so the
// database parses the text as that type; like, ilike, match and imatch compare as text instead.
// And and Or nodes recurse, an empty group is true, and negated wraps the result in NOT (...).
QByteArray SqlBuilder::condition(const Table &table, const QByteArray &alias, const Condition &cond)
{
    QByteArray sql;
    if (cond.kind == Condition::Leaf) {
        const Column &col = requireColumn(table, cond.column);
        const QByteArray lhs = alias + '.' + quoteIdent(col.name);
        const QByteArray type = col.type.toUtf8();
        static const QHash<QString, QByteArray> comparisons = {{"eq", "="},   {"neq", "<>"}, {"lt", "<"},
                                                               {"lte", "<="}, {"gt", ">"},   {"gte", ">="},
                                                               {"cs", "@>"},  {"cd", "<@"},  {"ov", "&&"}};
        if (comparisons.contains(cond.op)) {
            sql = lhs + ' ' + comparisons[cond.op] + ' ' + bind(cond.value.toUtf8()) + "::" + type;
        } else if (cond.op == QLatin1String("like") || cond.op == QLatin1String("ilike")) {
            QString pattern = cond.value;
            // * serves as the wildcard, so the pattern Jo* is bound as Jo%.
            pattern.replace(u'*', u'%');
            sql = lhs + "::text " + cond.op.toUpper().toLatin1() + ' ' + bind(pattern.toUtf8()) + "::text";
        } else if (cond.op == QLatin1String("match") || cond.op == QLatin1String("imatch")) {
            sql = lhs + "::text " + (cond.op == QLatin1String("match") ? "~ " : "~* ") +
                  bind(cond.value.toUtf8()) + "::text";
        } else if (cond.op == QLatin1String("is")) {
            sql = lhs + " IS " + cond.value.toUpper().toLatin1(); // one of four words, checked by the parser
        } else {                                                  // in
            QList<QByteArray> items;
            for (const QString &v : cond.values)
                items << bind(v.toUtf8()) + "::" + type;
            // An empty list cannot be written as IN (), so it becomes false and matches no row;
            // negated, it matches every row.
            sql = items.isEmpty() ? QByteArray("false") : lhs + " IN (" + items.join(", ") + ')';
        }
    } else {
        QList<QByteArray> parts;
        for (const Condition &child : cond.children)
            parts << condition(table, alias, child);
        if (parts.isEmpty())
            sql = "true";
        else
            sql = '(' + parts.join(cond.kind == Condition::And ? " AND " : " OR ") + ')';
    }
    return cond.negated ? "NOT (" + sql + ')' : sql;
}

QByteArray SqlBuilder::whereClause(const Table &table, const QByteArray &alias, const Query &query)
{
    return condition(table, alias, query.where);
}

QByteArray SqlBuilder::orderClause(const Table &table, const QByteArray &alias, const QList<OrderTerm> &order)
{
    QList<QByteArray> terms;
    for (const OrderTerm &term : order) {
        const Column &col = requireColumn(table, term.column);
        // ASC is written out. A NULLS clause appears only when the term asks for one, otherwise
        // the database's default placement applies.
        QByteArray t = alias + '.' + quoteIdent(col.name) + (term.descending ? " DESC" : " ASC");
        if (term.nulls == OrderTerm::First)
            t += " NULLS FIRST";
        else if (term.nulls == OrderTerm::Last)
            t += " NULLS LAST";
        terms << t;
    }
    return terms.isEmpty() ? QByteArray() : " ORDER BY " + terms.join(", ");
}

QByteArray SqlBuilder::limitClause(std::optional<qint64> limit, qint64 offset)
{
    QByteArray tail;
    // No limit adds nothing, and an offset of 0 or below adds nothing. For example, limit 10 with
    // offset 20 gives " LIMIT 10 OFFSET 20".
    if (limit)
        tail += " LIMIT " + QByteArray::number(*limit);
    if (offset > 0)
        tail += " OFFSET " + QByteArray::number(offset);
    return tail;
}

// An update or delete with no limit and no offset filters directly. With a window, the target rows
// are picked by ctid, the physical row id, in a subquery under its own alias that applies the
// filter, the order and the window; for example, limit 1 with an order touches only the first
// matching row in that order.
QByteArray SqlBuilder::writeFilter(const Table &table, const QByteArray &alias, const Query &query)
{
    if (!query.limit && query.offset == 0)
        return whereClause(table, alias, query);
    // A limited write touches only the rows of the ordered window, never every match.
    const QByteArray inner = newAlias();
    return alias + ".ctid = ANY(ARRAY(SELECT " + inner + ".ctid FROM " + tableRef(table) + " AS " + inner +
           " WHERE " + whereClause(table, inner, query) + orderClause(table, inner, query.order) +
           limitClause(query.limit, query.offset) + "))";
}

// Wraps a row source (a table, a function call or the _src CTE) so that the statement always
// returns a single row. embedded must be set before projection runs, because embed reads it.
// Afterwards any per-embed filter whose path no embed created is rejected.
QByteArray SqlBuilder::output(const Table &table, const QByteArray &source, const Query &query,
                              const OutputOptions &out, bool filtered, const QByteArray &tail)
{
    const QByteArray alias = newAlias();
    QByteArray innerFilter, groupBy;
    // With no select parameter, the row is the whole table row.
    const QList<SelectItem> items = query.hasSelect ? query.select : QList<SelectItem>{SelectItem::star()};
    embedded = &query.embedded;
    const QByteArray proj = projection(table, alias, items, QString(), &innerFilter, &groupBy);
    for (auto it = query.embedded.constBegin(); it != query.embedded.constEnd(); ++it)
        if (!embedPaths.contains(it.key()))
            throw ApiError(400, QStringLiteral("PGRST108"),
                           QStringLiteral("'%1' is not an embedded resource in this request").arg(it.key()),
                           {},
                           QStringLiteral("Verify that '%1' is included in the 'select' query parameter.")
                               .arg(it.key()));
    // The filter is applied only when filtered is set; write output reads the RETURNING rows as
    // they are.
    QByteArray where = filtered ? whereClause(table, alias, query) : QByteArray();
    if (!innerFilter.isEmpty())
        where += (where.isEmpty() ? "" : " AND ") + innerFilter;
    const QByteArray from = " FROM " + source + " AS " + alias + (where.isEmpty() ? "" : " WHERE " + where);
    QByteArray row = out.stripNulls ? "json_strip_nulls(row_to_json(_r))" : "row_to_json(_r)";
    if (out.keyValuePairs) // json_each keeps the columns' order, which a JSON object read back would not
        row = "(SELECT json_agg(json_build_array(_c.key, _c.value)) FROM json_each(" + row + ") _c)";
    // coalesce gives [] for no rows. count(*) counts the rows after the window, while the total
    // repeats FROM and WHERE without the window or grouping.
    QByteArray sql = "SELECT coalesce(json_agg(" + row + "), '[]')::text, count(*)";
    if (out.withTotal)
        sql += ", (SELECT count(*)" + from + ')';
    // A write's rows come back in the order that chose them, as a read's would.
    const QByteArray order = orderClause(table, alias, query.order);
    // Order and window sit inside the subquery, so json_agg receives rows that are already ordered
    // and cut.
    return sql + " FROM (SELECT " + proj + from + groupBy + order + tail + ") _r";
}

Statement SqlBuilder::read(const Table &table, const Query &query, const OutputOptions &out)
{
    st.sql = output(table, tableRef(table), query, out, true, limitClause(query.limit, query.offset));
    return st;
}

Statement SqlBuilder::call(const Function &fn, const QJsonObject &args, const Query &query,
                           const OutputOptions &out)
{
    // The arguments arrive as one JSON object; json_to_record turns each into its parameter's type.
    QList<QByteArray> columns, named;
    // Only arguments present in args become a json_to_record column and a named argument _a.name;
    // absent ones are left out of the call, so the function's defaults fill them.
    for (const FunctionArgument &arg : fn.arguments) {
        if (!args.contains(arg.name))
            continue;
        columns << quoteIdent(arg.name) + ' ' + arg.type.toUtf8(); // a type name from the catalog
        named << quoteIdent(arg.name) + " => _a." + quoteIdent(arg.name);
    }
    QByteArray argumentSource;
    // With no arguments there is no FROM at all, and the call stands alone.
    if (!columns.isEmpty())
        argumentSource = " FROM json_to_record(" + bind(QJsonDocument(args).toJson(QJsonDocument::Compact)) +
                         "::json) AS _a(" + columns.join(", ") + ')';
    const QByteArray callExpr = "public." + quoteIdent(fn.name) + '(' + named.join(", ") + ')';

    // The call runs inside a subquery. The statement returns the text null and a count of 1, and
    // noContent tells the caller to send no body.
    if (fn.returnsVoid) {
        st.sql = "SELECT 'null', 1 FROM (SELECT " + callExpr + argumentSource + ") _v";
        st.noContent = true;
        return st;
    }
    if (fn.resultColumns.isEmpty()) { // a plain value, or a set of them
        // A set of plain values is aggregated into an array. A single value is turned into JSON by
        // to_json with a count of 1, and singleValue marks it to be sent as that value.
        st.sql = fn.returnsSet ? "SELECT coalesce(json_agg(_f.v), '[]')::text, count(*) FROM (SELECT " +
                                     callExpr + " AS v" + argumentSource + ") _f"
                               : "SELECT to_json(" + callExpr + ")::text, 1" + argumentSource;
        st.singleValue = !fn.returnsSet;
        return st;
    }
    // Rows: the function's result stands where a table would, so select, filters, order and embeds apply.
    Table result;
    // A function that returns a catalog table's rows borrows that table, so its embeds resolve
    // against foreign keys. Otherwise a table is built from resultColumns and named after the
    // function.
    if (const Table *t = catalog.table(fn.rowTable))
        result = *t;
    else
        result.columns = fn.resultColumns;
    if (result.name.isEmpty())
        result.name = fn.name;
    // This gives either (SELECT _f.* FROM json_to_record($1::json) AS _a(...), public."f"(...) AS
    // _f) or (SELECT _f.* FROM public."f"() AS _f). A function in FROM may refer to _a, the item
    // before it.
    const QByteArray source = "(SELECT _f.*" +
                              (argumentSource.isEmpty() ? QByteArray(" FROM ") : argumentSource + ", ") +
                              callExpr + " AS _f)";
    st.sql = output(result, source, query, out, true, limitClause(query.limit, query.offset));
    st.singleValue = !fn.returnsSet;
    return st;
}

QStringList SqlBuilder::writtenColumns(const Table &table, const Query &query, const QJsonArray &rows)
{
    QStringList cols;
    // An explicit columns list wins: duplicates are dropped, the order is kept, and body keys
    // outside the list are ignored.
    if (query.columns) {
        for (const QString &name : *query.columns) {
            if (!table.column(name))
                throw unknownWriteColumn(table, name);
            if (!cols.contains(name))
                cols << name;
        }
        return cols;
    }
    // Otherwise the union of the rows' keys in first-seen order, so rows {a,b} and {b,c} give a,
    // b, c. A row that is not an object contributes no keys.
    QSet<QString> seen;
    for (const QJsonValue &row : rows) {
        for (const QString &key : row.toObject().keys()) {
            if (seen.contains(key))
                continue;
            if (!table.column(key))
                throw unknownWriteColumn(table, key);
            seen.insert(key);
            cols << key;
        }
    }
    return cols;
}

namespace {

// Writes only produce rows when the caller wants them back: RETURNING would also demand read access.
Statement finish(Statement st, const QByteArray &alias, const QByteArray &dml, const QByteArray &outputSql,
                 const OutputOptions &out)
{
    if (out.representation) {
        // The DML becomes a CTE, and RETURNING alias.* passes the written rows to output under the
        // name _src.
        st.sql = "WITH _src AS (" + dml + " RETURNING " + alias + ".*) " + outputSql;
    } else {
        st.sql = dml;
        // No result row: the caller must not read one.
        st.returnsRows = false;
    }
    return st;
}

} // namespace

// The whole body is bound as one JSON parameter either way. If every row has every written column,
// or missingDefault is off, json_populate_recordset expands it, and absent keys become NULL.
// Otherwise each row gets its own VALUES tuple, with DEFAULT for the keys it lacks.
Statement SqlBuilder::insert(const Table &table, const Query &query, const QJsonArray &rows,
                             const WriteOptions &write, const OutputOptions &out)
{
    const QStringList cols = writtenColumns(table, query, rows);
    if (rows.isEmpty()) {
        // An empty array writes nothing and answers an empty array with count 0.
        st.sql = "SELECT '[]', 0";
        return st;
    }
    QList<QByteArray> quoted;
    for (const QString &c : cols)
        quoted << quoteIdent(c);
    const QByteArray columnList = quoted.join(", ");
    // NULL cast to the table's row type tells json_populate_record(set) which columns and types to
    // read from the JSON.
    const QByteArray rowType = "NULL::" + tableRef(table);

    const QByteArray alias = newAlias();
    QByteArray dml = "INSERT INTO " + tableRef(table) + " AS " + alias;
    // A row with no keys takes every default. It can be inserted only once per request, because
    // DEFAULT VALUES covers a single row.
    if (cols.isEmpty()) {
        if (rows.size() > 1)
            throw ApiError(400, QStringLiteral("PGRST102"),
                           QStringLiteral("Several rows without columns cannot be inserted"));
        dml += " DEFAULT VALUES";
    } else {
        // For example, rows {a:1,b:2} and {a:3} with columns a and b: the second row lacks b, so
        // complete is false and the VALUES form is used.
        bool complete = true;
        for (const QJsonValue &row : rows)
            for (const QString &c : cols)
                complete = complete && row.toObject().contains(c);
        if (!write.missingDefault || complete) {
            const QByteArray p = bind(QJsonDocument(rows).toJson(QJsonDocument::Compact));
            dml += " (" + columnList + ") SELECT " + columnList + " FROM json_populate_recordset(" + rowType +
                   ", " + p + "::json)";
        } else {
            // Keys a row leaves out take the column default, so each row is its own VALUES tuple; all of
            // them read from the one bound array.
            const QByteArray p = bind(QJsonDocument(rows).toJson(QJsonDocument::Compact));
            QList<QByteArray> tuples;
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const QJsonObject obj = rows[i].toObject();
                // Row i is read with p::json -> i; for i = 1 this gives
                // (json_populate_record(NULL::public."t", $1::json -> 1))."col".
                const QByteArray record = "(json_populate_record(" + rowType + ", " + p + "::json -> " +
                                          QByteArray::number(i) + "))";
                QList<QByteArray> cells;
                for (const QString &c : cols)
                    cells << (obj.contains(c) ? record + '.' + quoteIdent(c) : QByteArray("DEFAULT"));
                tuples << '(' + cells.join(", ") + ')';
            }
            dml += " (" + columnList + ") VALUES " + tuples.join(", ");
        }
    }

    if (write.resolution != Resolution::None) {
        // The conflict target is the request's on_conflict columns, or else the primary key, and
        // each column is checked against the table.
        const QStringList target = query.onConflict.isEmpty() ? table.primaryKey : query.onConflict;
        QList<QByteArray> targetCols;
        for (const QString &c : target)
            targetCols << quoteIdent(requireColumn(table, c).name);
        // Without a key to merge on, PostgreSQL itself refuses the DO UPDATE with a clear error.
        dml += " ON CONFLICT";
        if (!targetCols.isEmpty())
            dml += " (" + targetCols.join(", ") + ')';
        // Ignoring duplicates, or a DEFAULT VALUES insert that has no column to set, leaves the
        // existing row alone. Merging overwrites each written column with the incoming value from
        // EXCLUDED.
        if (write.resolution == Resolution::IgnoreDuplicates || cols.isEmpty()) {
            dml += " DO NOTHING";
        } else {
            QList<QByteArray> sets;
            for (const QByteArray &c : quoted)
                sets << c + " = EXCLUDED." + c;
            dml += " DO UPDATE SET " + sets.join(", ");
        }
    }
    Query outQuery = query;
    outQuery.where = Condition{};
    // With filtered false and an empty tail, the returned rows get no WHERE and no window; only
    // select, order and embeds shape them.
    const QByteArray outSql = output(table, "_src", outQuery, out, false, {});
    return finish(st, alias, dml, outSql, out);
}

Statement SqlBuilder::update(const Table &table, const Query &query, const QJsonObject &values,
                             const OutputOptions &out)
{
    // The one object is checked as a single-row array. With no written column, nothing is updated
    // and an empty result is answered.
    const QStringList cols = writtenColumns(table, query, QJsonArray{values});
    if (cols.isEmpty()) {
        st.sql = "SELECT '[]', 0";
        return st;
    }
    const QByteArray alias = newAlias();
    // json_populate_record turns the bound object into one row _v of the table's type, so each SET
    // reads a typed column. Columns absent from the body are NULL in _v but are never referenced.
    const QByteArray p = bind(QJsonDocument(values).toJson(QJsonDocument::Compact));
    QList<QByteArray> sets;
    for (const QString &c : cols)
        sets << quoteIdent(c) + " = _v." + quoteIdent(c);
    const QByteArray dml = "UPDATE " + tableRef(table) + " AS " + alias + " SET " + sets.join(", ") +
                           " FROM json_populate_record(NULL::" + tableRef(table) + ", " + p +
                           "::json) AS _v WHERE " + writeFilter(table, alias, query);
    const QByteArray outSql = output(table, "_src", query, out, false, {});
    return finish(st, alias, dml, outSql, out);
}

Statement SqlBuilder::remove(const Table &table, const Query &query, const OutputOptions &out)
{
    // Like update: writeFilter picks the rows, and finish adds RETURNING only when representation
    // is asked for.
    const QByteArray alias = newAlias();
    const QByteArray dml =
        "DELETE FROM " + tableRef(table) + " AS " + alias + " WHERE " + writeFilter(table, alias, query);
    const QByteArray outSql = output(table, "_src", query, out, false, {});
    return finish(st, alias, dml, outSql, out);
}

} // namespace veloria::server::rest
