/*
 * Re-executes the benchmark under the with-display helper when no display is set.
 */
#include "bench_display.h"

#include <QFileInfo>
#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

void runOnADisplay(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    std::vector<char *> args{const_cast<char *>(VELORIA_WITH_DISPLAY), const_cast<char *>("--xvfb")};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    // execv replaces this process, so the lines after it run only when it fails.
    execv(VELORIA_WITH_DISPLAY, args.data());
    std::fprintf(stderr, "%s: cannot run scripts/with-display: %s\n",
                 qPrintable(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName()), std::strerror(errno));
    std::exit(1);
}
