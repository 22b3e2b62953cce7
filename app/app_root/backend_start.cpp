#include "app_root/backend_start.h"

#include "core/build_settings.h"

#include <qcoro/qcorotimer.h>

namespace veloria {

QCoro::Task<> startBackend()
{
    // Answer on a later turn of the event loop, as a real initialise does, so the spinner is drawn first.
    QTimer tick;
    tick.setSingleShot(true);
    tick.start(0);
    co_await tick;
    backendSettings(); // throws when the local stack's client.json is missing or invalid
}

} // namespace veloria
