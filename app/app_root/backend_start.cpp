#include "app_root/backend_start.h"

#include "core/backend/backend_client.h"

#include <qcoro/qcorotimer.h>

namespace veloria {

QCoro::Task<> startBackend()
{
    // Answer on a later turn of the event loop, as a real initialise does, so the spinner is drawn first.
    QTimer tick;
    tick.setSingleShot(true);
    tick.start(0);
    co_await tick;
    co_await BackendClient::instance().initialize(); // throws when the backend's settings are unusable
}

} // namespace veloria
