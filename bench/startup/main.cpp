// Starts build/bin/veloria again and again and prints the time from starting its process to what the user
// sees: for a normal launch (a running stack and a stored session of an account past its first run), to the
// first frame and to the first frame that shows the Home page (also without the splash's fixed 2,250 ms);
// without a stack, to the first frame of the start-up view. A cold first run, then warm runs (the median of
// these is the figure).
//   build/bin/startup_bench [--runs N] [--stack DIR] [--server-cpus 0,1]
// Without a DISPLAY it re-runs itself on a private Xvfb; starts a throwaway stack unless --stack names one.
#include "bench_display.h"
#include "bench_stack.h"
#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "features/splash/splash_screen_state.h"
#include "services/notification_permission_service.h"
#include "task_wait.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>

using namespace veloria;
using veloria::test::await;

namespace {

// The splash's logo animation and pause: a stored session reaches the account entry only after it.
constexpr double splashMs = SplashScreenState::animationDurationMs + SplashScreenState::pauseMs;

struct Launch
{
    double firstFrame = -1;
    double home = -1;
};

// One start of the app; waits for the marks the wanted hooks print.
Launch launch(const QProcessEnvironment &env, bool toHome)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(VELORIA_APP_BIN, {});

    Launch result;
    while (timer.elapsed() < 20000) {
        if (!process.canReadLine() && !process.waitForReadyRead(200)) {
            if (process.state() == QProcess::NotRunning)
                break;
            continue;
        }
        const QByteArray line = process.readLine();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (line.startsWith("first frame"))
            result.firstFrame = ms;
        else if (line.startsWith("home frame"))
            result.home = ms;
        if (result.firstFrame >= 0 && (!toHome || result.home >= 0))
            break;
    }
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    if (result.firstFrame < 0 || (toHome && result.home < 0))
        std::fprintf(stderr, "startup_bench: no %s\n%s\n",
                     result.firstFrame < 0 ? "first frame" : "Home frame",
                     process.readAllStandardError().constData());
    return result;
}

void print(const char *what, std::vector<double> times, const char *goal)
{
    const double cold = times.front();
    std::vector<double> warm(times.begin() + 1, times.end());
    std::sort(warm.begin(), warm.end());
    std::printf("  %-34s median %7.1f ms   min %7.1f   max %7.1f   first run %7.1f ms%s\n", what,
                warm[warm.size() / 2], warm.front(), warm.back(), cold, goal);
}

} // namespace

int main(int argc, char *argv[])
{
    runOnADisplay(argc, argv);
    // The signed-in account's session goes to the data folder's secret file, never to a desktop keyring.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QTemporaryDir signedIn, noStack;
    qputenv("XDG_DATA_HOME", signedIn.path().toUtf8());
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"runs", "Starts per figure", "n", "11"});
    parser.addOption({"stack", "Data folder of a running stack", "dir"});
    parser.addOption({"server-cpus", "Cores for a throwaway stack's server", "list", "0,1"});
    parser.process(app);
    const int runs = std::max(3, parser.value("runs").toInt());

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.remove("DBUS_SESSION_BUS_ADDRESS");
    base.insert("VELORIA_EXIT_AFTER_FIRST_FRAME", "1");

    // Without a stack: the start-up view.
    QProcessEnvironment bare = base;
    bare.insert("XDG_DATA_HOME", noStack.path());
    bare.insert("XDG_RUNTIME_DIR", noStack.path());
    std::vector<double> startupView;
    for (int run = 0; run < runs; ++run) {
        const Launch result = launch(bare, false);
        if (result.firstFrame < 0)
            return 1;
        startupView.push_back(result.firstFrame);
    }

    // A normal launch: the stack's client file where the app looks for it, an account past its first run
    // whose session is stored and whose notification introduction is answered.
    BenchStack stack(parser.value("stack"), parser.value("server-cpus"));
    if (!stack.ok()) {
        std::fprintf(stderr, "startup_bench: no stack\n");
        return 1;
    }
    const QString appData = signedIn.path() + "/veloria/stack";
    QDir().mkpath(appData);
    QFile::copy(stack.dataDir() + "/client.json", appData + "/client.json");
    BackendConfig config;
    config.url = stack.serverUrl();
    config.anonKey = QString::fromLatin1(stack.anonKey());
    await(BackendClient::instance().initialize(config));
    await(BackendClient::instance().auth().signUp(
        QStringLiteral("startup-%1@example.test").arg(QUuid::createUuid().toString(QUuid::Id128)),
        QStringLiteral("bench pass"), QJsonObject{{"journey_completed", true}}));
    await(NotificationPermissionService::markIntroductionHandled());

    QProcessEnvironment normal = base;
    normal.insert("XDG_DATA_HOME", signedIn.path());
    normal.insert("XDG_RUNTIME_DIR", signedIn.path());
    normal.insert("VELORIA_EXIT_AFTER_HOME", "1");
    std::vector<double> firstFrame, home;
    for (int run = 0; run < runs; ++run) {
        const Launch result = launch(normal, true);
        if (result.home < 0)
            return 1;
        firstFrame.push_back(result.firstFrame);
        home.push_back(result.home);
    }

    std::printf("startup_bench: %d starts each, against %s%s\n", runs,
                qPrintable(stack.serverUrl().toString()), stack.isOwn() ? " (throwaway stack)" : "");
    print("normal launch, first frame", firstFrame, "   (goal <= 250 ms)");
    print("normal launch, Home drawn", home, "   (the splash alone holds 2,250 ms)");
    std::vector<double> afterSplash;
    for (double ms : home)
        afterSplash.push_back(ms - splashMs);
    print("normal launch, Home drawn - splash", afterSplash, "");
    print("no stack, start-up view drawn", startupView, "");
    return 0;
}
