/*
 * Reads and writes the signed-in user's row in profiles, keyed by the user id in column id, and
 * lists any user's posts. getProfile, profileExists and ensureProfile catch failures and log them
 * or give a default. createProfile, updateProfile and getUserPosts let failures pass.
 * ensureProfile calls the upsert with a third argument of true, which its comment describes as
 * insert-or-nothing. The other writes upsert on id.
 */
#include "profile_service.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "core/clock.h"
#include "core/errors.h"
#include "services/community_service.h"

#include <QJsonArray>

#include <QDebug>

using namespace Qt::StringLiterals;

namespace veloria {

Notifier &ProfileService::changes()
{
    // Created on first use and shared by every caller for the life of the process.
    static Notifier notifier;
    return notifier;
}

const QString ProfileService::defaultBio = u"Focus • Faith • Fellowship"_s;

// "zzz" gives three millisecond digits and "000" pads them to six, so 12:30:45.123 is written as
// 12:30:45.123000.
QString ProfileService::timestamp()
{
    // QDateTime keeps milliseconds; the written form carries microseconds.
    return Clock::now().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u"000"_s;
}

QJsonObject ProfileService::newProfileRow(const QString &userId, const QString &username)
{
    QJsonObject row;
    row.insert(u"id"_s, userId);
    // Trimmed, so the name is stored without surrounding spaces.
    row.insert(u"username"_s, username.trimmed());
    row.insert(u"bio"_s, defaultBio);
    row.insert(u"updated_at"_s, timestamp());
    return row;
}

QCoro::Task<std::optional<QJsonObject>> ProfileService::getProfile()
{
    auto &client = BackendClient::instance();
    const QString userId = client.currentUserId();
    if (userId.isEmpty())
        co_return std::nullopt;
    try {
        // maybeSingle yields a non-object when the user has no row, which falls through to none.
        const QJsonValue row = co_await client.from(u"profiles"_s).select().eq(u"id"_s, userId).maybeSingle();
        if (row.isObject())
            co_return row.toObject();
    } catch (const std::exception &error) {
        qDebug().noquote() << u"GET PROFILE ERROR: "_s + errorText(error);
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ProfileService::profileExists()
{
    auto &client = BackendClient::instance();
    const QString userId = client.currentUserId();
    if (userId.isEmpty())
        co_return false;
    try {
        const QJsonValue row =
            co_await client.from(u"profiles"_s).select(u"username"_s).eq(u"id"_s, userId).maybeSingle();
        if (!row.isObject())
            co_return false;
        // A missing username becomes empty text, so a row without one counts as not existing.
        co_return !row.toObject().value(u"username"_s).toString().trimmed().isEmpty();
    } catch (const std::exception &) {
        co_return true;
    }
}

QCoro::Task<void> ProfileService::createProfile(QString username)
{
    auto &client = BackendClient::instance();
    const QString userId = client.currentUserId();
    // Signed out: returns without writing and without raising.
    if (userId.isEmpty())
        co_return;
    co_await client.from(u"profiles"_s).upsert(newProfileRow(userId, username), u"id"_s);
}

QString ProfileService::initialUsername(const QString &email, const QJsonObject &metadata)
{
    // full_name wins over name. With {name: "Ann", full_name: " "}, full_name trims to empty, so
    // "Ann" is used.
    for (const QString &key : {u"full_name"_s, u"name"_s}) {
        const QString name = metadata.value(key).toString().trimmed();
        if (!name.isEmpty())
            return name;
    }
    // An e-mail without '@' is used whole; an empty e-mail gives an empty username.
    return email.section(u'@', 0, 0).trimmed();
}

QCoro::Task<void> ProfileService::ensureProfile()
{
    auto &client = BackendClient::instance();
    // Before the client is initialized there is no user to look up, so nothing is attempted.
    if (!client.isInitialized())
        co_return;
    const auto user = client.auth().currentUser();
    if (!user)
        co_return;
    try {
        // Insert or nothing: a row that exists, even one with a blank name, stays as it is.
        const QJsonObject row = newProfileRow(user->id, initialUsername(user->email, user->userMetadata));
        co_await client.from(u"profiles"_s).upsert(row, u"id"_s, true);
    } catch (const std::exception &error) {
        qDebug().noquote() << u"CREATE PROFILE ERROR: "_s + errorText(error);
    }
}

QCoro::Task<void> ProfileService::updateProfile(std::optional<QString> avatarUrl, QString bio,
                                                QString username)
{
    auto &client = BackendClient::instance();
    const QString userId = client.currentUserId();
    if (userId.isEmpty())
        co_return;
    const QString trimmedBio = bio.trimmed();
    QJsonObject row;
    row.insert(u"id"_s, userId);
    row.insert(u"username"_s, username.trimmed());
    // A bio that is blank after trimming, such as "   ", is stored as defaultBio.
    row.insert(u"bio"_s, trimmedBio.isEmpty() ? defaultBio : trimmedBio);
    // With no avatar the key is left out of the row entirely, not written as null.
    if (avatarUrl)
        row.insert(u"avatar_url"_s, *avatarUrl);
    // updated_at is refreshed on every save.
    row.insert(u"updated_at"_s, timestamp());
    co_await client.from(u"profiles"_s).upsert(row, u"id"_s);
}

QCoro::Task<QList<PostModel>> ProfileService::getUserPosts(QString userId)
{
    // There is no sign-in check here, since the user id is passed in. Rows marked is_deleted are
    // filtered out by the backend query.
    const QJsonValue rows = co_await BackendClient::instance()
                                .from(u"posts"_s)
                                .select(CommunityService::postColumns)
                                .eq(u"user_id"_s, userId)
                                .eq(u"is_deleted"_s, false)
                                .order(u"created_at"_s)
                                .execute();
    QList<PostModel> posts;
    // A reply that is not an array gives no posts; each row is turned into a model by
    // PostModel::fromMap.
    for (const QJsonValue &row : rows.toArray())
        posts.append(PostModel::fromMap(row.toObject()));
    co_return posts;
}

} // namespace veloria
