#include "journal_entry_list_model.h"

#include "core/date_format.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace veloria {

namespace {

QString textOr(const QJsonObject &row, QLatin1StringView key)
{
    return row.value(key).toString();
}

// A card shows five lines; a few more characters than fit keep the cut out of sight.
constexpr int excerptLines = 6;
constexpr int excerptCharacters = 700;

} // namespace

JournalListEntry JournalListEntry::fromRow(const QJsonObject &row)
{
    JournalListEntry entry;
    entry.id = textOr(row, "id"_L1);
    entry.title = textOr(row, "title"_L1);
    entry.content = textOr(row, "content"_L1);
    entry.category = textOr(row, "category"_L1);
    const QJsonValue folder = row.value("folder"_L1);
    if (folder.isString())
        entry.folder = folder.toString();
    entry.createdAt = textOr(row, "created_at"_L1);
    return entry;
}

void JournalEntryListModel::show(const QList<JournalListEntry> &next)
{
    if (shown.isEmpty() || next.isEmpty()) {
        // Nothing to keep: one signal instead of a diff.
        if (shown.isEmpty() && next.isEmpty())
            return;
        if (!shown.isEmpty()) {
            beginRemoveRows({}, 0, int(shown.size() - 1));
            shown.clear();
            endRemoveRows();
        }
        if (!next.isEmpty()) {
            beginInsertRows({}, 0, int(next.size() - 1));
            shown = next;
            endInsertRows();
        }
        return;
    }

    // The rows kept: those in `next` whose positions there rise along the current order (a greedy pick;
    // a row that moved is removed and inserted again).
    QHash<QStringView, qsizetype> positions;
    positions.reserve(next.size());
    for (qsizetype i = next.size() - 1; i >= 0; --i)
        positions.insert(next[i].id, i);
    QList<bool> keep(shown.size(), false);
    qsizetype lastKept = -1;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const auto found = positions.constFind(shown[i].id);
        if (found != positions.cend() && *found > lastKept) {
            keep[i] = true;
            lastKept = *found;
        }
    }

    // Removals from the end, so earlier positions stay valid; one signal per run.
    for (qsizetype end = shown.size(); end > 0;) {
        if (keep[end - 1]) {
            --end;
            continue;
        }
        qsizetype first = end - 1;
        while (first > 0 && !keep[first - 1])
            --first;
        beginRemoveRows({}, int(first), int(end - 1));
        shown.remove(first, end - first);
        endRemoveRows();
        end = first;
    }

    // What is left is in `next`'s order: insert the runs between, refresh the kept rows that changed.
    qsizetype at = 0;
    for (qsizetype i = 0; i < next.size();) {
        if (at < shown.size() && shown[at].id == next[i].id) {
            if (!(shown[at] == next[i])) {
                shown[at] = next[i];
                emit dataChanged(index(int(at)), index(int(at)));
            }
            ++at;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < next.size() && !(at < shown.size() && shown[at].id == next[end].id))
            ++end;
        beginInsertRows({}, int(at), int(at + end - i - 1));
        shown.insert(at, end - i, JournalListEntry());
        std::copy(next.begin() + i, next.begin() + end, shown.begin() + at);
        endInsertRows();
        at += end - i;
        i = end;
    }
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
