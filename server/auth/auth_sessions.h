#pragma once
// Sessions: access tokens (HS256, one hour) and refresh tokens (random, stored hashed, rotated on use).

#include "core/database.h"
#include "core/server_context.h"

#include <QJsonObject>

namespace veloria::server::auth {

constexpr int accessTokenSeconds = 3600;

// The user as the auth service shows it; empty when there is no such user.
QJsonObject userJson(Database &db, const QString &userId);

// Opens a session for the user and returns the token answer
// {access_token, token_type, expires_in, expires_at, refresh_token, user}. method goes into amr.
QJsonObject startSession(Database &db, const ServerConfig &config, const QString &userId,
                         const QString &method);

struct RefreshOutcome
{
    QJsonObject session;        // set on success
    QString errorCode, message; // set on failure
};
// Exchanges a refresh token for a new session answer; the token is spent. A spent token shown again within
// 10 seconds, or while the token it was exchanged for is still unused, gets the session again; any other
// reuse ends the whole session, as a stolen token may be in play.
RefreshOutcome refreshSession(Database &db, const ServerConfig &config, const QByteArray &refreshToken);

// scope "global" (all the user's sessions), "local" (this one) or "others".
void endSessions(Database &db, const QString &userId, const QString &sessionId, const QString &scope);

bool sessionExists(Database &db, const QString &sessionId);

} // namespace veloria::server::auth
