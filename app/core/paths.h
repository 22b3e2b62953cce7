#pragma once

#include <QString>

namespace veloria {

// The user's data folder for Veloria: $XDG_DATA_HOME/veloria (~/.local/share/veloria). Created on demand,
// readable by the user alone (0700), also when an older version left it open.
QString dataDir();

// Creates the folder (with its parents) and makes it the user's alone (0700), also when it exists.
bool makePrivateDir(const QString &path);
// Makes the file the user's alone (0600); with create, an empty one is made first when it is missing.
// A missing file without create is no failure.
bool makePrivateFile(const QString &path, bool create = false);

} // namespace veloria
