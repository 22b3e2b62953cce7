#include "subscription.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace veloria::server::realtime {

namespace {

// The text a column value compares as: what PostgreSQL would print for it.
QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::trunc(d) == d && std::fabs(d) < 9.007199254740992e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

bool sameValue(const QJsonValue &rowValue, const QString &filterValue)
{
    if (rowValue.isNull() || rowValue.isUndefined())
        return false;
    if (rowValue.isDouble()) {
        bool ok = false;
        const double wanted = filterValue.toDouble(&ok);
        return ok && wanted == rowValue.toDouble();
    }
    if (rowValue.isBool()) {
        const QString v = filterValue.toLower();
        const bool wanted = v == QLatin1String("true") || v == QLatin1String("t");
        const bool valid = wanted || v == QLatin1String("false") || v == QLatin1String("f");
        return valid && wanted == rowValue.toBool();
    }
    return valueText(rowValue) == filterValue;
}

} // namespace

bool Subscription::matchesRow(const QJsonObject &row) const
{
    return !filter || sameValue(row.value(filter->column), filter->value);
}

std::variant<ChangeFilter, QString> parseFilter(const QString &text)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return QStringLiteral("invalid filter \"%1\": expected column=eq.value").arg(text);
    const QString column = text.left(eq).trimmed();
    const QString rest = text.mid(eq + 1);
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    const QString op = dot < 0 ? rest : rest.left(dot);
    if (op != QLatin1String("eq"))
        return QStringLiteral("invalid filter \"%1\": only the eq operator is supported").arg(text);
    if (dot < 0)
        return QStringLiteral("invalid filter \"%1\": expected column=eq.value").arg(text);
    QString value = rest.mid(dot + 1);
    // A double-quoted value may carry reserved characters.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2).replace(QLatin1String("\\\""), QLatin1String("\""));
    return ChangeFilter{column, value};
}

std::variant<Subscription, QString> parseSubscription(const QJsonObject &binding)
{
    Subscription s;
    s.echo = binding;
    const QJsonValue event = binding.value("event");
    if (!event.isString())
        return QStringLiteral("postgres_changes: event must be one of INSERT, UPDATE, DELETE, *");
    s.event = event.toString().toUpper();
    if (s.event != QLatin1String("INSERT") && s.event != QLatin1String("UPDATE") &&
        s.event != QLatin1String("DELETE") && s.event != QLatin1String("*"))
        return QStringLiteral("postgres_changes: event must be one of INSERT, UPDATE, DELETE, *");

    const QJsonValue schema = binding.value("schema");
    if (!schema.isString() || schema.toString().isEmpty())
        return QStringLiteral("postgres_changes: schema must be a non-empty string");
    s.schema = schema.toString();

    const QJsonValue table = binding.value("table");
    if (!table.isUndefined() && !table.isNull() && !table.isString())
        return QStringLiteral("postgres_changes: table must be a string");
    s.table = table.toString();
    if (s.table == QLatin1String("*"))
        s.table.clear();

    const QJsonValue filter = binding.value("filter");
    if (!filter.isUndefined() && !filter.isNull()) {
        if (!filter.isString())
            return QStringLiteral("postgres_changes: filter must be a string");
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
