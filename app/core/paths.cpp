/*
 * Creates the app's data folder and makes folders and files owner-only through POSIX chmod and
 * open.
 */
#include "core/paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veloria {

QString dataDir()
{
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/veloria");
    // The result of making it private is ignored; the path is returned even if creation failed.
    makePrivateDir(dir);
    return dir;
}

bool makePrivateDir(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    // chmod applies only to the last folder; parent folders made by mkpath keep their default
    // mode.
    return ::chmod(QFile::encodeName(path).constData(), S_IRWXU) == 0;
}

bool makePrivateFile(const QString &path, bool create)
{
    const QByteArray name = QFile::encodeName(path);
    if (create) {
        // Made with the final mode from the start: no moment in which others could open it.
        const int fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        if (fd < 0)
            return false;
        // fchmod also sets the mode of a file that already existed, whose mode open() leaves
        // unchanged.
        const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
        ::close(fd);
        return ok;
    }
    if (::chmod(name.constData(), S_IRUSR | S_IWUSR) == 0)
        return true;
    // Any chmod failure other than a missing file is reported as false.
    return errno == ENOENT;
}

} // namespace veloria
