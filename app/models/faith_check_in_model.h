#pragma once
// One day's mood check-in and the mood tables it draws its label, prayer, prompt and verse from.

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace veloria {

struct MoodVerse
{
    QString reference;
    QString text;
    friend bool operator==(const MoodVerse &, const MoodVerse &) = default;
};

class FaithCheckInModel
{
public:
    FaithCheckInModel() = default;
    FaithCheckInModel(QString mood, QString date, std::optional<QString> verseReference,
                      std::optional<QString> verseText);

    // The moods in display order.
    static const QStringList &moods();
    // The mood's five verses; empty for a mood outside the table.
    static const QList<MoodVerse> &versesFor(const QString &mood);
    static const MoodVerse &fallbackVerse();
    static QString labelFor(const QString &mood);
    static QString emojiFor(const QString &mood);
    static QString promptFor(const QString &mood);
    static QString prayerFor(const QString &mood);
    // A random verse of the mood's list (the "tired" list for an unknown mood), avoiding excluded
    // references unless every entry is excluded.
    static MoodVerse recommendVerse(const QString &mood, const QSet<QString> &excluded);

    QString mood() const { return mood_; }
    QString date() const { return date_; }
    std::optional<QString> storedVerseReference() const { return reference_; }
    std::optional<QString> storedVerseText() const { return text_; }

    QString label() const { return labelFor(mood_); }
    QString prompt() const { return promptFor(mood_); }
    QString prayer() const { return prayerFor(mood_); }
    QString verseReference() const;
    QString verseText() const;

    static FaithCheckInModel fromMap(const QJsonObject &map);
    QJsonObject toMap() const;

    friend bool operator==(const FaithCheckInModel &, const FaithCheckInModel &) = default;

private:
    QString mood_;
    QString date_;
    std::optional<QString> reference_;
    std::optional<QString> text_;
};

} // namespace veloria
