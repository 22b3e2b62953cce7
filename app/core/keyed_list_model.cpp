#include "core/keyed_list_model.h"

#include <QSet>

namespace veloria {

namespace {

QString keyOf(const QVariant &row)
{
    return row.toMap().value(QStringLiteral("id")).toString();
}

} // namespace

QVariant KeyedListModel::data(const QModelIndex &index, int role) const
{
    if (role != EntryRole || !index.isValid() || index.row() >= rows.size())
        return {};
    return rows.at(index.row());
}

void KeyedListModel::setRows(const QVariantList &next)
{
    // Rows are removed, inserted, moved and changed one by one rather than reset, so a list view keeps
    // its delegates and its scroll position when a post arrives on top or a reload changes a count.
    const qsizetype before = rows.size();
    QSet<QString> wanted;
    for (const QVariant &row : next)
        wanted.insert(keyOf(row));
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        if (wanted.contains(keyOf(rows.at(i))))
            continue;
        beginRemoveRows({}, int(i), int(i));
        rows.removeAt(i);
        endRemoveRows();
    }
    QSet<QString> present;
    for (const QVariant &row : rows)
        present.insert(keyOf(row));

    qsizetype i = 0;
    for (; i < next.size() && i < rows.size(); ++i) {
        const QString key = keyOf(next.at(i));
        if (keyOf(rows.at(i)) != key) {
            qsizetype from = i + 1;
            if (present.contains(key))
                while (from < rows.size() && keyOf(rows.at(from)) != key)
                    ++from;
            if (present.contains(key) && from < rows.size()) {
                beginMoveRows({}, int(from), int(from), {}, int(i));
                rows.move(from, i);
                endMoveRows();
            } else {
                // New here (or a repeated key, which gets its own row).
                beginInsertRows({}, int(i), int(i));
                rows.insert(i, next.at(i));
                endInsertRows();
                present.insert(key);
                continue;
            }
        }
        if (rows.at(i) != next.at(i)) {
            rows[i] = next.at(i);
            emit dataChanged(index(int(i)), index(int(i)), {EntryRole});
        }
    }
    if (i < next.size()) {
        beginInsertRows({}, int(i), int(next.size() - 1));
        rows.append(next.mid(i));
        endInsertRows();
    }
    if (rows.size() > next.size()) {
        beginRemoveRows({}, int(next.size()), int(rows.size() - 1));
        rows.resize(next.size());
        endRemoveRows();
    }
    if (rows.size() != before)
        emit countChanged();
}

} // namespace veloria
