/*
 * Converts a journal entry between a backend row and its device snapshot form. fromMap is strict
 * about id, title, content and created_at but lenient about category. toMap writes camel-case
 * createdAt rather than the row's created_at, and toJsonText emits that map with its keys in a
 * fixed order.
 */
#include "models/journal_entry.h"

#include "core/errors.h"

#include <QJsonDocument>
#include <QStringList>

namespace veloria {

JournalEntry::JournalEntry(QString id, QString title, QString content, QString category, QDateTime createdAt)
    : id_(std::move(id)), title_(std::move(title)), content_(std::move(content)), category_(std::move(category)),
      createdAt_(std::move(createdAt))
{
}

JournalEntry JournalEntry::fromMap(const QJsonObject &row)
{
    // The error names the offending key; for example, a numeric title throws "Journal row without
    // text title".
    const auto text = [&](const char *key) {
        const QJsonValue value = row.value(QLatin1String(key));
        if (!value.isString())
            throw StateError(QStringLiteral("Journal row without text ") + QLatin1String(key));
        return value.toString();
    };
    const QJsonValue category = row.value(QLatin1String("category"));
    const QJsonValue created = row.value(QLatin1String("created_at"));
    // Parsing happens before the type check: a non-string created_at becomes empty text, which
    // gives an invalid date-time, so the combined test throws in both cases.
    const QDateTime createdAt = QDateTime::fromString(created.toString(), Qt::ISODateWithMs);
    if (!created.isString() || !createdAt.isValid())
        throw StateError(QStringLiteral("Journal row without a valid created_at"));
    // A present category of another type is stringified through QVariant, so the number 3 becomes
    // "3".
    return JournalEntry(text("id"), text("title"), text("content"),
                        category.isUndefined() || category.isNull() ? QStringLiteral("Faith")
                                                                    : category.toVariant().toString(),
                        createdAt);
}

QJsonObject JournalEntry::toMap() const
{
    return {{QStringLiteral("id"), id_},
            {QStringLiteral("title"), title_},
            {QStringLiteral("content"), content_},
            {QStringLiteral("category"), category_},
            // An offset of zero is written as UTC, ending in Z.
            {QStringLiteral("createdAt"), (createdAt_.offsetFromUtc() == 0 ? createdAt_.toUTC() : createdAt_)
                                              .toString(Qt::ISODateWithMs)}};
}

QString JournalEntry::toJsonText() const
{
    // QJsonObject sorts its keys; the snapshot keeps the record's own order.
    const QJsonObject map = toMap();
    QStringList parts;
    // Each key is encoded alone as a one-entry object and its outer braces are stripped. This
    // reuses Qt's escaping of names and values; for example, {"id":"a"} yields "id":"a".
    for (const char *key : {"id", "title", "content", "category", "createdAt"}) {
        const QString name = QString::fromLatin1(key);
        QByteArray value = QJsonDocument(QJsonObject{{name, map.value(name)}}).toJson(QJsonDocument::Compact);
        parts.append(QString::fromUtf8(value.mid(1, value.size() - 2)));
    }
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace veloria
