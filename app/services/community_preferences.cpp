/*
 * Reads and writes two alert switches in the current auth user's metadata. A read falls back to
 * its default when the backend is not initialised, nobody is signed in, or the key holds no
 * boolean. save writes both keys together.
 */
#include "services/community_preferences.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"

namespace veloria {

namespace {

QJsonValue stored(const char *key)
{
    BackendClient &backend = BackendClient::instance();
    if (!backend.isInitialized())
        return QJsonValue::Undefined;
    const auto user = backend.auth().currentUser();
    return user ? user->userMetadata.value(QLatin1String(key)) : QJsonValue(QJsonValue::Undefined);
}

} // namespace

bool CommunityPreferences::posts()
{
    const QJsonValue value = stored("community_posts");
    return value.isBool() && value.toBool();
}

bool CommunityPreferences::replies()
{
    const QJsonValue value = stored("community_replies");
    // Anything except a stored false reads as on, including a missing key or the text "false".
    return !(value.isBool() && !value.toBool());
}

QCoro::Task<void> CommunityPreferences::save(bool posts, bool replies)
{
    QJsonObject data;
    data.insert(QStringLiteral("community_posts"), posts);
    data.insert(QStringLiteral("community_replies"), replies);
    co_await BackendClient::instance().auth().updateUser(data);
}

} // namespace veloria
