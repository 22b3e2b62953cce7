#pragma once
// The three ways into an account: e-mail sign-in, e-mail sign-up with the first profile row, Google.

#include "core/backend/auth_client.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace veloria {

enum class AuthMode
{
    login,
    signup
};

class AuthService
{
public:
    // Email and password are trimmed, the password included. A rejected sign-in raises the auth service's
    // AuthError, whose message is meant for the user.
    QCoro::Task<AuthClient::Response> login(QString email, QString password);
    // All three trimmed. With a session (no e-mail confirmation pending) the profile row is written too.
    QCoro::Task<AuthClient::Response> signup(QString email, QString name, QString password);
    // True when the browser sign-in page opened; the session arrives later on the auth state stream.
    QCoro::Task<bool> loginWithGoogle();
};

} // namespace veloria
