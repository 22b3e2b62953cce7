#include "journal_entry_list_model.h"

#include "core/date_format.h"

namespace veloria {

namespace {

QString textOr(const QVariantMap &row, const QString &key)
{
    const QVariant value = row.value(key);
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// A card shows five lines; a few more characters than fit keep the cut out of sight.
constexpr int excerptLines = 6;
constexpr int excerptCharacters = 700;

} // namespace

JournalListEntry JournalListEntry::fromRow(const QVariantMap &row)
{
    JournalListEntry entry;
    entry.id = textOr(row, QStringLiteral("id"));
    entry.title = textOr(row, QStringLiteral("title"));
    entry.content = textOr(row, QStringLiteral("content"));
    entry.category = textOr(row, QStringLiteral("category"));
    const QVariant folder = row.value(QStringLiteral("folder"));
    if (folder.isValid() && !folder.isNull())
        entry.folder = folder.toString();
    entry.createdAt = textOr(row, QStringLiteral("created_at"));
    return entry;
}

void JournalEntryListModel::show(QList<JournalListEntry> entries)
{
    beginResetModel();
    shown = std::move(entries);
    endResetModel();
}

int JournalEntryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(shown.size());
}

QVariant JournalEntryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= shown.size())
        return {};
    const JournalListEntry &entry = shown[index.row()];
    switch (role) {
    case EntryIdRole:
        return entry.id;
    case TitleRole:
        return entry.title;
    case CategoryRole:
        return entry.category;
    case ExcerptRole:
        return excerpt(entry.content);
    case DateLabelRole:
        return dateLabel(entry.createdAt);
    default:
        return {};
    }
}

QHash<int, QByteArray> JournalEntryListModel::roleNames() const
{
    return {{EntryIdRole, "entryId"},
            {TitleRole, "title"},
            {CategoryRole, "category"},
            {ExcerptRole, "excerpt"},
            {DateLabelRole, "dateLabel"}};
}

QString JournalEntryListModel::dateLabel(const QString &createdAt)
{
    const QDateTime moment = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    if (!moment.isValid())
        return createdAt;
    return formatDate(moment.toLocalTime(), QStringLiteral("yMMMd"));
}

QString JournalEntryListModel::excerpt(const QString &content)
{
    qsizetype end = std::min(content.size(), qsizetype(excerptCharacters));
    qsizetype lineBreak = -1;
    for (int line = 0; line < excerptLines; ++line) {
        lineBreak = content.indexOf(QLatin1Char('\n'), lineBreak + 1);
        if (lineBreak < 0 || lineBreak >= end)
            break;
        if (line == excerptLines - 1)
            end = lineBreak;
    }
    // Never between the two halves of a surrogate pair.
    if (end < content.size() && end > 0 && content.at(end - 1).isHighSurrogate())
        --end;
    return content.left(end);
}

} // namespace veloria
