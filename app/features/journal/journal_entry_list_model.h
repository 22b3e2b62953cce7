#pragma once
// The journal cards as a list model: the view creates a card only for the rows on screen, and a search or a
// notebook filter changes which rows the model holds instead of rebuilding the page.

#include <QAbstractListModel>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace veloria {

// One loaded journals row, as the screen needs it.
struct JournalListEntry
{
    QString id;
    QString title;
    QString content;
    QString category;
    std::optional<QString> folder; // missing on rows stored without one
    QString createdAt;             // as the backend gave it

    static JournalListEntry fromRow(const QJsonObject &row);
    bool operator==(const JournalListEntry &) const = default;
};

class JournalEntryListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by JournalScreenState")

public:
    enum Role
    {
        EntryIdRole = Qt::UserRole + 1,
        TitleRole,
        CategoryRole,
        ExcerptRole,
        DateLabelRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // The entries shown, in order. Only the rows that differ change: runs of rows missing from `next` are
    // removed and runs new in it inserted (matched by id), so the view keeps the cards of the rows that
    // stay. The copies share their texts with the loaded rows.
    void show(const QList<JournalListEntry> &next);
    const QList<JournalListEntry> &entries() const { return shown; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The stored moment as a local date ("Mar 4, 2025"); a text that is no moment is shown as it is.
    static QString dateLabel(const QString &createdAt);
    // The start of the content a card can show (five lines at most), so a long entry is not formatted whole
    // for every card.
    static QString excerpt(const QString &content);

private:
    QList<JournalListEntry> shown;
};

} // namespace veloria
