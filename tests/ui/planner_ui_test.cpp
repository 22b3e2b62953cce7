// The planner's pages in the real window against the local stack: the day page, the schedule dialog, the
// calendar (month and week, with device events), the booklet and a saved day, in both themes.

#include "ui_harness.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/clock.h"
#include "core/navigation/navigator.h"
#include "core/platform/device_calendar.h"
#include "core/theme/veloria_theme.h"
#include "services/planner_service.h"
#include "task_wait.h"

#include <QDir>
#include <QFile>
#include <QUuid>

using namespace veloria;
using veloria::test::await;

namespace {

// A fixed day of the one month every test here uses, in local time: for example, at(5, 9) is the
// fifth at 09:00.
QDateTime at(int d, int h = 0, int m = 0)
{
    return QDateTime(QDate(2025, 3, d), QTime(h, m));
}

// Depth-first in tree order. A hidden item is skipped along with all its children. The order
// matters to booklet, which compares indexOf positions.
void collectTexts(QQuickItem *item, QStringList &out)
{
    // Hidden parents cut off their whole subtree, so text left in closed dialogs is not collected.
    if (!ui::isShown(item))
        return;
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty())
        out.append(text.toString());
    for (QQuickItem *child : item->childItems())
        collectTexts(child, out);
}

// Every text shown in the window, popups included.
QStringList shownTexts(QQuickWindow *window)
{
    QStringList out;
    collectTexts(window->contentItem(), out);
    return out;
}

// Device calendars of March 2025 in the data folder.
void writeCalendar()
{
    // mkpath creates the data folder if it is missing.
    QDir().mkpath(DeviceCalendar::calendarFolder());
    QFile file(DeviceCalendar::calendarFolder() + "/family.ics");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Family holds an all-day event, and an evening event that repeats weekly four times. Church,
    // below, holds one event that runs past midnight; the calendar names become the categories
    // checked later.
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Veloria//EN\r\nX-WR-CALNAME:Family\r\n"
               "BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20250101T000000Z\r\nDTSTART;VALUE=DATE:20250305\r\n"
               "DTEND;VALUE=DATE:20250306\r\nSUMMARY:Anna's birthday\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:b\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250303T183000\r\n"
               "DTEND:20250303T200000\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\nSUMMARY:Bible study\r\nEND:VEVENT\r\n"
               "END:VCALENDAR\r\n");
    // The church file is not closed by hand: QFile closes it when it leaves scope at the end of
    // the function.
    file.close();
    QFile church(DeviceCalendar::calendarFolder() + "/church.ics");
    QVERIFY(church.open(QIODevice::WriteOnly | QIODevice::Truncate));
    church.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Veloria//EN\r\nX-WR-CALNAME:Church\r\n"
                 "BEGIN:VEVENT\r\nUID:c\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250306T230000\r\n"
                 "DTEND:20250307T010000\r\nSUMMARY:Night of prayer\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
}

} // namespace

// initTestCase fixes the clock and seeds tasks, saved days and calendar files; every test then
// opens a page and reads its state object and visible texts.
class PlannerUiTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppWindow> open(const QString &page, const QVariantMap &properties = {})
    {
        // The page URL comes from the navigator's page name, and properties are passed to the
        // page.
        auto window = std::make_unique<AppWindow>(Navigator::instance()->pageUrl(page), properties);
        window->window()->resize(1100, 900);
        // Laid out at the final size before anything is checked or grabbed.
        QTest::qWaitForWindowExposed(window->window());
        // Waits up to 2 s for the 1100 px width to reach the content item; the result is not
        // checked, so a slower resize only risks a screenshot taken at another size.
        QTest::qWaitFor([&] { return window->window()->contentItem()->width() == 1100; }, 2000);
        return window;
    }

    // Returns the page's screenState object, or null when no item has that objectName.
    static QObject *stateOf(QQuickWindow *window, const QString &page)
    {
        QQuickItem *item = ui::findItem(window, page);
        return item ? item->property("screenState").value<QObject *>() : nullptr;
    }

    static void setTheme(bool dark)
    {
        VeloriaTheme::instance()->setMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        // The theme change is finished at once, so texts and screenshots never catch a colour
        // transition halfway.
        VeloriaTheme::instance()->finishAnimation();
    }

    static QString suffix(bool dark) { return dark ? "dark" : "light"; }

