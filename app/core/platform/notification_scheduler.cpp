/*
 * Gives this target's scheduler, which here is the desktop one.
 */
#include "core/platform/notification_scheduler.h"

#include "core/platform/desktop_notification_scheduler.h"

namespace veloria {

std::unique_ptr<NotificationScheduler> NotificationScheduler::createDefault()
{
    return std::make_unique<DesktopNotificationScheduler>();
}

} // namespace veloria
