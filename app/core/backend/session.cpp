/*
 * Turns the auth service's JSON into User and Session values and back. Session::fromJson rejects
 * answers without an access token and fills in a missing absolute expiry from expires_in.
 * expiresWithin compares that stored expiry with the current clock.
 */
#include "session.h"

using namespace Qt::StringLiterals;

namespace veloria {

User User::fromJson(const QJsonObject &json)
{
    User user;
    user.id = json.value(u"id"_s).toString();
    user.email = json.value(u"email"_s).toString();
    user.userMetadata = json.value(u"user_metadata"_s).toObject();
    user.createdAt = json.value(u"created_at"_s).toString();
    user.raw = json;
    return user;
}

std::optional<Session> Session::fromJson(const QJsonObject &json)
{
    const QString accessToken = json.value(u"access_token"_s).toString();
    if (accessToken.isEmpty())
        return std::nullopt;
    Session session;
    session.accessToken = accessToken;
    session.refreshToken = json.value(u"refresh_token"_s).toString();
    session.tokenType = json.value(u"token_type"_s).toString(u"bearer"_s);
    session.expiresAt = json.value(u"expires_at"_s).toInteger();
    // A zero or negative expires_at counts as absent: with expires_in 3600 read at time 1000,
    // expiresAt becomes 4600, and with neither field present it still defaults to one hour.
    if (session.expiresAt <= 0) {
        const qint64 expiresIn = json.value(u"expires_in"_s).toInteger(3600);
        session.expiresAt = QDateTime::currentSecsSinceEpoch() + expiresIn;
    }
    session.user = User::fromJson(json.value(u"user"_s).toObject());
    return session;
}

QJsonObject Session::toJson() const
{
    return {{u"access_token"_s, accessToken},
            {u"refresh_token"_s, refreshToken},
            {u"token_type"_s, tokenType},
            {u"expires_at"_s, expiresAt},
            {u"user"_s, user.toJson()}};
}

bool Session::expiresWithin(qint64 margin) const
{
    // An already expired token gives a negative difference, so it counts as expiring within any
    // margin of zero or more.
    return expiresAt - QDateTime::currentSecsSinceEpoch() <= margin;
}

} // namespace veloria
