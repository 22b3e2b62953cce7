// Peak memory of the app after every section, with a large account: 5,000 journal entries in 30 notebooks,
// 10,000 activity rows over 3 years, a feed of 1,000 posts by 50 members (the user among them) with 20,000
// likes and 5,000 comments, and 200 tasks. The app starts as the user starts it (a running stack, the stored
// session of an account past its first run) in a process of its own, which walks it by pressing what the
// user presses: each section in the side bar, the pages opened from them (comments, activity, calendar,
// booklet, settings, reminders, Word Focus), and the Journal again last. After each step (once the process's
// memory has settled) it prints the peak resident size (VmHWM), and at the end the resident anonymous and
// file-backed memory, against the 150 MB goal. A first launch on the device (it syncs the activity rows
// into the device store) is not counted; then the median of 3 launches. The renderer is the app's own
// choice; QSG_RHI_BACKEND=opengl forces OpenGL. Runs on a private display unless one is set; starts a
// throwaway stack unless --stack names a running one (whose data then grows by the seed).
//   sections_bench [--stack DIR] [--runs N] [--server-cpus 0,1] [--wrap "heaptrack -o FILE"]

#include "app_root/app_window.h"
#include "app_root/background_mode.h"
#include "bench_accounts.h"
#include "bench_display.h"
#include "bench_stack.h"
#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/navigation/navigator.h"
#include "services/notification_permission_service.h"
#include "task_wait.h"
#include "ui_harness.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <map>

using namespace veloria;
using veloria::test::await;

namespace {

constexpr double goalMb = 150;

// Sizes in kB from /proc/self/status.
struct Memory
{
    long hwm = 0, rss = 0, anon = 0, file = 0;
};

Memory readMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    Memory memory;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        const long kb = fields[1].toLong();
        if (fields[0] == "VmHWM:")
            memory.hwm = kb;
        else if (fields[0] == "VmRSS:")
            memory.rss = kb;
        else if (fields[0] == "RssAnon:")
            memory.anon = kb;
        else if (fields[0] == "RssFile:")
            memory.file = kb;
    }
    return memory;
}

// The walk, in the app's own process: what main does, then the presses.
class Walk
{
public:
    explicit Walk(QQuickWindow *window) : window(window) {}

    bool run()
    {
        if (!QTest::qWaitForWindowExposed(window) || !ui::showsShellOnHome(window))
            return fail("the shell never showed Home");
        shellDepth = navigator->depth();
        const QSGRendererInterface::GraphicsApi api = window->rendererInterface()->graphicsApi();
        std::printf("renderer\t%s\n", api == QSGRendererInterface::Software ? "software"
                                      : api == QSGRendererInterface::OpenGL ? "OpenGL"
                                                                            : "another RHI backend");
        settle("Home");
        if (!openSection(1, "journalCardTitle"))
            return fail("no journal entry shown");
        settle("Journal");
        if (!openSection(2, "section2"))
            return fail("no Bible section");
        settle("Bible");
        if (!openSection(3, {}))
            return fail("no Community section");
        // A first visit greets with the community guide; the user closes it.
        if (QTest::qWaitFor([&] { return navigator->currentPage() == QLatin1String("CommunityGuide"); },
                            3000)) {
            if (!press("guideCloseButton") || !backAtShell())
                return fail("the community guide did not close");
        }
        if (!QTest::qWaitFor([&] { return ui::findShown(window, "commentsButton") != nullptr; }, 20000))
            return fail("no post shown");
        settle("Community");
        if (!openOver("commentsButton", "Comments") || !openOver("activityButton", "Activity"))
            return false;
        if (!openSection(4, "plannerCalendarButton"))
            return fail("no Planner section");
        settle("Planner");
        if (!openOver("plannerCalendarButton", "Calendar") || !openOver("plannerBookletButton", "Booklet"))
            return false;
        if (!openSection(5, "profileTabs"))
            return fail("no Profile section");
        settle("Profile");
        // Settings, and Reminders opened from it.
        if (!press("settingsButton") || !deeper(1))
            return fail("Settings did not open");
        settle("Settings");
        if (!press("tileReminders") || !deeper(2))
            return fail("Reminders did not open");
        settle("Reminders");
        ui::pressKey(window, Qt::Key_Escape);
        if (!deeper(1))
            return fail("Reminders did not close");
        QTest::qWait(500); // the page transition back
        ui::pressKey(window, Qt::Key_Escape);
        if (!backAtShell())
            return fail("Settings did not close");
        if (!openOver("wordFocusButton", "Word Focus"))
            return false;
        if (!openSection(1, "journalCardTitle"))
            return fail("no journal entry shown again");
        settle("Journal again");
        const Memory end = readMemory();
        std::printf("end\t%ld\t%ld\t%ld\n", end.hwm, end.anon, end.file);
        std::fflush(stdout);
        return true;
    }

private:
    QQuickWindow *window;
    Navigator *navigator = Navigator::instance();
    int shellDepth = 1;

