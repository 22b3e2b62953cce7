/*
 * Parses a postgres_changes binding from a channel join payload into a Subscription, and decides
 * whether a changed row passes its filter. parseSubscription validates the event, schema, table
 * and optional filter string, and hands the filter to parseFilter. parseFilter splits
 * `column=op.value` and, for `in`, reads a parenthesized list through listItems. At match time
 * ChangeFilter::matches compares the row's JSON value with each filter text through compareValue,
 * which chooses how to compare from the row value's JSON kind rather than from the filter text.
 * Errors come back as text in the variant's second alternative.
 */
#include "subscription.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>

namespace veloria::server::realtime {

namespace {

// The text a column value compares as: what PostgreSQL would print for it.
QString valueText(const QJsonValue &value)
{
    // Null and undefined values fall to the default branch and yield an empty string.
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers below the bound print as integers, so 1000000.0 gives "1000000" rather
        // than the exponent form. Any other double prints with 17 significant digits, so 0.1 gives
        // "0.10000000000000001".
        if (std::trunc(d) == d && std::fabs(d) < 9.007199254740992e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
        // Arrays and objects become their compact JSON text, with no spaces, so [1, 2] gives
        // "[1,2]".
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

// Strips one pair of surrounding double quotes and turns each \" inside back into a quote. A value
// shorter than two characters, or one not both starting and ending with a quote, comes back
// unchanged. Other backslash escapes are left as they are.
QString unquoted(const QString &value)
{
    // A double-quoted value may carry reserved characters.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2).replace(QLatin1String("\\\""), QLatin1String("\""));
    return value;
}

// "(a, b, "c,d")" → its items, split at commas outside double quotes; nothing when it is not a list.
std::optional<QStringList> listItems(const QString &text)
{
    // A string shorter than two characters, or one not wrapped in parentheses, is not a list.
    if (text.size() < 2 || !text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return std::nullopt;
    QStringList items;
    QString current;
    bool quoted = false;
    // Walks only the characters between the outer parentheses. `quoted` tracks whether a double
    // quote is open, so a comma inside quotes stays part of its item.
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        const QChar c = text[i];
        // Inside quotes, a backslash and the character after it are copied together, so an escaped
        // quote does not close the quoted run.
        if (c == QLatin1Char('\\') && quoted && i + 1 < text.size() - 1) {
            current += c;
            current += text[++i];
            continue;
        }
        // The quote characters stay in `current`, so unquoted can recognise and strip them once
        // the item is complete.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            items.append(unquoted(current.trimmed()));
            current.clear();
        } else {
            current += c;
        }
    }
    if (quoted)
        return std::nullopt;
    items.append(unquoted(current.trimmed()));
    // Any empty item rejects the whole list. "(a,,b)", "(a,)" and "()" all give nullopt, because
    // "()" yields a single empty item. A quoted "" is rejected the same way.
    if (items.contains(QString()))
        return std::nullopt;
    return items;
}

// Accepts true/t and false/f in any letter case. Anything else, such as "1" or "yes", is not a
// boolean.
std::optional<bool> boolValue(const QString &text)
{
    const QString v = text.toLower();
    if (v == QLatin1String("true") || v == QLatin1String("t"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("f"))
        return false;
    return std::nullopt;
}

// Uses only operator< and returns -1 or 1. It returns 0 when neither side is less than the other.
template <typename T> int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// How a column value orders against a filter value, compared as the value's kind: numbers as numbers,
// booleans false before true, date-times as instants, other text by code point. Nothing when they cannot
// be compared (null, or a filter value that is not of the column's kind).
std::optional<int> compareValue(const QJsonValue &rowValue, const QString &filterValue)
{
    switch (rowValue.type()) {
    case QJsonValue::Double: {
        bool ok = false;
        const double wanted = filterValue.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return threeWay(rowValue.toDouble(), wanted);
    }
    case QJsonValue::Bool: {
        const auto wanted = boolValue(filterValue);
        if (!wanted)
            return std::nullopt;
        return threeWay(rowValue.toBool(), *wanted);
    }
    // Both sides are tried as ISO date-times with milliseconds. They compare as epoch milliseconds
    // only when both parse; otherwise they compare as plain text.
    case QJsonValue::String: {
        const QString text = rowValue.toString();
        const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
        const QDateTime wanted = QDateTime::fromString(filterValue, Qt::ISODateWithMs);
        if (at.isValid() && wanted.isValid())
            return threeWay(at.toMSecsSinceEpoch(), wanted.toMSecsSinceEpoch());
        return threeWay(text, filterValue);
    }
    case QJsonValue::Array:
    case QJsonValue::Object:
        return threeWay(valueText(rowValue), filterValue);
    default:
        return std::nullopt;
    }
}

struct OperatorName
{
    const char *name;
    ChangeFilter::Op op;
};
constexpr OperatorName operatorNames[] = {{"eq", ChangeFilter::Op::Eq}, {"neq", ChangeFilter::Op::Neq},
                                          {"lt", ChangeFilter::Op::Lt}, {"lte", ChangeFilter::Op::Lte},
                                          {"gt", ChangeFilter::Op::Gt}, {"gte", ChangeFilter::Op::Gte},
                                          {"in", ChangeFilter::Op::In}};

constexpr int maxInValues = 100;

} // namespace

bool ChangeFilter::matches(const QJsonValue &value) const
{
    // For `in`, a value passes if it compares equal to any listed text, so a null value never
    // passes.
    if (op == Op::In)
        return std::any_of(values.begin(), values.end(),
                           [&](const QString &wanted) { return compareValue(value, wanted) == 0; });
    const auto order = compareValue(value, values.value(0));
    // An incomparable pair fails every operator, `neq` included, so a null column is neither equal
    // nor unequal to anything.
    if (!order)
        return false;
    switch (op) {
    case Op::Eq:
        return *order == 0;
    case Op::Neq:
        return *order != 0;
    case Op::Lt:
        return *order < 0;
    case Op::Lte:
        return *order <= 0;
    case Op::Gt:
        return *order > 0;
    case Op::Gte:
        return *order >= 0;
    case Op::In:
        break;
    }
    return false;
}

bool Subscription::matchesRow(const QJsonObject &row) const
{
    // With no filter every row passes. A column missing from the row yields an undefined value,
    // which compareValue rejects.
    return !filter || filter->matches(row.value(filter->column));
}

bool Subscription::matchesDeleted(const QJsonObject &oldKey) const
{
    // When the key object lacks the filter column, the deleted row cannot be ruled out, so it
    // passes.
    return !filter || !oldKey.contains(filter->column) || filter->matches(oldKey.value(filter->column));
}

std::variant<ChangeFilter, QString> parseFilter(const QString &text)
{
    const auto malformed = [&] {
        return QStringLiteral("invalid filter \"%1\": expected column=operator.value").arg(text);
    };
    // The first '=' separates the column from the operation, so "id=eq.5" gives column "id",
    // operator "eq" and value "5". An '=' at position 0, or none at all, is malformed.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return malformed();
    ChangeFilter filter;
    filter.column = text.left(eq).trimmed();
    const QString rest = text.mid(eq + 1);
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    // The operator is checked before the missing dot. So "id=foo" reports an unknown operator,
    // while "id=eq" reports a malformed expression.
    const QString name = dot < 0 ? rest : rest.left(dot);
    const auto known = std::find_if(std::begin(operatorNames), std::end(operatorNames),
                                    [&](const OperatorName &o) { return name == QLatin1String(o.name); });
    if (known == std::end(operatorNames))
        return QStringLiteral("invalid filter \"%1\": the operator must be one of eq, neq, lt, lte, gt, "
                              "gte, in")
            .arg(text);
    if (dot < 0)
        return malformed();
    filter.op = known->op;
    // Everything after the first dot is the value, dots included: "v=eq.1.5" gives "1.5".
    const QString value = rest.mid(dot + 1);
    if (filter.op != ChangeFilter::Op::In) {
        filter.values = {unquoted(value)};
        return filter;
    }
    const auto items = listItems(value);
    if (!items)
        return QStringLiteral("invalid filter \"%1\": expected column=in.(value,...)").arg(text);
    if (items->size() > maxInValues)
        return QStringLiteral("invalid filter \"%1\": at most %2 values in a list")
            .arg(text)
            .arg(maxInValues);
    filter.values = *items;
    return filter;
}

std::variant<Subscription, QString> parseSubscription(const QJsonObject &binding)
{
    Subscription s;
    // Stored before validation, so the join reply returns the binding exactly as it was sent.
    s.echo = binding;
    const QJsonValue event = binding.value("event");
    if (!event.isString())
        return QStringLiteral("postgres_changes: event must be one of INSERT, UPDATE, DELETE, *");
    // Event names are case-insensitive: "insert" is stored as "INSERT".
    s.event = event.toString().toUpper();
    if (s.event != QLatin1String("INSERT") && s.event != QLatin1String("UPDATE") &&
        s.event != QLatin1String("DELETE") && s.event != QLatin1String("*"))
        return QStringLiteral("postgres_changes: event must be one of INSERT, UPDATE, DELETE, *");

    const QJsonValue schema = binding.value("schema");
    if (!schema.isString() || schema.toString().isEmpty())
        return QStringLiteral("postgres_changes: schema must be a non-empty string");
    s.schema = schema.toString();

    const QJsonValue table = binding.value("table");
    // An absent or null table becomes an empty string through toString, meaning every table. "*"
    // is normalised to that same empty value.
    if (!table.isUndefined() && !table.isNull() && !table.isString())
        return QStringLiteral("postgres_changes: table must be a string");
    s.table = table.toString();
    if (s.table == QLatin1String("*"))
        s.table.clear();

    const QJsonValue filter = binding.value("filter");
    if (!filter.isUndefined() && !filter.isNull()) {
        if (!filter.isString())
            return QStringLiteral("postgres_changes: filter must be a string");
        // An empty filter string means no filter. A non-empty one needs a named table.
        if (!filter.toString().isEmpty()) {
            if (s.table.isEmpty())
                return QStringLiteral("postgres_changes: a filter needs a table");
            auto parsed = parseFilter(filter.toString());
            if (auto *error = std::get_if<QString>(&parsed))
                return *error;
            s.filter = std::get<ChangeFilter>(parsed);
        }
    }
    return s;
}

} // namespace veloria::server::realtime
