#pragma once

#include <QString>

namespace veloria {

// The user's data folder for Veloria: $XDG_DATA_HOME/veloria (~/.local/share/veloria). Created on demand.
QString dataDir();

} // namespace veloria
