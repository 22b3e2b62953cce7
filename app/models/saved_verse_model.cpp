/*
 * Converts a saved verse between three shapes: the device cache's camelCase object, that object as
 * JSON text with a fixed key order, and the snake_case backend row that also carries the owner's
 * user id. fromMap reads both shapes. For each field it tries the snake_case key first and falls
 * back to the camelCase one, so either source, or a mix of the two, gives the same model. Fields
 * found under neither key take their defaults: empty text, false, and "burgundy" for the colour.
 */
#include "saved_verse_model.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace veloria {

namespace {

// The first present value of the keys, as text; none when neither is present.
std::optional<QString> textOf(const QJsonObject &map, std::initializer_list<const char *> keys)
{
    // Keys are tried in the order given. A key whose value is null or absent falls to the default
    // branch, and the next key is tried. For example, {"verse_text": null, "verseText": "x"} gives
    // "x".
    for (const char *key : keys) {
        const QJsonValue value = map.value(QLatin1String(key));
        switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Double:
            // Seventeen significant digits keep a double's full value: 3 becomes "3", while 0.1
            // becomes "0.10000000000000001".
            return QString::number(value.toDouble(), 'g', 17);
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Array:
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        case QJsonValue::Object:
            return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        default:
            break;
        }
    }
    return std::nullopt;
}

// Writes one JSON value, a bare string included, as its compact JSON text. QJsonDocument only
// serialises arrays and objects, so the value is wrapped in a one-element array and the brackets
// are cut off. The text id becomes "id" with its quotes.
QString jsonFragment(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

SavedVerseModel::SavedVerseModel(QString id, QString reference, QString verseText, QString note,
                                 QString createdAt, bool isHighlighted, QString highlightColor)
    : id_(std::move(id)), reference_(std::move(reference)), verseText_(std::move(verseText)),
      note_(std::move(note)), createdAt_(std::move(createdAt)), isHighlighted_(isHighlighted),
      highlightColor_(std::move(highlightColor))
{
}

SavedVerseModel SavedVerseModel::fromMap(const QJsonObject &map)
{
    // A null or absent snake_case flag falls back to the camelCase one. A value that is not a
    // boolean, such as the text "true", reads as false.
    QJsonValue highlighted = map.value(QStringLiteral("is_highlighted"));
    if (highlighted.isNull() || highlighted.isUndefined())
        highlighted = map.value(QStringLiteral("isHighlighted"));
    return SavedVerseModel(
        textOf(map, {"id"}).value_or(QString()), textOf(map, {"reference"}).value_or(QString()),
        textOf(map, {"verse_text", "verseText"}).value_or(QString()),
        textOf(map, {"note"}).value_or(QString()),
        textOf(map, {"created_at", "createdAt"}).value_or(QString()),
        highlighted.isBool() && highlighted.toBool(),
        textOf(map, {"highlight_color", "highlightColor"}).value_or(QStringLiteral("burgundy")));
}

QJsonObject SavedVerseModel::toMap() const
{
    return {{QStringLiteral("id"), id_},
            {QStringLiteral("reference"), reference_},
            {QStringLiteral("verseText"), verseText_},
            {QStringLiteral("note"), note_},
            {QStringLiteral("createdAt"), createdAt_},
            {QStringLiteral("isHighlighted"), isHighlighted_},
            {QStringLiteral("highlightColor"), highlightColor_}};
}

// Built by hand because a QJsonObject serialises its keys in sorted order, not in the fixed order
// promised here. Each part is the key's fragment, a colon, then the value's fragment.
QString SavedVerseModel::toJsonText() const
{
    const QJsonObject map = toMap();
    QStringList parts;
    for (const char *key :
         {"id", "reference", "verseText", "note", "createdAt", "isHighlighted", "highlightColor"})
        parts.append(jsonFragment(QString::fromLatin1(key)) + QLatin1Char(':') +
                     jsonFragment(map.value(QLatin1String(key))));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QJsonObject SavedVerseModel::toCloudMap(const QString &userId) const
{
    return {{QStringLiteral("id"), id_},
            {QStringLiteral("user_id"), userId},
            {QStringLiteral("reference"), reference_},
            {QStringLiteral("verse_text"), verseText_},
            {QStringLiteral("note"), note_},
            {QStringLiteral("created_at"), createdAt_},
            {QStringLiteral("is_highlighted"), isHighlighted_},
            {QStringLiteral("highlight_color"), highlightColor_}};
}

} // namespace veloria
