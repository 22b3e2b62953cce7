#pragma once
// Whether the notification introduction is due for the signed-in user on this device, and the platform's
// notification permission behind it. On the desktop the permission is the user's answer to the introduction
// (kept by the reminder service's scheduler); where no notification service runs, asking fails and the
// introduction is not shown. Tests may install a permission source of their own.

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include <QString>

namespace veloria {

enum class NotificationPermission
{
    denied,
    granted,
    provisional,
    other
};

class NotificationPermissionService
{
public:
    // The platform's permission service: the current state, and the request (the system dialog where there
    // is one; no answer gives none). Either may throw.
    struct PermissionSource
    {
        std::function<QCoro::Task<NotificationPermission>()> status;
        std::function<QCoro::Task<std::optional<NotificationPermission>>()> request;
    };

    // Never fails.
    static QCoro::Task<bool> shouldShowIntroduction();
    // Never fails; a failed request counts as denied. Either way the introduction counts as handled.
    static QCoro::Task<NotificationPermission> requestPermission();
    static QCoro::Task<void> markIntroductionHandled();

    // Replaces the platform's permission service; an empty source restores the default one.
    static void setPermissionSource(PermissionSource source);

private:
    static QString handledKey(const QString &userId);
};

} // namespace veloria
