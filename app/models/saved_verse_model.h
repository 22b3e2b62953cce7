#pragma once
// One saved verse. Read from either the cache's local form or a saved_verses row.

#include <QJsonObject>
#include <QString>

namespace veloria {

class SavedVerseModel
{
public:
    SavedVerseModel() = default;
    SavedVerseModel(QString id, QString reference, QString verseText, QString note, QString createdAt,
                    bool isHighlighted, QString highlightColor = QStringLiteral("burgundy"));

    const QString &id() const { return id_; }
    const QString &reference() const { return reference_; }
    const QString &verseText() const { return verseText_; }
    const QString &note() const { return note_; }
    const QString &createdAt() const { return createdAt_; }
    bool isHighlighted() const { return isHighlighted_; }
    const QString &highlightColor() const { return highlightColor_; }

    // Accepts the backend row and the local form; backend keys win.
    static SavedVerseModel fromMap(const QJsonObject &map);
    // The local form of the device cache.
    QJsonObject toMap() const;
    // The local form as JSON text, keys in their fixed order (id, reference, verseText, note, createdAt,
    // isHighlighted, highlightColor).
    QString toJsonText() const;
    // The saved_verses row.
    QJsonObject toCloudMap(const QString &userId) const;

    friend bool operator==(const SavedVerseModel &, const SavedVerseModel &) = default;

private:
    QString id_, reference_, verseText_, note_, createdAt_;
    bool isHighlighted_ = false;
    QString highlightColor_ = QStringLiteral("burgundy");
};

} // namespace veloria
