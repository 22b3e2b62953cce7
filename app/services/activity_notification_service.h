#pragma once
// The signed-in user's community activity: the newest entries, how many are unread, marking them read.
// Nothing here fails: a missing user or a backend failure gives an empty list.

#include "models/activity_notification_model.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace veloria {

class ActivityNotificationService
{
public:
    // At most this many entries are read, so the unread count never exceeds it.
    static constexpr int pageSize = 100;

    static QCoro::Task<QList<ActivityNotificationModel>> load();
    static QCoro::Task<int> unreadCount();
    static QCoro::Task<void> markAllRead();
};

} // namespace veloria
