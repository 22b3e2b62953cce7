/*
 * Keeps one file-local pinned time that overrides the real clock while it is valid. Each change to
 * it emits adjusted() from the single static instance.
 */
#include "core/clock.h"

namespace veloria {

namespace {
QDateTime pinned; // invalid: the real time
}

QDateTime Clock::now()
{
    return pinned.isValid() ? pinned : QDateTime::currentDateTime();
}

void Clock::set(const QDateTime &time)
{
    // Stored as local time, so now() returns local time whether pinned or not.
    pinned = time.toLocalTime();
    emit instance()->adjusted();
}

void Clock::advance(std::chrono::milliseconds by)
{
    set(now().addMSecs(by.count()));
}

void Clock::reset()
{
    pinned = QDateTime();
    emit instance()->adjusted();
}

bool Clock::isPinned()
{
    return pinned.isValid();
}

Clock *Clock::instance()
{
    static Clock clock;
    return &clock;
}

} // namespace veloria
