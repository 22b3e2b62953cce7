#pragma once
// The signed-in user and session as the auth service describes them.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace veloria {

struct User
{
    QString id;
    QString email;
    QJsonObject userMetadata;
    QString createdAt;
    QJsonObject raw; // the auth service's whole user object

    static User fromJson(const QJsonObject &json);
    QJsonObject toJson() const { return raw; }
};

struct Session
{
    QString accessToken;
    QString refreshToken;
    QString tokenType;
    qint64 expiresAt = 0; // seconds since the epoch
    User user;

    // Reads a token answer; nullopt when it carries no access token.
    static std::optional<Session> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // Whether the access token runs out within margin seconds.
    bool expiresWithin(qint64 margin) const;
};

} // namespace veloria
