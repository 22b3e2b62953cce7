/*
 * Reads and marks the signed-in user's rows in the activity_notifications table, always scoped to
 * the current user id. Every entry point returns quietly when no user is signed in. load and
 * markAllRead log backend failures instead of throwing. unreadCount builds on load, so it counts
 * only within the first pageSize rows.
 */
#include "activity_notification_service.h"

#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "core/errors.h"

#include <QDebug>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace veloria {

QCoro::Task<QList<ActivityNotificationModel>> ActivityNotificationService::load()
{
    auto &client = BackendClient::instance();
    const QString userId = client.currentUserId();
    QList<ActivityNotificationModel> entries;
    // An empty id means nobody is signed in, and no request is sent.
    if (userId.isEmpty())
        co_return entries;
    try {
        const QJsonValue rows = co_await client.from(u"activity_notifications"_s)
                                    .select()
                                    .eq(u"user_id"_s, userId)
                                    .order(u"created_at"_s)
                                    .limit(pageSize)
                                    .execute();
        for (const QJsonValue &row : rows.toArray())
            entries.append(ActivityNotificationModel::fromMap(row.toObject()));
    } catch (const std::exception &error) {
        qDebug().noquote() << u"Activity load failed: "_s + errorText(error);
        // Rows appended before a failure are dropped, so the caller gets either the whole page or
        // nothing.
        entries.clear();
    }
    co_return entries;
}

QCoro::Task<int> ActivityNotificationService::unreadCount()
{
    const auto entries = co_await load();
    co_return int(
        std::count_if(entries.cbegin(), entries.cend(), [](const auto &entry) { return !entry.isRead; }));
}

QCoro::Task<void> ActivityNotificationService::markAllRead()
{
    auto &client = BackendClient::instance();
    const QString userId = client.currentUserId();
    if (userId.isEmpty())
        co_return;
    try {
        const QJsonObject values{{u"is_read"_s, true}};
        // Only rows still unread are matched, so rows already marked are not written again.
        co_await client.from(u"activity_notifications"_s)
            .update(values)
            .eq(u"user_id"_s, userId)
            .eq(u"is_read"_s, false)
            .execute();
    } catch (const std::exception &error) {
        qDebug().noquote() << u"Activity mark-read failed: "_s + errorText(error);
    }
}

} // namespace veloria