    bool fail(const char *why)
    {
        std::fprintf(stderr, "sections_bench: %s (page %s)\n", why, qPrintable(navigator->currentPage()));
        return false;
    }

    bool press(const char *objectName)
    {
        // Pages below the one in view keep their items under the same names: the one on screen.
        QQuickItem *item = nullptr;
        if (!QTest::qWaitFor([&] { return (item = ui::findShown(window, objectName)) != nullptr; }, 20000))
            return false;
        ui::clickWhenSettled(window, item);
        return true;
    }

    bool deeper(int pages)
    {
        return QTest::qWaitFor([&] { return navigator->depth() == shellDepth + pages; }, 10000);
    }

    bool backAtShell()
    {
        return QTest::qWaitFor([&] { return navigator->depth() == shellDepth; }, 10000);
    }

    // A side bar destination; done once `shows` (an objectName) is on screen, or the section is.
    bool openSection(int index, const char *shows)
    {
        if (!press(qPrintable(QStringLiteral("destination%1").arg(index))))
            return false;
        const QString wanted = shows ? QString::fromLatin1(shows) : QStringLiteral("section%1").arg(index);
        return QTest::qWaitFor([&] { return ui::findShown(window, wanted) != nullptr; }, 20000);
    }

    // A page opened over the section by one of its controls, measured, then left with Esc.
    bool openOver(const char *opener, const char *name)
    {
        if (!press(opener) || !deeper(1))
            return fail(qPrintable(QStringLiteral("%1 did not open").arg(QLatin1String(name))));
        settle(name);
        ui::pressKey(window, Qt::Key_Escape);
        if (!backAtShell())
            return fail(qPrintable(QStringLiteral("%1 did not close").arg(QLatin1String(name))));
        return true;
    }

    // Waits until the resident size has held still for a second (reads, decoding and layout over), then
    // prints the step's figures.
    void settle(const char *step)
    {
        QElapsedTimer waited;
        waited.start();
        long last = readMemory().rss;
        int stillTicks = 0;
        while (stillTicks < 4 && waited.elapsed() < 15000) {
            QTest::qWait(250);
            const long now = readMemory().rss;
            stillTicks = std::abs(now - last) < 512 ? stillTicks + 1 : 0;
            last = now;
        }
        const Memory memory = readMemory();
        std::printf("step\t%s\t%ld\t%ld\n", step, memory.hwm, memory.rss);
        std::fflush(stdout);
    }
};

int walk(int argc, char **argv)
{
    prepareApplication();
    QApplication app(argc, argv);
    setUpApplication(app);
    AppWindow window(false);
    if (!window.window())
        return 1;
    BackgroundMode backgroundMode(window, false);
    return Walk(window.window()).run() ? 0 : 1;
}

struct Run
{
    std::vector<std::pair<QString, long>> steps; // VmHWM after each step
    Memory end;
    QString renderer;
};

bool launch(const QProcessEnvironment &env, const QString &wrap, Run &run)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList command = QProcess::splitCommand(wrap);
    command << QCoreApplication::applicationFilePath() << QStringLiteral("--walk");
    process.start(command.takeFirst(), command);
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        std::fprintf(stderr, "sections_bench: the walk did not end\n");
        return false;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields[0] == "renderer" && fields.size() == 2)
            run.renderer = QString::fromLatin1(fields[1]);
        else if (fields[0] == "step" && fields.size() == 4)
            run.steps.emplace_back(QString::fromUtf8(fields[1]), fields[2].toLong());
        else if (fields[0] == "end" && fields.size() == 4)
            run.end = {fields[1].toLong(), 0, fields[2].toLong(), fields[3].toLong()};
    }
    return process.exitCode() == 0 && run.end.hwm > 0;
}

