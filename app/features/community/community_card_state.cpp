/*
 * Implements the card write gate: write() sets the writing flag and emits busyChanged around one
 * awaited write. Any exception from the write is caught and logged, so callers only ever see true
 * or false.
 */
#include "features/community/community_card_state.h"

#include "core/errors.h"
#include "core/still_shown.h"
#include "services/community_service.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace veloria {

QStringList CommunityCardState::reportReasons() const
{
    return CommunityService::reportReasons;
}

QCoro::Task<bool> CommunityCardState::write(std::function<QCoro::Task<void>()> start, QString label)
{
    if (writing)
        co_return false;
    StillShown shown(this);
    writing = true;
    emit busyChanged();
    bool worked = false;
    try {
        auto running = start();
        co_await running;
        worked = true;
    } catch (const std::exception &error) {
        qDebug().noquote() << label + u" failed: "_s + errorText(error);
    }
    // If shown reports false after the await, the flag and busyChanged are left untouched and
    // false is returned, even when the write itself worked.
    if (!shown)
        co_return false;
    writing = false;
    emit busyChanged();
    co_return worked;
}

} // namespace veloria
