#pragma once
// "Start Veloria in the background at login": an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/veloria.desktop, that starts this program with --background (no window, only the
// reminders and the tray icon). The entry's presence is the setting.

#include <QString>

namespace veloria {

class Autostart
{
public:
    static QString entryPath();
    static bool enabled();
    // Writes or removes the entry; false when that failed (the setting then stays as it was).
    static bool setEnabled(bool on, const QString &executable);
    // The entry for this executable.
    static QByteArray entry(const QString &executable);

    // The launch argument of a start at login.
    static constexpr const char *backgroundArgument = "--background";
};

} // namespace veloria
