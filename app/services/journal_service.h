#pragma once
// Journal storage. For now only its process-wide change notifier, which the shell raises on app resume and
// when the Journal tab is selected; every journal and notebook write raises it too.

#include "core/notifier.h"

namespace veloria {

class JournalService
{
public:
    static Notifier &changes()
    {
        static Notifier notifier;
        return notifier;
    }
};

} // namespace veloria
