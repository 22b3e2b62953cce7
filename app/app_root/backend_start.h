#pragma once

#include <qcoro/qcorotask.h>

namespace veloria {

// Brings the backend client up; throws when it cannot be used. The start-up screen's only link to the
// backend: the client's own initialise replaces the body.
QCoro::Task<> startBackend();

} // namespace veloria
