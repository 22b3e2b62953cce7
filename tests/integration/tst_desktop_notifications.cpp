// Reminders as desktop notifications: the real scheduler on a private session bus with a recording
// notification service, a pinned clock (Clock::set moves time; no test waits for it), and the signed-in user
// on the fixture stack. A click on a notification goes through the shell to its destination.

#include "activity_test_support.h"
#include "core/clock.h"
#include "shell/app_shell.h"
#include "core/navigation/navigator.h"
#include "core/platform/desktop_notification_scheduler.h"
#include "core/store/preference_store.h"
#include "features/reminders/reminders_screen_state.h"
#include "services/community_preferences.h"
#include "services/notification_permission_service.h"
#include "services/reminder_service.h"
#include "session_bus.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace veloria;
using namespace veloria::test;

namespace {

// Monday, 3 March 2025, 09:00 local time.
const QDate monday(2025, 3, 3);
// At 09:00, any 08:00 reminder for that Monday has already passed when a test starts.
const QDateTime mondayMorning(monday, QTime(9, 0));

QDateTime at(QDate day, int hour, int minute = 0)
{
    // No time zone is given, so the result is in local time; the daylight-saving test depends on
    // that.
    return QDateTime(day, QTime(hour, minute));
}

// The user's reminders with one of them switched on at a time on some weekdays.
QList<ReminderModel> withReminder(int id, int hour, int minute, QList<int> weekdays)
{
    // Loads the user's stored reminders and switches on the one with the given id. An id not in
    // the list leaves the list as loaded.
    QList<ReminderModel> list = await(ReminderService::load());
    for (ReminderModel &reminder : list)
        if (reminder.id() == id)
            reminder = reminder.copyWith(hour, minute, weekdays, true);
    return list;
}

} // namespace

// init() gives each test a new notification server, scheduler and user, and cleanup() removes
// them. No planned notification or permission answer carries over between tests.
class DesktopNotificationsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrivateSessionBus> bus;
    std::unique_ptr<FakeNotificationServer> server;
    // Not owning: ReminderService owns the scheduler after setScheduler. The pointer is replaced
    // whenever installScheduler runs again.
    DesktopNotificationScheduler *scheduler = nullptr;

    // A fresh scheduler, as the app has it, on the private bus.
    void installScheduler()
    {
        auto fresh = std::make_unique<DesktopNotificationScheduler>();
        // The raw pointer is taken before the move, since fresh is empty afterwards.
        scheduler = fresh.get();
        ReminderService::setScheduler(std::move(fresh));
    }

    // Waits for the notification service to have been asked n times in all, and no more.
    void expectShown(int n)
    {
        // QTRY waits until n is reached. The short wait and second check make an extra, late
        // notification fail the test.
        QTRY_COMPARE(server->shown.size(), n);
        QTest::qWait(100);
        QCOMPARE(server->shown.size(), n);
    }

