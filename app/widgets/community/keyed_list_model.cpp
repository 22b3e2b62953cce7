/*
 * Serves a list of QVariant rows under a single entry role. When a new list arrives, rows whose
 * "id" values match position by position are updated in place, with a dataChanged per differing
 * row; any other difference resets the whole model.
 */
#include "keyed_list_model.h"

namespace veloria {

QVariant KeyedListModel::data(const QModelIndex &index, int role) const
{
    if (role != EntryRole || !index.isValid() || index.row() >= rows.size())
        return {};
    return rows.at(index.row());
}

void KeyedListModel::setRows(const QVariantList &next)
{
    const auto id = [](const QVariant &row) { return row.toMap().value(QStringLiteral("id")); };
    bool sameKeys = next.size() == rows.size();
    for (qsizetype i = 0; sameKeys && i < next.size(); ++i)
        sameKeys = id(next.at(i)) == id(rows.at(i));
    if (!sameKeys) {
        // A reset with the same count, such as reordered ids, emits no countChanged.
        const bool resized = next.size() != rows.size();
        beginResetModel();
        rows = next;
        endResetModel();
        if (resized)
            emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (next.at(i) == rows.at(i))
            continue;
        rows[i] = next.at(i);
        emit dataChanged(index(int(i)), index(int(i)), {EntryRole});
    }
}

} // namespace veloria