double mb(long kb)
{
    return kb / 1024.0;
}

long median(std::vector<long> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[argc - 1], "--walk") == 0)
        return walk(argc, argv);
    runOnADisplay(argc, argv);
    // The session goes to the data folder's secret file (never a desktop keyring), where the app finds it.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"stack", "Data folder of a running stack", "dir"});
    parser.addOption({"runs", "Measured launches", "n", "3"});
    parser.addOption({"wrap", "A command to run the app's process under (a profiler)", "command"});
    parser.addOption({"server-cpus", "Cores for a throwaway stack's server", "list", "0,1"});
    parser.process(app);
    const int runs = std::max(1, parser.value("runs").toInt());

    BenchStack stack(parser.value("stack"), parser.value("server-cpus"));
    if (!stack.ok()) {
        std::fprintf(stderr, "sections_bench: no stack\n");
        return 1;
    }
    const QString appStack = data.path() + "/veloria/stack";
    QDir().mkpath(appStack);
    QFile::copy(stack.dataDir() + "/client.json", appStack + "/client.json");
    BackendConfig config;
    config.url = stack.serverUrl();
    config.anonKey = QString::fromLatin1(stack.anonKey());
    BackendClient &client = BackendClient::instance();
    await(client.initialize(config));

    QElapsedTimer seedTimer;
    seedTimer.start();
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(10);
    // Member 0 is the user: past the first-run journey, signed in, its session stored.
    const QStringList members = bench::signUpMembers(stack, tag, 50, {{"journey_completed", true}});
    if (members.isEmpty())
        return 1;
    const QString userId = members.first();
    await(client.auth().signInWithPassword(QStringLiteral("bench-%1-0@example.test").arg(tag),
                                           QStringLiteral("bench pass")));
    await(NotificationPermissionService::markIntroductionHandled());
    bench::seedJournal(userId, 5000, 30);
    if (!bench::seedActivity(stack, userId, 10000, 3 * 365) ||
        !bench::seedFeed(stack, members, tag, 1000, 20, 5) || !bench::seedTasks(stack, userId, 200))
        return 1;
    std::printf("sections_bench: seeded in %.1f s, against %s%s\n", seedTimer.elapsed() / 1000.0,
                qPrintable(stack.serverUrl().toString()), stack.isOwn() ? " (throwaway stack)" : "");
    std::fflush(stdout);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.insert("XDG_DATA_HOME", data.path());
    env.insert("XDG_RUNTIME_DIR", data.path());
    Run first;
    if (!launch(env, parser.value("wrap"), first))
        return 1;
    std::vector<Run> measured(runs);
    for (Run &run : measured)
        if (!launch(env, parser.value("wrap"), run))
            return 1;

    std::printf("  renderer: %s; VmHWM after each step, median of %d launches (first launch on the device "
                "not counted)\n",
                qPrintable(measured.front().renderer), runs);
    for (size_t step = 0; step < measured.front().steps.size(); ++step) {
        std::vector<long> values;
        QString line;
        for (const Run &run : measured) {
            values.push_back(run.steps.at(step).second);
            line += QStringLiteral(" %1").arg(mb(run.steps.at(step).second), 6, 'f', 1);
        }
        std::printf("  %-16s %7.1f MB   (runs:%s; first launch %.1f)\n",
                    qPrintable(measured.front().steps[step].first), mb(median(values)), qPrintable(line),
                    step < first.steps.size() ? mb(first.steps[step].second) : 0.0);
    }
    std::vector<long> hwm, anon, file;
    for (const Run &run : measured) {
        hwm.push_back(run.end.hwm);
        anon.push_back(run.end.anon);
        file.push_back(run.end.file);
    }
    const double peak = mb(median(hwm));
    std::printf("  peak RSS after every section %7.1f MB   goal <= %.0f MB %s\n", peak, goalMb,
                peak <= goalMb ? "(met)" : "(MISSED)");
    std::printf("  at the end: RssAnon %.1f MB, RssFile %.1f MB\n", mb(median(anon)), mb(median(file)));
    return 0;
}
