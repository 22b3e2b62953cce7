#pragma once
// Reminder scheduling. For now only the destination of the last tapped reminder notification, which the shell
// follows; a tap sets it and sign-out clears it.

#include "core/notifier.h"

namespace veloria {

class ReminderService
{
public:
    static TextNotifier &pendingDestination()
    {
        static TextNotifier destination;
        return destination;
    }
};

} // namespace veloria
