/*
 * Decides whether to show the notification introduction and asks for permission through a
 * replaceable PermissionSource, which defaults to the reminder service's desktop functions. A
 * per-user boolean preference marks the introduction as handled. Once it is set the introduction
 * stays away; before that it is due only while the source reports denied. Failures are caught and
 * turned into false or denied, and requestPermission marks the introduction handled whatever the
 * request gave.
 */
#include "services/notification_permission_service.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/store/preference_store.h"
#include "services/reminder_service.h"

#include <QDebug>
#include <optional>

namespace veloria {

namespace {

// The desktop's permission is the user's own answer, kept by the notification scheduler. Without a
// notification service there is nothing to ask for: the status query fails and the introduction stays away.
QCoro::Task<NotificationPermission> desktopStatus()
{
    const bool allowed = co_await ReminderService::notificationsPermitted();
    co_return allowed ? NotificationPermission::granted : NotificationPermission::denied;
}

QCoro::Task<std::optional<NotificationPermission>> desktopRequest()
{
    const bool allowed = co_await ReminderService::requestNotificationPermission();
    // The desktop request always yields an answer, never an empty optional.
    co_return allowed ? NotificationPermission::granted : NotificationPermission::denied;
}

NotificationPermissionService::PermissionSource &source()
{
    // Created on first use and shared by every call. setPermissionSource overwrites its two
    // members in place.
    static NotificationPermissionService::PermissionSource current{desktopStatus, desktopRequest};
    return current;
}

} // namespace

void NotificationPermissionService::setPermissionSource(PermissionSource replacement)
{
    // An empty std::function falls back to the desktop default, so passing an empty source
    // restores both.
    source().status = replacement.status ? replacement.status : desktopStatus;
    source().request = replacement.request ? replacement.request : desktopRequest;
}

QString NotificationPermissionService::handledKey(const QString &userId)
{
    // One key per user id, so each account on the same device is offered the introduction once.
    return QStringLiteral("notification_intro_handled_") + userId;
}

QCoro::Task<bool> NotificationPermissionService::shouldShowIntroduction()
{
    const QString userId = BackendClient::instance().currentUserId();
    if (userId.isEmpty())
        co_return false;
    try {
        if (PreferenceStore::instance().getBool(handledKey(userId)).value_or(false))
            co_return false;
        // The function is copied before awaiting, so a source replaced while this call is
        // suspended cannot destroy the callable that is running.
        const auto status = source().status;
        // Only denied makes it due; granted, provisional and other all keep it hidden.
        co_return (co_await status()) == NotificationPermission::denied;
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<NotificationPermission> NotificationPermissionService::requestPermission()
{
    NotificationPermission state = NotificationPermission::denied;
    try {
        const auto request = source().request;
        // An empty answer, meaning the user gave none, counts as denied.
        state = (co_await request()).value_or(NotificationPermission::denied);
    } catch (const std::exception &) {
        state = NotificationPermission::denied;
    }
    // Runs after the try, so the introduction is marked handled even when the request threw.
    co_await markIntroductionHandled();
    co_return state;
}

QCoro::Task<void> NotificationPermissionService::markIntroductionHandled()
{
    const QString userId = BackendClient::instance().currentUserId();
    // Signed out: nothing is stored and no error is raised.
    if (userId.isEmpty())
        co_return;
    try {
        PreferenceStore::instance().setBool(handledKey(userId), true);
    } catch (const std::exception &error) {
        // Nothing reaches the user here; the introduction may simply come again.
        qDebug().noquote() << "Notification intro not stored: " + errorText(error);
    }
}

} // namespace veloria
