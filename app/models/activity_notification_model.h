#pragma once
// One community activity entry addressed to the signed-in user. Reading never fails.

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace veloria {

class ActivityNotificationModel
{
public:
    QString type = QStringLiteral("comment");
    QString message = QStringLiteral("New community activity");
    bool isRead = false;
    QDateTime createdAt;

    static ActivityNotificationModel fromMap(const QJsonObject &map);
    QJsonObject toMap() const;

    // "Just now", "5m ago", "3h ago", "2d ago".
    static QString timeAgo(const QDateTime &from, const QDateTime &now);

    bool isNewPost() const { return type == QLatin1String("new_post"); }
    bool isLike() const { return type == QLatin1String("like"); }
};

} // namespace veloria
