// The Journal tab as the user waits for it, on a display against a local stack, for an account with 5,000
// entries in 30 notebooks: from creating the tab's page to its first cards drawn (and to the whole history
// read, which the search waits for), and from one search keystroke (a key press into the search field) to
// the next frame drawn. Prints peak memory too. Runs on a private display unless one is set; starts a
// throwaway stack unless --stack names a running one.
//   journal_screen_bench [--stack DIR] [--rounds N] [--server-cpus 0,1]

#include "app_root/app_window.h"
#include "bench_accounts.h"
#include "bench_display.h"
#include "bench_stack.h"
#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/navigation/navigator.h"
#include "core/platform/secret_store.h"
#include "features/journal/journal_screen_state.h"
#include "task_wait.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

using namespace veloria;
using veloria::test::await;

namespace {

double millis(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Items by objectName through the visual tree (delegates and headers are not QObject children of the page).
QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findIn(child, name))
            return found;
    return nullptr;
}

// Runs the event loop until the next frame has been drawn (or a second passed).
void waitFrame(QQuickWindow *window)
{
    QEventLoop loop;
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    window->update();
    loop.exec();
}

double at(std::vector<double> samples, double q)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(q * (samples.size() - 1) + 0.5))];
}

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    runOnADisplay(argc, argv);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    prepareApplication();
    QGuiApplication app(argc, argv);
    setUpApplication(app);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("stack"), QStringLiteral("Data folder of a running stack"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Openings of the tab"), QStringLiteral("n"),
                      QStringLiteral("5")});
    parser.addOption({QStringLiteral("server-cpus"), QStringLiteral("Cores for a throwaway stack's server"),
                      QStringLiteral("list"), QStringLiteral("0,1")});
    parser.process(app);
    const int rounds = std::max(3, parser.value(QStringLiteral("rounds")).toInt());

    BenchStack stack(parser.value(QStringLiteral("stack")), parser.value(QStringLiteral("server-cpus")));
    if (!stack.ok()) {
        std::fprintf(stderr, "journal_screen_bench: no stack\n");
        return 1;
    }
    BackendConfig config;
    config.url = stack.serverUrl();
    config.anonKey = QString::fromLatin1(stack.anonKey());
    config.secretService = QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::Id128);
    BackendClient &client = BackendClient::instance();
    await(client.initialize(config));
    const auto signedUp = await(client.auth().signUp(
        QStringLiteral("bench-%1@example.test").arg(QUuid::createUuid().toString(QUuid::Id128)),
        QStringLiteral("bench pass"), {}));
    const QString userId = signedUp.user->id;

    // 5,000 entries of a few hundred words in 30 notebooks.
    constexpr int entries = 5000;
    bench::seedJournal(userId, entries, 30);

    // A window as the shell's: the page is created inside an engine that already runs, as on a first visit
    // of the tab. The first opening also compiles the page's components and warms the connection.
    AppWindow host(Navigator::instance()->pageUrl(QStringLiteral("CommunityGuide")));
    QQuickWindow *quick = host.window();
    quick->resize(1280, 860);
    waitFrame(quick);
    std::vector<double> opened, complete, keystrokes;
    double cold = 0;
    for (int round = 0; round < rounds + 1; ++round) {
        QElapsedTimer timer;
        timer.start();
        QQmlComponent component(&host.engine(),
                                Navigator::instance()->pageUrl(QStringLiteral("JournalScreen")));
        std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem *>(component.create()));
        if (!page) {
            std::fprintf(stderr, "journal_screen_bench: %s\n", qPrintable(component.errorString()));
            return 1;
        }
        page->setParentItem(quick->contentItem());
        page->setSize(quick->contentItem()->size());
        auto *state = page->findChild<JournalScreenState *>();
        while (state && (state->loading() || !findIn(page.get(), QStringLiteral("journalCardTitle"))) &&
               millis(timer) < 60000)
            QTest::qWait(1);
        waitFrame(quick);
        const double shown = millis(timer);
        // The newest cards come first; the search waits for the whole history.
        while (state && state->loadingMore() && millis(timer) < 60000)
            QTest::qWait(1);
        const double whole = millis(timer);
        if (!state || state->visibleCount() != entries) {
            std::fprintf(stderr, "journal_screen_bench: %d entries shown\n",
                         state ? state->visibleCount() : -1);
            return 1;
        }
        if (round == 0) {
            cold = shown;
        } else {
            opened.push_back(shown);
            complete.push_back(whole);
        }

        // Typing a search word letter by letter, then deleting it: each key to the next frame drawn.
        QQuickItem *search = findIn(page.get(), QStringLiteral("journalSearch"));
        search->forceActiveFocus();
        const QString typed = QStringLiteral("mercy bread");
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < typed.size() * 2; ++i) {
                timer.start();
                if (i < typed.size())
                    QTest::keyClick(quick, typed.at(i).toLatin1());
                else
                    QTest::keyClick(quick, Qt::Key_Backspace);
                waitFrame(quick);
                if (round > 0)
                    keystrokes.push_back(millis(timer));
            }
        }
    }

    std::printf("journal_screen_bench: %d entries in 30 notebooks, against %s%s\n", entries,
                qPrintable(stack.serverUrl().toString()), stack.isOwn() ? " (throwaway stack)" : "");
    std::printf("  Journal tab shown, cold       %7.1f ms   (first visit in this process)\n", cold);
    std::printf(
        "  Journal tab shown and drawn   median %7.1f ms   max %7.1f ms   goal <= 300 ms   (%zu openings)\n",
        at(opened, 0.5), at(opened, 1.0), opened.size());
    std::printf("  every entry loaded            median %7.1f ms   max %7.1f ms\n", at(complete, 0.5),
                at(complete, 1.0));
    std::printf(
        "  search keystroke -> next frame  p50 %6.1f ms   p95 %6.1f ms   goal p95 <= 16 ms   (%zu keys)\n",
        at(keystrokes, 0.5), at(keystrokes, 0.95), keystrokes.size());
    std::printf("  peak RSS %ld MB\n", peakRssMb());
    await(SecretStore(config.secretService).remove(QStringLiteral("session")));
    return 0;
}
