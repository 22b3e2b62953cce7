#pragma once
// One comment of a post.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace veloria {

class CommentModel
{
public:
    QString id;
    QString userId;
    QString username = QStringLiteral("User");
    QString content;
    QDateTime createdAt;
    std::optional<QDateTime> updatedAt;

    // Throws NetworkError when "created_at" is missing or unparsable, or a text key holds something else.
    static CommentModel fromMap(const QJsonObject &map);
    QJsonObject toMap() const;

    bool isEdited() const { return updatedAt.has_value(); }
};

} // namespace veloria
