#pragma once
// One community post as the app shows it, and the age labels shared by posts, comments and activity.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace veloria {

struct AgeWords
{
    QString now, minutes, hours, days;
};
// Whole minutes, hours or days from `from` to `now`, truncated: under a minute words.now, under an hour
// minutes, from a day on days, else hours. A moment in the future counts as now.
QString ageLabel(const QDateTime &from, const QDateTime &now, const AgeWords &words);
// Posts and comments: "now", "5m", "3h", "2d".
QString shortAge(const QDateTime &from, const QDateTime &now);

// Lenient ISO-8601 reading of a backend timestamp, in local time; none when unparsable.
std::optional<QDateTime> parseTimestamp(const QString &text);

class PostModel
{
public:
    QString id;
    QString userId;
    QString username = QStringLiteral("User");
    QString content;
    QString type = QStringLiteral("general");
    QString visibility = QStringLiteral("public");
    int likesCount = 0;
    int commentsCount = 0;
    QDateTime createdAt;
    std::optional<QDateTime> updatedAt;
    bool isLiked = false;
    bool isDeleted = false;

    // A posts row (optionally with its joined "profiles"). Throws NetworkError when a text key holds
    // something else or "isLiked" / "is_deleted" is not a boolean.
    static PostModel fromMap(const QJsonObject &map);
    QJsonObject toMap() const;
    PostModel copyWith(std::optional<int> likesCount, std::optional<int> commentsCount,
                       std::optional<bool> isLiked) const;

    bool isPrivate() const { return visibility == QLatin1String("private"); }

private:
    // Counts: a whole number as it is, anything else parsed from its text form, else 0.
    static int toInt(const QJsonValue &value);
};

} // namespace veloria
