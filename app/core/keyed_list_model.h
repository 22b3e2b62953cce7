#pragma once
// A list of rows (maps with an "id") for a QML Repeater or ListView. A reload that keeps the same ids in
// the same order only updates the rows that changed, so the delegates, and any menu or dialog open in
// one, survive the live updates of a feed.

#include <QAbstractListModel>
#include <QVariantList>

namespace veloria {

class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role
    {
        EntryRole = Qt::UserRole + 1
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{EntryRole, "entry"}}; }

    void setRows(const QVariantList &next);
    const QVariantList &entries() const { return rows; }

signals:
    void countChanged();

private:
    QVariantList rows;
};

} // namespace veloria
