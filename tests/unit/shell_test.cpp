// The router's table, the shell's tab changes, refreshes, page cache and reminder destinations, the frame's
// layout thresholds and the date header across midnight.
#include "core/clock.h"
#include "core/navigation/app_lifecycle.h"
#include "core/navigation/app_router.h"
#include "core/navigation/navigator.h"
#include "services/journal_service.h"
#include "services/reminder_service.h"
#include "shell/app_shell.h"
#include "shell/navigation_frame.h"

#include <QSignalSpy>
#include <QtTest>

using namespace veloria;

namespace {

// Counts the increments of the refresh notifiers while it lives.
struct Refreshes
{
    // Each spy counts the changed signals of a process-wide notifier from the moment it is built.
    // Where it is built decides which signals a test counts.
    QSignalSpy home{&AppShell::homeRefreshRequested(), &Notifier::changed};
    QSignalSpy journal{&JournalService::changes(), &Notifier::changed};
};

// The initial index must be set before start, which picks the first shown tab from it.
std::unique_ptr<AppShellState> startedShell(int initialIndex)
{
    auto shell = std::make_unique<AppShellState>();
    shell->setInitialIndex(initialIndex);
    shell->start();
    return shell;
}

} // namespace

class ShellTest : public QObject
{
    Q_OBJECT

private slots:
    // Clears the shared clock and any queued reminder destination. Otherwise a destination left by
    // one test would move the next shell.
    void cleanup()
    {
        Clock::reset();
        ReminderService::pendingDestination().clear();
    }