private slots:
    void initTestCase()
    {
        bus = std::make_unique<PrivateSessionBus>(); // before anything reaches for the session bus
        initClient();
    }

    void init()
    {
        server = std::make_unique<FakeNotificationServer>();
        QVERIFY(server->start());
        // The scheduler is installed after the server starts; one installed with no server running
        // finds no service, as the screen test shows.
        installScheduler();
        signUpFresh();
        Clock::set(mondayMorning);
        // Removing the stored answer makes every test start with notifications not yet allowed.
        // Tests that need them call requestPermission.
        PreferenceStore::instance().remove(DesktopNotificationScheduler::permissionKey());
    }

    void cleanup()
    {
        // Stops the service before the scheduler is dropped, then clears any click destination and
        // releases the clock before signing out.
        server->stop();
        server.reset();
        ReminderService::setScheduler(nullptr);
        ReminderService::pendingDestination().clear();
        Clock::reset();
        await(BackendClient::instance().auth().signOut());
    }

    void theServiceAndTheUsersChoiceDecideWhatTheScreenSays()
    {
        RemindersScreenState screen;
        // The screen loads asynchronously; its flags mean nothing until loading ends.
        QTRY_VERIFY(!screen.loading());
        // Each emission is one message; messages[n][0] is the text of the n-th.
        QSignalSpy messages(&screen, &RemindersScreenState::message);

        // Not allowed yet: the introduction is due, the page says why nothing will appear and offers the way.
        QVERIFY(await(NotificationPermissionService::shouldShowIntroduction()));
        // canAllow stays true while the permission question is unanswered.
        QTRY_VERIFY(screen.canAllow());
        screen.saveReminders();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages[0][0].toString(),
                 "Preferences saved. Notifications are not allowed, so reminders will not appear.");

        // Allowing records the answer, so canAllow turns false, the delivery note is empty and the
        // introduction is no longer due.
        screen.allowNotifications();
        QTRY_COMPARE(messages.size(), 2);
        QCOMPARE(messages[1][0].toString(),
                 "Notifications allowed. Reminders will appear as desktop notifications.");
        QVERIFY(!screen.canAllow());
        QCOMPARE(screen.deliveryNote(), "");
        QVERIFY(!await(NotificationPermissionService::shouldShowIntroduction())); // answered
        screen.saveReminders();
        QTRY_COMPARE(messages.size(), 3);
        QCOMPARE(messages[2][0].toString(),
                 "Preferences saved. Reminders will appear as desktop notifications.");

        // No notification service on the desktop: nothing is scheduled, and the page says so.
        server->stop();
        // Installed after the server stopped, this scheduler finds no service. initialize()
        // reports false and saving a reminder plans nothing.
        installScheduler();
        QVERIFY(!await(scheduler->initialize()));
        await(ReminderService::save(withReminder(100, 8, 0, {1})));
        QVERIFY(scheduler->planned().isEmpty());
        screen.saveReminders();
        QTRY_COMPARE(messages.size(), 4);
        QCOMPARE(messages[3][0].toString(),
                 "Preferences saved. Reminders cannot appear: this desktop has no notification service.");
        // The note keeps telling the user why reminders cannot appear, and no allow button is
        // offered, since allowing would not help.
        QVERIFY(screen.deliveryNote().contains("no notification service"));
        QVERIFY(!screen.canAllow());
        QVERIFY(!await(NotificationPermissionService::shouldShowIntroduction()));
    }

    // Each weekday of a reminder is planned under the reminder id plus the weekday number, Monday
    // being 1. Reminder 100 on days 1, 3 and 5 gives 101, 103 and 105.
    void weeklyRemindersAppearAtTheirTimesAndReplaceTheirLast()
    {
        await(NotificationPermissionService::requestPermission());
        await(ReminderService::save(withReminder(100, 8, 0, {1, 3, 5})));
        const QHash<int, QDateTime> planned = scheduler->planned();
        QCOMPARE(planned.keys().size(), 3);
        QCOMPARE(planned.value(101), at(monday.addDays(7), 8)); // today's 08:00 has passed
        QCOMPARE(planned.value(103), at(monday.addDays(2), 8));
        QCOMPARE(planned.value(105), at(monday.addDays(4), 8));

        // One minute before the time nothing appears; at 08:00 exactly one notification does.
        Clock::set(at(monday.addDays(2), 7, 59));
        expectShown(0);
        Clock::set(at(monday.addDays(2), 8));
        expectShown(1);
        const auto first = server->shown[0]; // a copy: the list grows below
        QCOMPARE(first.app, "Veloria");
        QCOMPARE(first.summary, "Time in the Word");
        QCOMPARE(first.body, "Take a quiet moment to read and reflect.");
        // replaces 0 means a new notification, not an update of one already on screen.
        QCOMPARE(first.replaces, 0u);
        QVERIFY(first.actions.contains("default"));
        // The icon is sent as a file URL that must point to an existing file.
        QVERIFY(QFile::exists(QUrl(first.icon).toLocalFile()));
        QCOMPARE(first.hints.value("desktop-entry").toString(), "veloria");
        // Once shown, Wednesday's entry moves on a week to day 9.
        QCOMPARE(scheduler->planned().value(103), at(monday.addDays(9), 8));

        // Friday's is a notification of its own; a week later Wednesday's replaces the one still on screen.
        Clock::set(at(monday.addDays(4), 8));
        expectShown(2);
        QCOMPARE(server->shown[1].replaces, 0u);
        Clock::set(at(monday.addDays(9), 8));
        expectShown(3); // Monday's, two days late by now, is skipped
        // A week later, Wednesday's reminder carries the id of its earlier notification, so it
        // updates that one instead of adding another.
        QCOMPARE(server->shown[2].replaces, first.id);

        // Switched off, nothing of it stays planned.
        await(ReminderService::save(ReminderModel::defaults()));
        // The default reminders are all switched off, so saving them clears every planned entry.
        QVERIFY(scheduler->planned().isEmpty());
    }

    // Each row moves the clock from Monday 09:00 and gives how many notifications appear and where
    // Wednesday's next time lands. Forty minutes late is still shown, two hours late is skipped,
    // and after a week only the latest missed one counts.
    void sleepAndClockChanges_data()
    {
        QTest::addColumn<QDateTime>("jumpTo");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QDateTime>("next");
        // A reminder on Wednesdays at 08:00, planned on Monday.
        const QDate wednesday = monday.addDays(2);
        QTest::newRow("woken 40 minutes late: shown once")
            << at(wednesday, 8, 40) << 1 << at(wednesday.addDays(7), 8);
        QTest::newRow("woken two hours late: skipped")
            << at(wednesday, 10) << 0 << at(wednesday.addDays(7), 8);
        QTest::newRow("a week asleep: only the last, 30 minutes late")
            << at(wednesday.addDays(7), 8, 30) << 1 << at(wednesday.addDays(14), 8);
        // Fourteen days earlier at 09:00 is a Monday, so the next Wednesday at 08:00 is two days
        // on, exactly two weeks before the original plan.
        QTest::newRow("clock set back two weeks")
            << at(monday.addDays(-14), 9) << 0 << at(wednesday.addDays(-14), 8);
    }

    void sleepAndClockChanges()
    {
        QFETCH(QDateTime, jumpTo);
        QFETCH(int, shown);
        QFETCH(QDateTime, next);
        await(NotificationPermissionService::requestPermission());
        await(ReminderService::save(withReminder(200, 8, 0, {3})));
        // Every row starts from the Wednesday planned on Monday.
        QCOMPARE(scheduler->planned().value(203), at(monday.addDays(2), 8));
        Clock::set(jumpTo);
        expectShown(shown);
        QCOMPARE(scheduler->planned().value(203), next);
    }

    void aWeeklyReminderKeepsItsHourAcrossDaylightSaving()
    {
        // Europe/Berlin moves to summer time on Sunday, 30 March 2025.
        if (QTimeZone::systemTimeZoneId() != "Europe/Berlin")
            QSKIP("needs TZ=Europe/Berlin (set by ctest)");
        await(NotificationPermissionService::requestPermission());
        await(ReminderService::save(withReminder(700, 8, 0, {7})));
        // The Sunday reminder is shown on 23 March at 08:00 standard time.
        Clock::set(at(QDate(2025, 3, 23), 8));
        expectShown(1);
        const QDateTime next = scheduler->planned().value(707);
        // The next Sunday must still be at 08:00 local time, now at UTC+2. A fixed 7 × 24 hours
        // would have given 09:00.
        QCOMPARE(next, at(QDate(2025, 3, 30), 8));
        QCOMPARE(next.offsetFromUtc(), 2 * 3600);
    }

    void notAllowedShowsNothing()
    {
        // Without requestPermission the reminder is still planned, but nothing reaches the
        // notification service at its time.
        await(ReminderService::save(withReminder(100, 8, 0, {1})));
        QVERIFY(scheduler->planned().contains(101));
        Clock::set(at(monday.addDays(7), 8));
        expectShown(0);
    }

    void theFollowUpAppearsOnceAndGoesWhenSwitchedOff()
    {
        await(NotificationPermissionService::requestPermission());
        await(ReminderService::setMoodFollowUpsEnabled(true));
        Clock::set(at(monday, 10));
        await(ReminderService::scheduleMoodFollowUp("tired"));
        // Scheduled at 10:00, the follow-up with id 800 is planned four hours later, at 14:00.
        QCOMPARE(scheduler->planned().value(800), at(monday, 14));
        Clock::set(at(monday, 14));
        expectShown(1);
        QCOMPARE(server->shown[0].summary, "A gentle moment with God");
        // The body is one of the messages offered for the "tired" mood.
        QVERIFY(ReminderService::followUpMessages("tired").contains(server->shown[0].body));
        // A follow-up is planned once; after showing it leaves the plan, so 18:00 adds nothing.
        QVERIFY(!scheduler->planned().contains(800));
        Clock::set(at(monday, 18));
        expectShown(1);

        Clock::set(at(monday.addDays(1), 10));
        await(ReminderService::scheduleMoodFollowUp("tired"));
        QVERIFY(scheduler->planned().contains(800));
        // Switching follow-ups off removes the one already planned, so 15:00 the next day still
        // shows only the first.
        await(ReminderService::setMoodFollowUpsEnabled(false));
        QVERIFY(!scheduler->planned().contains(800));
        Clock::set(at(monday.addDays(1), 15));
        expectShown(1);
    }

    // Each row names what raised the notification, the tab the shell must end on, and any page
    // pushed above it.
    void clickingANotificationOpensItsDestination_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("page"); // pushed on top of the shell, or ""
        QTest::newRow("Bible reminder") << "100" << 2 << "";
        QTest::newRow("planner reminder") << "300" << 4 << "";
        QTest::newRow("plan tomorrow") << "500" << 4 << "PlannerScreen";
        QTest::newRow("Word Focus reminder") << "600" << 5 << "WordFocusScreen";
        QTest::newRow("check-in follow-up") << "follow-up" << 0 << "";
        QTest::newRow("community activity") << "community" << 3 << "";
    }

    void clickingANotificationOpensItsDestination()
    {
        QFETCH(QString, source);
        QFETCH(int, tab);
        QFETCH(QString, page);
        await(NotificationPermissionService::requestPermission());
        // The navigator is reset to the shell alone, so currentPage names the shell unless a click
        // pushes a page.
        Navigator::instance()->replaceAll("AppShell");
        AppShellState shell;
        // The shell starts on tab 5; rows expecting another tab need the click to switch it.
        shell.setInitialIndex(5);
        shell.start();
        QTRY_COMPARE(shell.index(), 5);

        if (source == "follow-up") {
            await(ReminderService::setMoodFollowUpsEnabled(true));
            await(ReminderService::scheduleMoodFollowUp("grateful"));
            // The follow-up is scheduled at 09:00 and due four hours later, so the clock moves to
            // 13:00.
            Clock::set(mondayMorning.addSecs(4 * 3600));
        } else if (source == "community") {
            // Community activity is shown at once, with no clock move.
            await(ReminderService::showCommunityActivity("Ruth replied to your post", false));
        } else {
            // The data's id is used as a reminder id, due at 10:00 on weekday 1, the pinned
            // Monday.
            await(ReminderService::save(withReminder(source.toInt(), 10, 0, {1})));
            Clock::set(at(monday, 10));
        }
        expectShown(1);
        if (source == "community")
            QCOMPARE(server->shown[0].summary, "Veloria activity");

        // The simulated click is routed through the shell to the destination of that notification.
        server->click(server->shown[0].id);
        QTRY_COMPARE(Navigator::instance()->currentPage(), page.isEmpty() ? QString("AppShell") : page);
        QTRY_COMPARE(shell.index(), tab);
        // The shell consumes the pending destination, leaving none behind.
        QVERIFY(!ReminderService::pendingDestination().value());
    }
};

QTEST_GUILESS_MAIN(DesktopNotificationsTest)
#include "tst_desktop_notifications.moc"