private slots:
    void initTestCase()
    {
        ui::trapMessages();
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_DIR"))
            QSKIP("needs the local stack fixture");
        // The clock is fixed on the fifth at 09:00, which the date labels, the picker's starting
        // time and "today" all follow.
        Clock::set(at(5, 9));
        await(BackendClient::instance().initialize());
        // A random 12-character UUID part gives each run a new account.
        const QString email =
            "planner-" + QUuid::createUuid().toString(QUuid::Id128).left(12) + "@example.test";
        await(BackendClient::instance().auth().signUp(email, "pass word 1"));

        // Three tasks for the fifth; after reading them back, one is ticked done and the list's
        // middle entry gets High priority at 07:30. These are the struck title and the priority
        // texts checked later.
        await(PlannerService::addTask("Read Psalm 23", at(5)));
        await(PlannerService::addTask("Call Anna about Sunday", at(5)));
        await(PlannerService::addTask("Prepare the small-group questions", at(5)));
        const QList<TaskModel> tasks = await(PlannerService::getTasks(at(5)));
        await(PlannerService::toggleTask(tasks[2])); // Read Psalm 23
        await(PlannerService::scheduleTask(tasks[1].id(), "High", QString("07:30")));
        // A task on the sixth, for pushedDay and for the calendar's next day.
        await(PlannerService::addTask("Evening walk", at(6)));
        // A saved day with notes for the fifth, and an empty one for the first, so the booklet
        // lists two days.
        await(PlannerService::saveTodayPlannerDay(
            at(5), "Trust God with the day", "Psalm 23 — He restores my soul.", "", "Morning light", "",
            "A kind word", "", "", "Finish the outline", "Thankful for a quiet evening."));
        await(PlannerService::saveTodayPlannerDay(at(1), "", "", "", "", "", "", "", "", "", ""));
        writeCalendar();
    }

    void cleanup() { VELORIA_NO_MESSAGES(); }

    // The clock stays fixed through every test and is released only at the end.
    void cleanupTestCase() { Clock::reset(); }

    // The theme rows supply the dark column that every *_data function here reuses.
    void themes_data() { ui::addThemeRows(); }

    void plannerPage_data() { themes_data(); }
    // Waits for both the tasks and the saved notes to load before reading texts.
    void plannerPage()
    {
        QFETCH(bool, dark);
        setTheme(dark);
        auto app = open("PlannerScreen");
        QQuickWindow *window = app->window();
        QObject *state = stateOf(window, "plannerScreen");
        QVERIFY(state);
        QTRY_VERIFY(!state->property("loadingTasks").toBool());
        QTRY_COMPARE(state->property("notes").toMap().value("daily_focus").toString(),
                     QString("Trust God with the day"));
        const QStringList texts = shownTexts(window);
        for (const QString &text :
             {"Planner", "Plan with purpose.", "Wednesday, 5 March", "Daily Focus", "Tasks",
              "Prepare the small-group questions", "High priority · 07:30",
              "Normal priority · Tap to schedule", "Calendar", "Choose day", "Plan tomorrow"})
            QVERIFY2(texts.contains(text), qPrintable(text));
        // Opened as its own page, the planner still shows no top bar.
        QVERIFY(!ui::isShown(ui::findItem(window, "plannerTopBar"))); // the tab has no top bar

        // The done task is struck through.
        QStringList struck;
        // Collects every taskTitle whose font is struck out, whether shown or not; only the done
        // task may appear.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == "taskTitle" && item->property("font").value<QFont>().strikeOut())
                struck.append(item->property("text").toString());
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        QCOMPARE(struck, QStringList({"Read Psalm 23"}));
        ui::screenshot(window, "planner-" + suffix(dark));

        auto *flick = ui::findItem(window, "plannerFlick");
        // Scrolls to the bottom. The save label may carry a check mark prefix, so either text is
        // accepted.
        flick->setProperty("contentY", flick->property("contentHeight").toReal() - flick->height());
        QTRY_VERIFY(shownTexts(window).contains("Save Planner Notes") ||
                    shownTexts(window).contains("\u2713  Save Planner Notes"));
        ui::screenshot(window, "planner-notes-" + suffix(dark));
    }

    void plannerTabInTheShell()
    {
        setTheme(false);
        // Index 4 opens the shell on the planner tab.
        auto app = open("AppShell", {{"initialIndex", 4}});
        QQuickWindow *window = app->window();
        QTRY_VERIFY(shownTexts(window).contains("Plan with purpose."));
        QTRY_VERIFY(shownTexts(window).contains("Prepare the small-group questions"));
        QVERIFY(!ui::isShown(ui::findItem(window, "plannerTopBar")));
        ui::screenshot(window, "planner-tab-light");
    }

    void scheduleDialog_data() { themes_data(); }
    void scheduleDialog()
    {
        QFETCH(bool, dark);
        setTheme(dark);
        auto app = open("PlannerScreen");
        QQuickWindow *window = app->window();
        QObject *state = stateOf(window, "plannerScreen");
        QVERIFY(state);
        // The three tasks of the fifth must have loaded before the first one's dialog is opened
        // through the state.
        QTRY_COMPARE(state->property("tasks").toList().size(), 3);
        QMetaObject::invokeMethod(state, "scheduleTask", Q_ARG(int, 0));
        QTRY_VERIFY(ui::isShown(ui::findItem(window, "scheduleDialog")));
        QTRY_VERIFY(shownTexts(window).contains("Schedule task"));
        const QStringList texts = shownTexts(window);
        for (const QString &text :
             {"Prepare the small-group questions", "Normal priority", "Leave unscheduled", "Cancel", "Save"})
            QVERIFY2(texts.contains(text), qPrintable(text + " in " + texts.join(", ")));
        QTest::qWait(300); // the dialog's opening transition
        ui::screenshot(window, "planner-schedule-" + suffix(dark));

        // Our own time picker on top of it.
        QMetaObject::invokeMethod(state, "chooseTime");
        QTRY_VERIFY(ui::isShown(ui::findItem(window, "timePicker")));
        QTest::qWait(800); // the wheels settle on the time of day
        ui::screenshot(window, "planner-time-picker-" + suffix(dark));
        // OK is pressed with no change, so the picker's start time, the fixed clock's 09:00, is
        // what shows.
        ui::click(window, ui::findItem(window, "timePickerOk")); // starts at the time of day now
        QTRY_VERIFY(shownTexts(window).contains("09:00"));
        QTest::qWait(400); // the time picker's closing transition
        // Cancel closes the dialog without saving the time, leaving the seeded tasks as they were
        // for later tests.
        ui::click(window, ui::findItem(window, "scheduleCancel"));
        QTRY_VERIFY(!state->property("scheduleOpen").toBool());
    }

    // The time picker by mouse and keyboard: a click on an entry, Up/Down, typed digits. (The mouse wheel
    // and Enter were walked by hand: a synthetic wheel event does not reach the wheel's handler here.)
    void timePickerByMouseAndKeys()
    {
        auto app = open("PlannerScreen");
        QQuickWindow *window = app->window();
        QObject *state = stateOf(window, "plannerScreen");
        QVERIFY(state);
        QTRY_COMPARE(state->property("tasks").toList().size(), 3);
        // Reached by calls: the schedule dialog's own buttons are covered above; this is about the picker.
        QMetaObject::invokeMethod(state, "scheduleTask", Q_ARG(int, 0));
        QTRY_VERIFY(ui::isShown(ui::findItem(window, "scheduleDialog")));
        QMetaObject::invokeMethod(state, "chooseTime");
        QTRY_VERIFY(ui::isShown(ui::findItem(window, "timePicker")));
        QTest::qWait(800); // the wheels settle
        QQuickItem *hours = ui::findItem(window, "hourWheel");
        QQuickItem *minutes = ui::findItem(window, "minuteWheel");
        const int minute = minutes->property("currentIndex").toInt();

        // The entry just below the chosen minute, as shown.
        const QString next = QString::number((minute + 1) % 60).rightJustified(2, QLatin1Char('0'));
        QQuickItem *entry = nullptr;
        // Finds a visible item of the minute wheel with that text; with several matches, the last
        // in tree order wins.
        std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
            if (item->property("text").toString() == next && item->isVisible())
                entry = item;
            for (QQuickItem *child : item->childItems())
                find(child);
        };
        find(minutes);
        QVERIFY(entry);
        ui::click(window, entry);
        // Clicking the entry selects it and gives the wheel focus, so Down then moves one more
        // minute.
        QTRY_COMPARE(minutes->property("currentIndex").toInt(), (minute + 1) % 60);
        QTRY_VERIFY(minutes->hasActiveFocus());
        ui::pressKey(window, Qt::Key_Down);
        QTRY_COMPARE(minutes->property("currentIndex").toInt(), (minute + 2) % 60);

        // Four typed digits set hours and minutes: "0730" gives hour 7 and minute 30.
        ui::typeText(window, "0730");
        QTRY_COMPARE(hours->property("currentIndex").toInt(), 7);
        QTRY_COMPARE(minutes->property("currentIndex").toInt(), 30);
        ui::click(window, ui::findItem(window, "timePickerOk"));
        // The joined text is searched, because the time may sit inside a longer label.
        QTRY_VERIFY(shownTexts(window).join(' ').contains("07:30"));
    }

    void datePicker_data() { themes_data(); }
    void datePicker()
    {
        QFETCH(bool, dark);
        setTheme(dark);
        auto app = open("PlannerScreen");
        QQuickWindow *window = app->window();
        // The date picker opens on the fixed clock's day.
        ui::click(window, ui::findItem(window, "plannerChooseDayButton"));
        QTRY_VERIFY(ui::isShown(ui::findItem(window, "datePicker")));
        QTRY_VERIFY(shownTexts(window).contains("Wed, 5 Mar"));
        QVERIFY(shownTexts(window).contains("March 2025"));
        QTest::qWait(300);
        ui::screenshot(window, "planner-date-picker-" + suffix(dark));
    }

    void pushedDay_data() { themes_data(); }
    void pushedDay()
    {
        QFETCH(bool, dark);
        setTheme(dark);
        // A date property opens the planner as a pushed day, with a top bar and a way back Home.
        auto app = open("PlannerScreen", {{"date", at(6)}});
        QQuickWindow *window = app->window();
        QTRY_VERIFY(shownTexts(window).contains("Evening walk"));
        QVERIFY(ui::shown(window, "plannerTopBar"));
        const QStringList texts = shownTexts(window);
        QVERIFY(texts.contains("Thu, 6 Mar"));
        QVERIFY(texts.contains("Thursday, 6 March"));
        QVERIFY(texts.contains("Home"));
        ui::screenshot(window, "planner-day-" + suffix(dark));
    }

    void calendar_data() { themes_data(); }
    void calendar()
    {
        QFETCH(bool, dark);
        setTheme(dark);
        auto app = open("VeloriaCalendar");
        QQuickWindow *window = app->window();
        QObject *state = stateOf(window, "veloriaCalendar");
        QVERIFY(state);
        QTRY_VERIFY(!state->property("loading").toBool());
        QVERIFY(shownTexts(window).contains("Connect device calendars") ||
                shownTexts(window).contains("\u21C4  Connect device calendars"));
        // Connecting reads the two calendar files; the month view then has 31 day cards and the
        // two calendar names as categories.
        ui::click(window, ui::findItem(window, "connectCalendars"));
        QTRY_VERIFY(state->property("connected").toBool() && !state->property("loading").toBool());
        QCOMPARE(state->property("error").toString(), QString());
        QCOMPARE(state->property("dayCards").toList().size(), 31);
        QCOMPARE(state->property("categories").toStringList(), QStringList({"Church", "Family"}));
        QTRY_VERIFY(shownTexts(window).contains("All calendars"));
        const QStringList month = shownTexts(window);
        for (const QString &text :
             {"Veloria Calendar", "March 5, 2025", "Sat, 1 Mar", "Anna's birthday", "All day · Family",
              "Bible study", "18:30 · Family", "Unscheduled · Normal priority", "Room for what matters.",
              "Disconnect calendars"})
            QVERIFY2(month.contains(text), qPrintable(text));
        ui::screenshot(window, "calendar-month-" + suffix(dark));

        // The week view has seven cards, starting on the Monday of the clock's week.
        ui::click(window, ui::findItem(window, "viewWeek"));
        QTRY_VERIFY(!state->property("loading").toBool());
        QCOMPARE(state->property("dayCards").toList().size(), 7);
        QTRY_VERIFY(shownTexts(window).contains("Mon, 3 Mar"));
        const QStringList week = shownTexts(window);
        QCOMPARE(week.count("Night of prayer"), 2); // 23:00 to 01:00 shows on both days
        QVERIFY(week.contains("07:30 · High priority"));
        ui::screenshot(window, "calendar-week-" + suffix(dark));
    }

    void notesGrowWithEveryLine()
    {
        setTheme(false);
        // The twentieth has no saved notes, so the note field starts empty and its height is the
        // empty height.
        auto app = open("PlannerScreen", {{"date", at(20)}});
        QQuickWindow *window = app->window();
        QObject *state = stateOf(window, "plannerScreen");
        QTRY_VERIFY(!state->property("loadingTasks").toBool());
        QQuickItem *note = ui::waitForItem(window, "note_daily_focus");
        const qreal emptyHeight = note->height();
        ui::click(window, note);
        QTRY_VERIFY(note->hasActiveFocus());
        // Twelve lines with Return between them, which is 11 newlines in the saved note.
        for (int line = 1; line <= 12; ++line) {
            for (const QChar c : QString("Line %1 of the focus").arg(line))
                QTest::keyClick(window, c.toLatin1());
            if (line < 12)
                QTest::keyClick(window, Qt::Key_Return);
        }
        QTRY_COMPARE(state->property("notes").toMap().value("daily_focus").toString().count('\n'), 11);
        // Every line fits in the field, and the caret line is inside the page's view.
        QTRY_VERIFY(note->height() >= note->property("contentHeight").toReal() + 32 - 1);
        QVERIFY(note->height() > emptyHeight * 6);
        auto *flick = ui::findItem(window, "plannerFlick");
        // The caret rectangle is mapped into the page's coordinates and must lie between 0 and the
        // page's height.
        const QRectF caret = note->mapRectToItem(flick, note->property("cursorRectangle").toRectF());
        QVERIFY2(
            caret.top() >= 0 && caret.bottom() <= flick->height(),
            qPrintable(
                QString("caret %1..%2 of %3").arg(caret.top()).arg(caret.bottom()).arg(flick->height())));
        ui::screenshot(window, "planner-long-note-light");
    }

    void unreadableCalendarsHideNoTasks()
    {
        setTheme(true);
        const QString folder = DeviceCalendar::calendarFolder();
        // A file that is not a calendar sits next to the two good ones.
        QFile broken(folder + "/old.ics");
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("this is no calendar");
        broken.close();

        auto app = open("VeloriaCalendar");
        QQuickWindow *window = app->window();
        QObject *state = stateOf(window, "veloriaCalendar");
        QTRY_VERIFY(!state->property("loading").toBool());
        // The day view is chosen before connecting, so the result is checked for the fifth alone.
        ui::click(window, ui::findItem(window, "viewDay"));
        QTRY_VERIFY(state->property("view").toString() == "Day" && !state->property("loading").toBool());

        // One damaged file: it is named, the other calendars still show.
        ui::click(window, ui::findItem(window, "connectCalendars"));
        QTRY_VERIFY(state->property("connected").toBool() && !state->property("loading").toBool());
        QVERIFY2(state->property("error").toString().contains("old.ics"),
                 qPrintable(state->property("error").toString()));
        // On the fifth only the all-day event falls in the day, so only its calendar is listed.
        QCOMPARE(state->property("categories").toStringList(),
                 QStringList({"Family"})); // 5 March: the birthday
        QTRY_VERIFY(shownTexts(window).contains("Anna's birthday"));
        ui::screenshot(window, "calendar-skipped-file-dark");

        // No calendar can be read: the next day still shows its tasks, only the events are missing.
        QVERIFY(QFile::rename(folder + "/family.ics", folder + "/family.ics.kept"));
        QVERIFY(QFile::rename(folder + "/church.ics", folder + "/church.ics.kept"));
        ui::click(window, ui::findItem(window, "calendarNext"));
        QTRY_VERIFY(!state->property("loading").toBool());
        const QStringList texts = shownTexts(window);
        QVERIFY2(texts.contains("Evening walk"), qPrintable(texts.join(" | ")));
        QVERIFY(!texts.contains("Room for what matters."));
        QVERIFY(state->property("error").toString().contains("old.ics"));
        ui::screenshot(window, "calendar-unreadable-dark");

        // Restores the folder to the two good calendars, as writeCalendar left it.
        QVERIFY(QFile::remove(folder + "/old.ics"));
        QVERIFY(QFile::rename(folder + "/family.ics.kept", folder + "/family.ics"));
        QVERIFY(QFile::rename(folder + "/church.ics.kept", folder + "/church.ics"));
    }

    void booklet_data() { themes_data(); }
    void booklet()
    {
        QFETCH(bool, dark);
        setTheme(dark);
        auto app = open("PlannerBookletScreen");
        QQuickWindow *window = app->window();
        QObject *state = stateOf(window, "plannerBookletScreen");
        QVERIFY(state);
        QTRY_VERIFY(!state->property("loading").toBool());
        const QStringList texts = shownTexts(window);
        for (const QString &text :
             {"Planner Booklet", "Saved Days", "Your daily planner pages are saved here.",
              "Wednesday, 5 March 2025", "Trust God with the day", "Saturday, 1 March 2025",
              "Tap to view this saved planner day."})
            QVERIFY2(texts.contains(text), qPrintable(text));
        // Saved days are listed newest first.
        QVERIFY(texts.indexOf("Wednesday, 5 March 2025") < texts.indexOf("Saturday, 1 March 2025"));
        ui::screenshot(window, "planner-booklet-" + suffix(dark));
    }

    void dayDetail_data() { themes_data(); }
    void dayDetail()
    {
        QFETCH(bool, dark);
        setTheme(dark);
        // The saved day of the fifth is read back and passed to the detail page as a map.
        const auto row = await(PlannerService::getTodayPlannerDay(at(5)));
        QVERIFY(row);
        auto app = open("PlannerDayDetailScreen", {{"day", row->toVariantMap()}});
        QQuickWindow *window = app->window();
        QTRY_VERIFY(shownTexts(window).contains("Wednesday, 5 March 2025"));
        const QStringList texts = shownTexts(window);
        for (const QString &text :
             {"Saved Day", "Today's Focus", "Trust God with the day", "Top 3 Priorities",
              "Finish the outline", "Gratitude", "Morning light\n\nA kind word", "Morning Devotion",
              "Reflection & Prayer Notes"})
            QVERIFY2(texts.contains(text), qPrintable(text));
        // Sections left empty in the saved day are not shown.
        QVERIFY(!texts.contains("Dreams & Vision"));
        ui::screenshot(window, "planner-day-detail-" + suffix(dark));
    }
};

VELORIA_UI_TEST_MAIN(PlannerUiTest)
#include "planner_ui_test.moc"
