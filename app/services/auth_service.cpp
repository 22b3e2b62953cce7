/*
 * Signs a user in with e-mail or Google, or creates an account, all through the shared backend
 * client's auth API. Sign-up passes the trimmed name as both name and username in the user
 * metadata. When a session comes back at once, it also upserts the first profiles row keyed on id.
 */
#include "auth_service.h"

#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "profile_service.h"

using namespace Qt::StringLiterals;

namespace veloria {

QCoro::Task<AuthClient::Response> AuthService::login(QString email, QString password)
{
    co_return co_await BackendClient::instance().auth().signInWithPassword(email.trimmed(),
                                                                           password.trimmed());
}

QCoro::Task<AuthClient::Response> AuthService::signup(QString email, QString name, QString password)
{
    email = email.trimmed();
    name = name.trimmed();
    password = password.trimmed();
    QJsonObject metadata;
    metadata.insert(u"name"_s, name);
    metadata.insert(u"username"_s, name);
    metadata.insert(u"journey_pending"_s, true);
    auto &client = BackendClient::instance();
    // If sign-up throws, the error reaches the caller before any profile write is tried.
    auto result = co_await client.auth().signUp(email, password, metadata);
    // Without a session the e-mail still has to be confirmed; the account entry writes the row on the first
    // sign-in instead (ProfileService::ensureProfile).
    if (result.user && result.session)
        co_await client.from(u"profiles"_s)
            .upsert(ProfileService::newProfileRow(result.user->id, name), u"id"_s);
    co_return result;
}

QCoro::Task<bool> AuthService::loginWithGoogle()
{
    co_return co_await BackendClient::instance().auth().signInWithGoogle(u"email profile"_s);
}

} // namespace veloria
