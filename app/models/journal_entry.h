#pragma once
// One journal entry as the device snapshot keeps it.

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace veloria {

class JournalEntry
{
public:
    JournalEntry(QString id, QString title, QString content, QString category, QDateTime createdAt);

    const QString &id() const { return id_; }
    const QString &title() const { return title_; }
    const QString &content() const { return content_; }
    const QString &category() const { return category_; }
    const QDateTime &createdAt() const { return createdAt_; }

    // From a journals row. Throws StateError when id, title or content is not text, or created_at is missing
    // or not an ISO-8601 date-time; a missing category becomes "Faith".
    static JournalEntry fromMap(const QJsonObject &row);
    QJsonObject toMap() const;
    // toMap as JSON text with the keys in their fixed order: id, title, content, category, createdAt.
    QString toJsonText() const;

    friend bool operator==(const JournalEntry &, const JournalEntry &) = default;

private:
    QString id_, title_, content_, category_;
    QDateTime createdAt_;
};

} // namespace veloria
