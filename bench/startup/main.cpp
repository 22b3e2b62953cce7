// Starts build/bin/veloria again and again and prints the time from starting its process to its first frame
// (the app prints "first frame" from its first frameSwapped and quits). Cold first run, then warm runs.
//   build/bin/startup_bench [runs]      (without a DISPLAY it re-runs itself on a private Xvfb)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::vector<char *> args{const_cast<char *>(VELORIA_WITH_DISPLAY)};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execv(VELORIA_WITH_DISPLAY, args.data());
        std::perror("startup_bench: cannot run scripts/with-display");
        return 1;
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 11;

    // A data folder of its own with no stack in it: every run shows the start-up view.
    QTemporaryDir data;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", data.path());
    env.insert("XDG_RUNTIME_DIR", data.path());
    env.insert("VELORIA_EXIT_AFTER_FIRST_FRAME", "1");

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer timer;
        timer.start();
        process.start(VELORIA_APP_BIN, {});
        double ms = -1;
        while (process.state() != QProcess::NotRunning || process.bytesAvailable()) {
            if (process.canReadLine() || process.waitForReadyRead(10000)) {
                if (process.readLine().startsWith("first frame")) {
                    ms = timer.nsecsElapsed() / 1e6;
                    break;
                }
            } else if (process.state() == QProcess::NotRunning || timer.elapsed() > 20000) {
                break;
            }
        }
        process.waitForFinished(10000);
        if (ms < 0) {
            std::fprintf(stderr, "startup_bench: run %d saw no first frame\n%s\n", run,
                         process.readAllStandardError().constData());
            return 1;
        }
        times.push_back(ms);
    }

    const double cold = times.front();
    std::vector<double> warm(times.begin() + 1, times.end());
    std::sort(warm.begin(), warm.end());
    std::printf("startup to first frame (start-up view, %zu warm runs)\n", warm.size());
    std::printf("  first run   %7.1f ms\n", cold);
    std::printf("  median      %7.1f ms\n", warm[warm.size() / 2]);
    std::printf("  min         %7.1f ms\n", warm.front());
    std::printf("  max         %7.1f ms\n", warm.back());
    return 0;
}
