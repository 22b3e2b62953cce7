/*
 * Runs the notification intro's single answer: a first press sets busy, and later presses are
 * turned away. It awaits either the permission request or the handled mark. Then, if the page
 * still shows, it replaces the whole navigation stack with the next page and its properties.
 */
#include "features/onboarding/notification_intro_screen_state.h"

#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "services/notification_permission_service.h"

namespace veloria {

NotificationIntroScreenState::NotificationIntroScreenState(QObject *parent) : QObject(parent) {}

QCoro::Task<void> NotificationIntroScreenState::runContinue(bool allow)
{
    if (isBusy)
        co_return;
    isBusy = true;
    emit busyChanged();
    StillShown shown(this);
    if (allow)
        co_await NotificationPermissionService::requestPermission();
    else
        co_await NotificationPermissionService::markIntroductionHandled();
    if (shown)
        Navigator::instance()->replaceAll(nextPage, nextPageProperties);
}

} // namespace veloria
