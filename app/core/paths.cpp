#include "core/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace veloria {

QString dataDir()
{
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/veloria");
    QDir().mkpath(dir);
    return dir;
}

} // namespace veloria
