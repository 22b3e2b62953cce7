// The planner's logic without a backend: task rows, calendar ranges and overlaps, stale calendar loads, the
// booklet's and the day page's texts, and the planner's navigation. Runs in New York time, whose 2024 change
// to summer time falls on Sunday 10 March.

#include "core/clock.h"
#include "core/navigation/navigator.h"
#include "core/platform/device_calendar.h"
#include "features/planner/planner_booklet_state.h"
#include "features/planner/planner_screen_state.h"
#include "features/planner/veloria_calendar_state.h"
#include "models/task_model.h"
#include "services/planner_service.h"
#include "shell/app_shell.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>
#include <qcoro/qcorosignal.h>
#include <time.h>

using namespace veloria;

namespace {

// Builds the time in the process's local zone, which main sets to New York; hour and minute
// default to midnight.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Milliseconds since the epoch as a double, the numeric form that the event maps and the handler's
// start argument use.
double ms(const QDateTime &time)
{
    return double(time.toMSecsSinceEpoch());
}

// One event map in the shape a device-calendar handler returns; the category defaults to Family.
QVariantMap deviceEvent(const QString &title, const QDateTime &start, const QDateTime &end, bool allDay,
                        const QString &category = QStringLiteral("Family"))
{
    return {
        {"title", title}, {"category", category}, {"start", ms(start)}, {"end", ms(end)}, {"allDay", allDay}};
}

// Collects each day card's key in card order; in the range tests these are ISO dates such as
// 2024-02-01.
QStringList cardKeys(const VeloriaCalendarState &state)
{
    QStringList keys;
    for (const QVariant &card : state.dayCards())
        keys.append(card.toMap().value("key").toString());
    return keys;
}

// Holds each device-calendar call until the test opens it.
class Gate : public QObject
{
    Q_OBJECT
signals:
    // Emitted by the test to release the one handler call that waits on this gate.
    void opened();
};

} // namespace

class PlannerTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after every test function, so a fixed clock or fake calendar handler set by
    // one test does not carry into the next.
    void cleanup()
    {
        Clock::reset();
        DeviceCalendarChannel::setHandler({});
    }

    // priority and time are only fetched for rows marked valid; invalid rows leave them empty.
    void taskRows_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QString>("time"); // "-" for none
        // Shared created_at with microseconds and an offset; rows without it are expected to be
        // rejected.
        const QString at = R"("created_at":"2025-03-09T18:22:05.123456+00:00")";
        QTest::newRow("full row")
            << "{" + at +
                   R"(,"id":"a","title":"Pray","is_done":true,"priority":"High","scheduled_time":"07:05","task_date":"2025-03-09"})"
            << true << "High"
            << "07:05";
        QTest::newRow("priority missing reads Normal")
            << "{" + at + R"(,"id":"a","title":"Pray"})" << true << "Normal"
            << "-";
        QTest::newRow("null time is unscheduled")
            << "{" + at + R"(,"id":"a","scheduled_time":null,"priority":null})" << true << "Normal"
            << "-";
        // Even with id and title present, a row lacking created_at throws.
        QTest::newRow("without created_at") << R"({"id":"a","title":"Pray"})" << false << ""
                                            << "";
        QTest::newRow("malformed created_at") << R"({"id":"a","created_at":"yesterday"})" << false << ""
                                              << "";
        QTest::newRow("task_date not a text") << "{" + at + R"(,"task_date":20250309})" << false << ""
                                              << "";
        QTest::newRow("id not a text") << "{" + at + R"(,"id":7})" << false << ""
                                       << "";
        QTest::newRow("is_done not a boolean") << "{" + at + R"(,"is_done":"yes"})" << false << ""
                                               << "";
    }

    // Invalid rows must make fromMap throw std::invalid_argument; valid rows are checked and then
    // round-tripped through toMap.
    void taskRows()
    {
        QFETCH(QString, row);
        QFETCH(bool, valid);
        const QJsonObject map = QJsonDocument::fromJson(row.toUtf8()).object();
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TaskModel::fromMap(map));
            return;
        }
        QFETCH(QString, priority);
        QFETCH(QString, time);
        const TaskModel task = TaskModel::fromMap(map);
        QCOMPARE(task.priority(), priority);
        // value_or("-") turns a missing scheduled time into "-", the marker the data rows use for
        // none.
        QCOMPARE(task.scheduledTime().value_or("-"), time);
        QJsonObject back = task.toMap();
        // A created_at is inserted before the map is read back, and it differs from the row's own,
        // so the equality below does not depend on it.
        back.insert("created_at", "2025-03-09T10:00:00Z");
        QCOMPARE(TaskModel::fromMap(back), task);
    }

    // One valid row and one lacking created_at: tasksFromRows throws rather than returning the
    // good row alone.
    void oneBadRowFailsTheWholeList()
    {
        const QJsonArray rows{QJsonObject{{"id", "a"}, {"created_at", "2025-03-09T10:00:00Z"}},
                              QJsonObject{{"id", "b"}}};
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PlannerService::tasksFromRows(rows));
    }

    void todayIsTheLocalDate()
    {
        // 00:30 in New York on 9 March is already 05:30 UTC, but late on the 8th UTC is still the 8th
        // locally.
        Clock::set(local(2025, 3, 9, 0, 30));
        QCOMPARE(PlannerService::today(), QString("2025-03-09"));
        // toLocalTime makes 03:00 UTC on the 9th into 22:00 on the 8th in New York, so today()
        // must take the local date.
        Clock::set(QDateTime(QDate(2025, 3, 9), QTime(3, 0), QTimeZone::utc()).toLocalTime());
        QCOMPARE(PlannerService::today(), QString("2025-03-08"));
    }

    // focus may be any time of day; first and last are the keys of the first and last card, and
    // days is the card count.
    void ranges_data()
    {
        QTest::addColumn<QDateTime>("focus");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("days");
        // Month view covers the whole calendar month; 2024 is a leap year, so February has 29
        // cards.
        QTest::newRow("February 2024") << local(2024, 2, 14, 15) << "Month"
                                       << "2024-02-01"
                                       << "2024-02-29" << 29;
        QTest::newRow("December rolls into January") << local(2024, 12, 31) << "Month"
                                                     << "2024-12-01"
                                                     << "2024-12-31" << 31;
        // Week view runs Monday to Sunday; 10 March 2024 is a Sunday, so its week starts on Monday
        // 4 March and still has 7 cards despite the 23-hour day.
        QTest::newRow("week of Sunday 10 March 2024, clocks go forward") << local(2024, 3, 10, 12) << "Week"
                                                                         << "2024-03-04"
                                                                         << "2024-03-10" << 7;
        // Friday 1 November sits in the week of Monday 28 October to Sunday 3 November, which
        // contains the 25-hour day.
        QTest::newRow("week of the change back, 3 November 2024") << local(2024, 11, 1) << "Week"
                                                                  << "2024-10-28"
                                                                  << "2024-11-03" << 7;
        // Wednesday 1 January 2025 belongs to a week starting in December 2024.
        QTest::newRow("week across a year end") << local(2025, 1, 1) << "Week"
                                                << "2024-12-30"
                                                << "2025-01-05" << 7;
        QTest::newRow("the change day itself") << local(2024, 3, 10, 9) << "Day"
                                               << "2024-03-10"
                                               << "2024-03-10" << 1;
    }

    // Besides the card keys, start must be the local midnight of the first card, and end is
    // exclusive: its key is the day after the last card, for example 2024-03-01 for February 2024.
    void ranges()
    {
        QFETCH(QDateTime, focus);
        QFETCH(QString, view);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, days);
        VeloriaCalendarState state;
        state.setFocusDate(focus);
        state.setView(view);
        const QStringList keys = cardKeys(state);
        QCOMPARE(keys.size(), days);
        QCOMPARE(keys.first(), first);
        QCOMPARE(keys.last(), last);
        QCOMPARE(state.start(), local(QDate::fromString(first, Qt::ISODate).year(),
                                      QDate::fromString(first, Qt::ISODate).month(),
                                      QDate::fromString(first, Qt::ISODate).day()));
        QCOMPARE(VeloriaCalendarState::key(state.end()),
                 QDate::fromString(last, Qt::ISODate).addDays(1).toString(Qt::ISODate));
        // Every card sits at a local midnight, also after the change of clocks.
        for (const QVariant &card : state.dayCards())
            QCOMPARE(card.toMap().value("date").toDateTime().time(), QTime(0, 0));
    }

    // Month moves land on the first of the target month, so from 31 January the next month is 1
    // February, not a day that doesn't exist; week moves keep the weekday (7 to 14 March), and a
    // day back from 1 March 2024 reaches the leap day.
    void previousAndNext_data()
    {
        QTest::addColumn<QDateTime>("focus");
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("Next from 31 January is 1 February")
            << local(2024, 1, 31) << "Month" << 1 << QDate(2024, 2, 1);
        QTest::newRow("Previous from 31 March is 1 February")
            << local(2024, 3, 31) << "Month" << -1 << QDate(2024, 2, 1);
        QTest::newRow("Next month from December") << local(2024, 12, 15) << "Month" << 1 << QDate(2025, 1, 1);
        QTest::newRow("Next week") << local(2024, 3, 7) << "Week" << 1 << QDate(2024, 3, 14);
        QTest::newRow("Previous day over a month start")
            << local(2024, 3, 1) << "Day" << -1 << QDate(2024, 2, 29);
    }

    // moved is static and only its date part is compared.
    void previousAndNext()
    {
        QFETCH(QDateTime, focus);
        QFETCH(QString, view);
        QFETCH(int, direction);
        QFETCH(QDate, expected);
        QCOMPARE(VeloriaCalendarState::moved(focus, view, direction).date(), expected);
    }

    // Focus Tuesday 5 March in Week view gives cards for Monday 4 to Sunday 10 March.
    void eventsOverlappingDays()
    {
        VeloriaCalendarState state;
        state.setFocusDate(local(2024, 3, 5));
        state.setView("Week");
        // The handler ignores its arguments and returns the same three events for any range.
        DeviceCalendarChannel::setHandler([](QString, QVariantMap) -> QCoro::Task<QVariant> {
            co_return QVariantList{
                deviceEvent("Birthday", local(2024, 3, 5), local(2024, 3, 6), true),
                deviceEvent("Vigil", local(2024, 3, 5, 23), local(2024, 3, 6, 1), false, "Church"),
                deviceEvent("Study", local(2024, 3, 7, 9, 30), local(2024, 3, 7, 10, 30), false, "Church")};
        });
        // connectCalendars starts a load; QTRY_VERIFY keeps running the event loop until it
        // finishes.
        state.connectCalendars();
        QTRY_VERIFY(!state.loading());
        const QVariantList cards = state.dayCards();
        const auto titles = [&](int i) {
            QStringList out;
            for (const QVariant &e : cards[i].toMap().value("events").toList())
                out.append(e.toMap().value("title").toString() + " | " +
                           e.toMap().value("subtitle").toString());
            return out;
        };
        // Monday 4 March is card 0.
        QCOMPARE(titles(1), QStringList({"Birthday | All day · Family", "Vigil | 23:00 · Church"}));
        // Vigil runs from 23:00 on the 5th to 01:00 on the 6th, so it shows on both days with its
        // start time, while the all-day Birthday ending at midnight of the 6th shows only on the
        // 5th.
        QCOMPARE(titles(2), QStringList({"Vigil | 23:00 · Church"}));
        QCOMPARE(titles(3), QStringList({"Study | 09:30 · Church"}));
        QCOMPARE(cards[0].toMap().value("header").toString(), QString("Mon, 4 Mar"));
        // Each category appears once in the chips, Family before Church.
        QCOMPARE(state.categories(), QStringList({"Family", "Church"}));

        // The filter only narrows what is shown.
        state.selectCategory("Family");
        // With Family selected, the card for the 6th loses Vigil, which is Church, and has no
        // events left.
        QCOMPARE(state.dayCards()[2].toMap().value("events").toList().size(), 0);
        // The card for the 5th keeps only Birthday.
        QCOMPARE(state.dayCards()[1].toMap().value("events").toList().size(), 1);

        // Disconnecting drops the events and the chips before the reload ends.
        QSignalSpy changes(&state, &VeloriaCalendarState::changed);
        state.disconnectCalendars();
        // At least one changed signal fires synchronously during disconnectCalendars.
        QVERIFY(changes.size() >= 1);
        QVERIFY(state.categories().isEmpty());
        QVERIFY(state.categoryFilter().isEmpty());
        QTRY_VERIFY(!state.loading());
        // Although the handler would still return events, none are shown after the reload.
        QVERIFY(state.dayCards()[1].toMap().value("events").toList().isEmpty());
    }

    void taskLinesAndEmptyDays()
    {
        // Null scheduled_time and priority read as Unscheduled and Normal.
        QCOMPARE(
            VeloriaCalendarState::taskSubtitle({{"scheduled_time", QVariant()}, {"priority", QVariant()}}),
            QString("Unscheduled · Normal priority"));
        QCOMPARE(VeloriaCalendarState::taskSubtitle({{"scheduled_time", "07:30"}, {"priority", "High"}}),
                 QString("07:30 · High priority"));
    }

    void staleLoadsChangeNothing()
    {
        // Each handler call records its range start key and its gate in call order; declared
        // before state, the vector outlives every call the state may still hold.
        std::vector<std::pair<QString, std::shared_ptr<Gate>>> calls;
        DeviceCalendarChannel::setHandler([&calls](QString, QVariantMap arguments) -> QCoro::Task<QVariant> {
            // The requested range's start key tells which load each call belongs to.
            const QString key = VeloriaCalendarState::key(
                QDateTime::fromMSecsSinceEpoch(qint64(arguments.value("start").toDouble())));
            auto gate = std::make_shared<Gate>();
            calls.emplace_back(key, gate);
            // The call stays suspended until the test emits opened on its gate.
            co_await qCoro(gate.get(), &Gate::opened);
            // The single event is titled with its own range key, so the test can tell whose reply
            // was applied.
            co_return QVariantList{deviceEvent(key, local(2024, 1, 1), local(2024, 1, 2), true)};
        });
        VeloriaCalendarState state;
        // Loading January and then three next() steps, one month each, start four loads, the last
        // for the range starting 2024-04-01.
        state.setFocusDate(local(2024, 1, 31));
        state.connectCalendars();
        state.next();
        state.next();
        state.next();
        QCOMPARE(calls.size(), size_t(4));
        QCOMPARE(calls.back().first, QString("2024-04-01"));
        // The newest reply first, then the older ones in a jumble.
        for (int i : {3, 1, 0, 2})
            emit calls[i].second->opened();
        QTRY_VERIFY(!state.loading());
        // Lets the older replies that were just released run to their end, so any stale result
        // would already have been applied before the checks.
        QCoreApplication::processEvents();
        QCOMPARE(state.events().size(), 1);
        QCOMPARE(state.events().first().toMap().value("title").toString(), QString("2024-04-01"));
        QCOMPARE(state.focusLabel(), QString("April 1, 2024"));
        // Each of the four loads raises the generation by one; only the reply of the newest one
        // changes the events.
        QCOMPARE(state.loadGeneration(), 4);
    }

    void platformErrorsKeepTheCards_data()
    {
        QTest::addColumn<bool>("withMessage");
        QTest::newRow("message shown unchanged") << true;
        QTest::newRow("no message, no text") << false;
    }

    void platformErrorsKeepTheCards()
    {
        QFETCH(bool, withMessage);
        // Captured by reference and set to true after the first load, so only the refresh fails.
        bool fail = false;
        DeviceCalendarChannel::setHandler([&fail, withMessage](QString,
                                                               QVariantMap) -> QCoro::Task<QVariant> {
            // The throw inside the coroutine stands for a platform failure carrying the code
            // denied and an optional message.
            if (fail)
                throw PlatformError("denied",
                                    withMessage ? std::optional<QString>("Allow calendar access in settings.")
                                                : std::nullopt);
            co_return QVariantList{deviceEvent("Study", local(2024, 3, 7, 9), local(2024, 3, 7, 10), false)};
        });
        VeloriaCalendarState state;
        state.setFocusDate(local(2024, 3, 7));
        state.connectCalendars();
        QTRY_VERIFY(!state.loading());
        fail = true;
        state.refresh();
        QTRY_VERIFY(!state.loading());
        // Without a message the error stays empty rather than showing some other text.
        QCOMPARE(state.error(), withMessage ? QString("Allow calendar access in settings.") : QString());
        // The failed refresh of the same range keeps the event from the earlier load.
        QCOMPARE(state.events().size(), 1);
    }

    // A map reply instead of a list: its events are shown and its message becomes the error.
    void deviceFailuresOnAnotherRangeAndSkippedCalendars()
    {
        // A map reply: the readable calendars' events and a message naming the skipped one.
        bool fail = false;
        DeviceCalendarChannel::setHandler([&fail](QString, QVariantMap) -> QCoro::Task<QVariant> {
            if (fail)
                throw PlatformError("unreadable_calendar",
                                    QString("Could not read the calendar file “a.ics”."));
            co_return QVariantMap{{"events", QVariantList{deviceEvent("Study", local(2024, 3, 7, 9),
                                                                      local(2024, 3, 7, 10), false)}},
                                  {"message", "Could not read the calendar file “b.ics”."}};
        });
        VeloriaCalendarState state;
        state.setFocusDate(local(2024, 3, 7));
        state.connectCalendars();
        QTRY_VERIFY(!state.loading());
        QCOMPARE(state.events().size(), 1);
        QCOMPARE(state.error(), QString("Could not read the calendar file “b.ics”."));

        // Reading fails on the next month: March's events do not stand in for April's.
        fail = true;
        // Moving to April while reading fails.
        state.next();
        QTRY_VERIFY(!state.loading());
        QCOMPARE(state.error(), QString("Could not read the calendar file “a.ics”."));
        // March's event is dropped instead of remaining visible under April.
        QVERIFY(state.events().isEmpty());
        // The April cards are still built, one per day.
        QCOMPARE(state.dayCards().size(), 30);
    }

    // The title is the full weekday, day, month and year of plan_date, the raw text when it is not
    // a date, or Saved Day when absent; the preview is the trimmed daily_focus, else the
    // reflection when the focus is blank, else a fixed prompt.
    void bookletTexts_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("preview");
        QTest::newRow("focus first") << QVariantMap{{"plan_date", "2025-03-09"},
                                                    {"daily_focus", " Rest "},
                                                    {"reflection", "Thankful"}}
                                     << "Sunday, 9 March 2025"
                                     << "Rest";
        QTest::newRow("blank focus previews the reflection")
            << QVariantMap{{"plan_date", "2025-03-01"}, {"daily_focus", "  "}, {"reflection", "Thankful"}}
            << "Saturday, 1 March 2025"
            << "Thankful";
        QTest::newRow("all notes empty")
            << QVariantMap{{"plan_date", "2025-03-01"}} << "Saturday, 1 March 2025"
            << "Tap to view this saved planner day.";
        QTest::newRow("plan_date not a date") << QVariantMap{{"plan_date", "someday"}} << "someday"
                                              << "Tap to view this saved planner day.";
        QTest::newRow("no plan_date") << QVariantMap{} << "Saved Day"
                                      << "Tap to view this saved planner day.";
    }

    void bookletTexts()
    {
        QFETCH(QVariantMap, row);
        QFETCH(QString, title);
        QFETCH(QString, preview);
        QCOMPARE(PlannerBookletState::formatDate(row.value("plan_date")), title);
        QCOMPARE(PlannerBookletState::previewText(row), preview);
    }

    // Sections come out as heading=text; empty fields give no section, the three priorities share
    // one section, gratitude lines are joined with a blank line, a missing line is skipped, and
    // text is trimmed, as with the devotion.
    void dayDetailSections_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("sections"); // "heading=text"
        QTest::newRow("empty priorities have no card")
            << QVariantMap{{"plan_date", "2025-03-05"},
                           {"daily_focus", "Rest"},
                           {"priority_1", ""},
                           {"dreams", "A garden"}}
            << "Wednesday, 5 March 2025" << QStringList{"Today's Focus=Rest", "Dreams & Vision=A garden"};
        QTest::newRow("only priority 3, surrounding lines trimmed")
            << QVariantMap{{"plan_date", "2025-03-05"},
                           {"priority_3", "Call Mum"},
                           {"gratitude_1", "Sun"},
                           {"gratitude_3", "Rain"}}
            << "Wednesday, 5 March 2025" << QStringList{"Top 3 Priorities=Call Mum", "Gratitude=Sun\n\nRain"};
        QTest::newRow("plan_date not a date")
            << QVariantMap{{"plan_date", "soon"}, {"devotion", " Psalm 23 "}} << "soon"
            << QStringList{"Morning Devotion=Psalm 23"};
        // Without plan_date the heading falls back to Saved Planner Day, not the booklet's Saved
        // Day.
        QTest::newRow("no plan_date") << QVariantMap{{"reflection", "Quiet"}} << "Saved Planner Day"
                                      << QStringList{"Reflection & Prayer Notes=Quiet"};
    }

    void dayDetailSections()
    {
        QFETCH(QVariantMap, row);
        QFETCH(QString, heading);
        QFETCH(QStringList, sections);
        PlannerDayDetailState detail;
        detail.setDay(row);
        QCOMPARE(detail.heading(), heading);
        QStringList shown;
        for (const QVariant &section : detail.sections())
            shown.append(section.toMap().value("heading").toString() + "=" +
                         section.toMap().value("text").toString());
        QCOMPARE(shown, sections);
    }

    void timesAndSubtitles()
    {
        // Hours and minutes are zero-padded in 24-hour form.
        QCOMPARE(PlannerScreenState::timeText(7, 5), QString("07:05"));
        QCOMPARE(PlannerScreenState::timeText(19, 5), QString("19:05"));
        // A task with no priority and no time reads as Normal priority with a prompt to schedule;
        // unlike the calendar's subtitle, the priority comes first.
        QCOMPARE(PlannerScreenState::taskSubtitle(TaskModel("a", "Pray", false)),
                 QString("Normal priority · Tap to schedule"));
        QCOMPARE(PlannerScreenState::taskSubtitle(TaskModel("a", "Pray", false, "High", "07:30")),
                 QString("High priority · 07:30"));
    }

    void planTomorrowRollsOverTheYear()
    {
        // 21:15 on New Year's Eve, so tomorrow falls in the next year.
        Clock::set(local(2024, 12, 31, 21, 15));
        // The shared navigator is reset with replaceAll, so pages left by earlier tests do not
        // count.
        Navigator *navigator = Navigator::instance();
        navigator->replaceAll("PlannerScreen");
        PlannerScreenState state;
        state.planTomorrow();
        // planTomorrow pushes another PlannerScreen on top, carrying the local midnight of 1
        // January 2025 as its date.
        QCOMPARE(navigator->currentPage(), QString("PlannerScreen"));
        QCOMPARE(navigator->properties(navigator->depth() - 1).value("date").toDateTime(), local(2025, 1, 1));

        // A picked day opens its own page; "Home" closes every page above the first.
        state.dayPicked(QDate(2025, 2, 3));
        QCOMPARE(navigator->properties(navigator->depth() - 1).value("date").toDateTime(), local(2025, 2, 3));
        state.dayPicked(QDate(2019, 12, 31)); // outside the picker's range
        // The out-of-range pick pushes nothing: depth stays at the first page plus the two pushed
        // pages.
        QCOMPARE(navigator->depth(), 3);
        // goHome pops down to the first page and fires the home notifier exactly once.
        QSignalSpy home(&AppShell::homeRequested(), &Notifier::changed);
        state.goHome();
        QCOMPARE(navigator->depth(), 1);
        QCOMPARE(home.size(), 1);
    }

    void dateOnlyPageTitles()
    {
        PlannerScreenState state;
        QSignalSpy day(&state, &PlannerScreenState::dayChanged);
        state.start(local(2025, 3, 5));
        QVERIFY(state.hasDate());
        // The top bar uses the short weekday and month; the date label drops the year.
        QCOMPARE(state.topBarTitle(), QString("Wed, 5 Mar"));
        QCOMPARE(state.dateLabel(), QString("Wednesday, 5 March"));
        QTRY_VERIFY(!state.loadingTasks()); // signed out: an empty list, no failure
        QVERIFY(state.tasks().isEmpty());
    }
};

// Written out by hand so that TZ is set and applied by tzset before the application and any test
// run, which makes every local time New York time.
int main(int argc, char *argv[])
{
    qputenv("TZ", "America/New_York");
    tzset();
    QGuiApplication app(argc, argv);
    PlannerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "planner_test.moc"
