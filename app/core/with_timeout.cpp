/*
 * Settles the race once; later calls keep the first outcome and emit nothing.
 */
#include "core/with_timeout.h"

namespace veloria::detail {

void Race::finish(bool byTimeout)
{
    if (finished)
        return;
    finished = true;
    timedOut = byTimeout;
    emit done();
}

} // namespace veloria::detail
