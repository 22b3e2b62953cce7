/*
 * Writes or removes an XDG autostart desktop entry that runs the given executable with the
 * background argument. enabled() only checks that the file exists. setEnabled() writes the entry
 * in one step through QSaveFile.
 */
#include "core/platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace veloria {

namespace {

// One argument of an Exec line: quoted, with the characters the desktop entry format reserves escaped, then
// escaped again as a string value; '%' is doubled so no field code appears.
QString execArgument(const QString &argument)
{
    QString quoted;
    for (const QChar c : argument) {
        // For example, /opt/my$app ends up as "/opt/my\\$app" in the file: the loop adds one
        // backslash, and the string-value pass below doubles it.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    // A literal % becomes %%, which the Exec line reads as a plain percent sign.
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString Autostart::entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/veloria.desktop");
}

bool Autostart::enabled()
{
    return QFileInfo::exists(entryPath());
}

QByteArray Autostart::entry(const QString &executable)
{
    return (QStringLiteral("[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Veloria\n"
                           "Comment=Your reminders, in the background\n"
                           "Exec=") +
            execArgument(executable) + QLatin1Char(' ') + QLatin1String(backgroundArgument) +
            QStringLiteral("\n"
                           "Icon=veloria\n"
                           "Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n"))
        .toUtf8();
}

bool Autostart::setEnabled(bool on, const QString &executable)
{
    const QString path = entryPath();
    // Turning autostart off succeeds when the file is already gone.
    if (!on)
        return !QFileInfo::exists(path) || QFile::remove(path);
    // The autostart folder may not exist yet. If it cannot be made, the failure shows up when
    // open() fails.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entry(executable));
    // Only commit() replaces the file, so an interrupted write leaves the previous entry in place.
    return file.commit();
}

} // namespace veloria