    void routes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("tab");
        QTest::newRow("login") << "/login"
                               << "LoginScreen" << -1;
        QTest::newRow("auth") << "/auth"
                              << "LoginScreen" << -1;
        QTest::newRow("home") << "/home"
                              << "AppShell" << 0;
        QTest::newRow("app") << "/app"
                             << "AppShell" << 0;
        QTest::newRow("journal") << "/journal"
                                 << "AppShell" << 1;
        QTest::newRow("bible") << "/bible"
                               << "AppShell" << 2;
        QTest::newRow("community") << "/community"
                                   << "AppShell" << 3;
        // Names are matched case-sensitively. "/Hub" reaches tab 3, but "/hub" falls to Home, and
        // "/Planner" falls to Home while "/planner" reaches tab 4.
        QTest::newRow("Hub") << "/Hub"
                             << "AppShell" << 3;
        QTest::newRow("hub, lower case") << "/hub"
                                         << "AppShell" << 0;
        QTest::newRow("Planner, capital") << "/Planner"
                                          << "AppShell" << 0;
        QTest::newRow("planner") << "/planner"
                                 << "AppShell" << 4;
        QTest::newRow("profile") << "/profile"
                                 << "AppShell" << 5;
        // Unknown names and the empty name both open the shell on Home rather than failing.
        QTest::newRow("unknown") << "/settings"
                                 << "AppShell" << 0;
        QTest::newRow("empty") << ""
                               << "AppShell" << 0;
    }

    void routes()
    {
        QFETCH(QString, name);
        QFETCH(QString, page);
        QFETCH(int, tab);
        const Route route = AppRouter::generateRoute(name);
        QCOMPARE(route.page, page);
        // Login routes carry startInSignup = false instead of an initialIndex.
        if (tab < 0)
            QCOMPARE(route.properties.value("startInSignup"), QVariant(false));
        else
            QCOMPARE(route.properties.value("initialIndex").toInt(), tab);
        // Every route leads to a page the app has.
        QVERIFY(AppShell::pageExists(route.page));
    }

    void initialIndexIsClamped_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("shown");
        // The initial index is held to the six tabs 0..5.
        QTest::newRow("9 opens Profile") << 9 << 5;
        QTest::newRow("-1 opens Home") << -1 << 0;
        QTest::newRow("3 stays") << 3 << 3;
    }

    void initialIndexIsClamped()
    {
        QFETCH(int, initial);
        QFETCH(int, shown);
        // The spies exist before start, so any refresh raised by starting would be counted.
        Refreshes refreshes;
        auto shell = startedShell(initial);
        QCOMPARE(shell->index(), shown);
        // createdTabs is a bit mask with one bit per built tab. Starting on tab 3 gives 1 << 3 =
        // 8.
        QCOMPARE(shell->createdTabs(), 1 << shown);
        // Starting is not a tab change: no refresh.
        QCOMPARE(refreshes.home.count(), 0);
        QCOMPARE(refreshes.journal.count(), 0);
    }

    void tabChangesRaiseTheirRefresh_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("homeRefreshes");
        QTest::addColumn<int>("journalRefreshes");
        // Only entering Home raises a home refresh, and only entering Journal raises a journal
        // refresh. Re-selecting the current tab raises neither.
        QTest::newRow("to Home") << 3 << 0 << 1 << 0;
        QTest::newRow("to Journal") << 0 << 1 << 0 << 1;
        QTest::newRow("to Bible") << 0 << 2 << 0 << 0;
        QTest::newRow("to Community") << 0 << 3 << 0 << 0;
        QTest::newRow("to Planner") << 1 << 4 << 0 << 0;
        QTest::newRow("to Profile") << 0 << 5 << 0 << 0;
        QTest::newRow("Home again") << 0 << 0 << 0 << 0;
        QTest::newRow("Journal again") << 1 << 1 << 0 << 0;
    }

    void tabChangesRaiseTheirRefresh()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, homeRefreshes);
        QFETCH(int, journalRefreshes);
        auto shell = startedShell(from);
        // The spies are built after start, so only signals from changeTab are counted.
        Refreshes refreshes;
        QSignalSpy redraws(shell.get(), &AppShellState::indexChanged);
        shell->changeTab(to);
        QCOMPARE(shell->index(), to);
        QCOMPARE(redraws.count(), 1); // also when the tab stays
        QCOMPARE(refreshes.home.count(), homeRefreshes);
        QCOMPARE(refreshes.journal.count(), journalRefreshes);
    }

    void visitedSectionsAreKept()
    {
        auto shell = startedShell(0);
        shell->changeTab(3);
        shell->changeTab(5);
        shell->changeTab(3);
        // The bits for 0, 3 and 5 give 1 + 8 + 32 = 41. Returning to tab 3 adds nothing.
        QCOMPARE(shell->createdTabs(), (1 << 0) | (1 << 3) | (1 << 5));
        // An index outside the tabs shows Home.
        shell->changeTab(7);
        QCOMPARE(shell->shownIndex(), 0);
        QCOMPARE(shell->currentPage(), QString("HomeScreen"));
        // Sections not built yet fill their slot with the placeholder.
        QCOMPARE(shell->slotPage(1), AppShell::pageExists("JournalScreen") ? QString("JournalScreen")
                                                                           : QString("SectionPlaceholder"));
    }

    void homeRequestsAndResumesReachTheShell()
    {
        auto shell = startedShell(4);
        Refreshes refreshes;
        // A home request moves the shell from tab 4 to Home and counts as one home refresh.
        AppShell::homeRequested().increment();
        QCOMPARE(shell->index(), 0);
        QCOMPARE(refreshes.home.count(), 1);

        // Resuming raises one refresh of each kind.
        AppLifecycle::instance()->notifyResumed();
        QCOMPARE(refreshes.home.count(), 2);
        QCOMPARE(refreshes.journal.count(), 1);

        // A closed shell hears nothing.
        shell.reset();
        AppShell::homeRequested().increment();
        AppLifecycle::instance()->notifyResumed();
        QCOMPARE(refreshes.home.count(), 2);
        QCOMPARE(refreshes.journal.count(), 1);
    }

    void reminderDestinations_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("tab");
        // The shell starts on tab 5. "word_focus" leaves it there, and any unlisted destination
        // goes to Bible (tab 2).
        QTest::newRow("word focus keeps the tab") << "word_focus" << 5;
        QTest::newRow("community") << "community" << 3;
        QTest::newRow("check-in") << "faith_check_in" << 0;
        QTest::newRow("tomorrow") << "tomorrow" << 4;
        QTest::newRow("planner") << "planner" << 4;
        QTest::newRow("bible") << "bible" << 2;
        QTest::newRow("anything else") << "verse_of_the_day" << 2;
    }

    void reminderDestinations()
    {
        QFETCH(QString, destination);
        QFETCH(int, tab);
        auto shell = startedShell(5);
        ReminderService::pendingDestination().set(destination);
        QCOMPARE(shell->index(), tab);
        // Handled once: the value is cleared before acting.
        QVERIFY(!ReminderService::pendingDestination().value());
    }

    void aTapBeforeTheShellWaitsForItsFirstFrame()
    {
        // A destination queued before the shell exists is not applied during start: the index is
        // still 0 right after. QTRY_COMPARE then spins the event loop until the switch to
        // Community happens.
        ReminderService::pendingDestination().set(QString("community"));
        auto shell = startedShell(0);
        QCOMPARE(shell->index(), 0);
        QTRY_COMPARE(shell->index(), 3);
        QVERIFY(!ReminderService::pendingDestination().value());
    }

    void selectTabFindsTheEnclosingShell()
    {
        QObject root;
        auto *shell = new AppShellState(&root);
        shell->start();
        QObject section(&root);
        QObject button(&section);
        // The shell sits beside the button's section under a shared root, not above it, yet
        // selectTab still reaches it.
        AppShell::selectTab(&button, 2);
        QCOMPARE(shell->index(), 2);

        QObject outside;
        // An object with no parent finds no shell, and the index stays 2.
        AppShell::selectTab(&outside, 4); // no shell above: nothing happens
        QCOMPARE(shell->index(), 2);
    }

    void communityAlerts_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<bool>("alert");
        QTest::addColumn<bool>("isPost");
        // An alert needs a non-empty message. isPost is true only for type "new_post".
        QTest::newRow("new post") << QJsonObject{{"message", "Ana shared a post"}, {"type", "new_post"}}
                                  << true << true;
        QTest::newRow("reply") << QJsonObject{{"message", "Ana replied"}, {"type", "comment"}} << true
                               << false;
        QTest::newRow("empty message")
            << QJsonObject{{"message", ""}, {"type", "new_post"}} << false << false;
        QTest::newRow("missing message") << QJsonObject{{"type", "like"}} << false << false;
        // A null message is treated like a missing one.
        QTest::newRow("null message") << QJsonObject{{"message", QJsonValue()}} << false << false;
    }

    void communityAlerts()
    {
        QFETCH(QJsonObject, row);
        QFETCH(bool, alert);
        QFETCH(bool, isPost);
        const auto result = AppShell::alertFor(row);
        QCOMPARE(result.has_value(), alert);
        if (result) {
            QCOMPARE(result->message, row.value("message").toString());
            QCOMPARE(result->isPost, isPost);
        }
    }

    void frameLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("sideBar");
        QTest::addColumn<bool>("promotion");
        QTest::addColumn<bool>("wordFocusButton");
        QTest::addColumn<int>("headerMargin");
        QTest::addColumn<int>("inset");
        // Each pair of rows sits on both sides of a boundary. Width 1050 against 1049 switches
        // wide mode, side bar 246 against 84 and inset 20 against 10. Height 700 against 699
        // switches the promotion. Width 720 against 719 switches the Word Focus button. At width
        // 599 the header margin is 16 instead of 28.
        QTest::newRow("1050 x 700") << 1050 << 700 << true << 246 << true << true << 28 << 20;
        QTest::newRow("1050 x 699") << 1050 << 699 << true << 246 << false << true << 28 << 20;
        QTest::newRow("1049 x 800") << 1049 << 800 << false << 84 << false << true << 28 << 10;
        QTest::newRow("720 x 800") << 720 << 800 << false << 84 << false << true << 28 << 10;
        QTest::newRow("719 x 800") << 719 << 800 << false << 84 << false << false << 28 << 10;
        QTest::newRow("599 x 800") << 599 << 800 << false << 84 << false << false << 16 << 10;
    }

    void frameLayout()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        NavigationFrameLayout layout;
        layout.setWidth(width);
        layout.setHeight(height);
        QVERIFY(layout.desktop());
        QTEST(layout.wide(), "wide");
        QTEST(layout.sideBarWidth(), "sideBar");
        QTEST(layout.showPromotion(), "promotion");
        QTEST(layout.wordFocusButton(), "wordFocusButton");
        QTEST(layout.headerMargin(), "headerMargin");
        QTEST(layout.contentInset(), "inset");

        // The compact layout has no wide side bar at any size.
        layout.setCompact(true);
        QVERIFY(!layout.desktop());
        QVERIFY(!layout.wide());
        QVERIFY(!layout.showPromotion());
    }

    void headerTitleNamesTheSection()
    {
        NavigationFrameLayout layout;
        layout.setSelectedIndex(3);
        // The title is a fixed prefix and the upper-cased label of the selected tab, here index 3.
        QCOMPARE(layout.headerTitle(), QString("MY VELORIA / COMMUNITY"));
        QCOMPARE(layout.labels(),
                 QStringList({"Home", "Journal", "Bible", "Community", "Planner", "Profile"}));
    }

    void dateTurnsOverAtMidnight()
    {
        // The clock starts at 23:59:59.400. Advancing 700 ms reaches 00:00:00.100 the next day,
        // and QTRY polls for up to 1000 ms until the text changes.
        Clock::set(QDateTime(QDate(2025, 3, 4), QTime(23, 59, 59, 400)));
        CurrentDateState date;
        QCOMPARE(date.text(), QString("Tuesday, 4 March"));
        // The clock passes midnight with no user action: the line follows within moments.
        Clock::advance(std::chrono::milliseconds(700));
        QTRY_COMPARE_WITH_TIMEOUT(date.text(), QString("Wednesday, 5 March"), 1000);
        // And keeps aiming at the next midnight.
        Clock::set(QDateTime(QDate(2025, 3, 6), QTime(0, 0, 0, 200)));
        QTRY_COMPARE_WITH_TIMEOUT(date.text(), QString("Thursday, 6 March"), 1000);
    }

    void dateCatchesUpOnResume()
    {
        Clock::set(QDateTime(QDate(2025, 3, 4), QTime(9, 0)));
        CurrentDateState date;
        // Days pass in the background with timers stopped; the return shows the new date at once.
        Clock::set(QDateTime(QDate(2025, 3, 9), QTime(8, 0)));
        // No polling is needed here: the resume updates the text before notifyResumed returns.
        AppLifecycle::instance()->notifyResumed();
        QCOMPARE(date.text(), QString("Sunday, 9 March"));
    }

    // The machine sleeps over midnight while the window keeps focus: no resume, and the midnight timer
    // (monotonic) has not run out. The wall clock moved on without telling anyone.
    void dateCatchesUpAfterSleepOverMidnight()
    {
        Clock::set(QDateTime(QDate(2025, 3, 4), QTime(22, 0)));
        CurrentDateState date;
        // A 50 ms wall check lets the polling notice the silent jump well inside the 1000 ms
        // timeout.
        date.setWallCheckInterval(std::chrono::milliseconds(50));
        {
            // The blocker stops Clock from announcing this change. Only the periodic wall check
            // can then find the new date.
            const QSignalBlocker silentClock(Clock::instance());
            Clock::set(QDateTime(QDate(2025, 3, 5), QTime(7, 30)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(date.text(), QString("Wednesday, 5 March"), 1000);
    }
};

QTEST_MAIN(ShellTest)
#include "shell_test.moc"
