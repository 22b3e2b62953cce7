// PlannerService and the planner's page states against the fixture stack.

#include "client_test_support.h"
#include "core/backend/auth_client.h"
#include "core/backend/query_builder.h"
#include "core/clock.h"
#include "core/errors.h"
#include "features/planner/planner_booklet_state.h"
#include "features/planner/planner_screen_state.h"
#include "features/planner/veloria_calendar_state.h"
#include "services/faith_activity_service.h"
#include "services/planner_service.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace veloria;
using namespace veloria::test;

namespace {

BackendClient &backend()
{
    return BackendClient::instance();
}

// Midnight of the given day in local time, with no zone set.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// A new random account for each slot (called from init), so rows never carry over; returns the new
// user's id.
QString signUpFresh()
{
    return await(backend().auth().signUp(randomEmailAddress(), QStringLiteral("pass word 1"))).user->id;
}

// All of the signed-in user's rows in one table, read directly rather than through PlannerService.
QJsonArray rows(const QString &table)
{
    return await(backend()
                     .from(table)
                     .select()
                     .eq(QStringLiteral("user_id"), backend().currentUserId())
                     .execute())
        .toArray();
}

QStringList titles(const QList<TaskModel> &tasks)
{
    QStringList out;
    for (const TaskModel &task : tasks)
        out.append(task.title());
    return out;
}

// Counts cached planner activities whose id contains the task id, so a second activity for the
// same task and day would show up.
int plannerActivities(const QString &taskId)
{
    int count = 0;
    for (const QJsonObject &row : FaithActivityService::cached())
        if (row.value(QStringLiteral("kind")).toString() == QLatin1String("planner") &&
            row.value(QStringLiteral("id")).toString().contains(taskId))
            ++count;
    return count;
}

} // namespace

class PlannerTest : public QObject
{
    Q_OBJECT

private slots:
    // Points the client at the fixture stack once, before any slot.
    void initTestCase() { await(backend().initialize(stackConfig())); }

    void init() { signUpFresh(); }

    // Undoes any Clock::set a slot made, so later slots see the real time again.
    void cleanup() { Clock::reset(); }

    void tasksOfOneDayOnly()
    {
        // Tasks on the neighbouring days and one at 23:59 check that getTasks covers the whole
        // requested day and nothing beyond it.
        await(PlannerService::addTask(QStringLiteral("Before"), day(2025, 3, 8)));
        await(PlannerService::addTask(QStringLiteral("Read Psalm 23"), day(2025, 3, 9)));
        await(
            PlannerService::addTask(QStringLiteral("Call Mum"), QDateTime(QDate(2025, 3, 9), QTime(23, 59))));
        await(PlannerService::addTask(QStringLiteral("After"), day(2025, 3, 10)));

        const QList<TaskModel> tasks = await(PlannerService::getTasks(day(2025, 3, 9)));
        // Newest first means by creation here: the task added second is listed first.
        QCOMPARE(titles(tasks), QStringList({"Call Mum", "Read Psalm 23"})); // newest first
        // A new task defaults to Normal priority, not done and without a time.
        QCOMPARE(tasks.first().priority(), QString("Normal"));
        QVERIFY(!tasks.first().isDone());
        QVERIFY(!tasks.first().scheduledTime());

        // Without a date: today's.
        Clock::set(QDateTime(QDate(2025, 3, 10), QTime(0, 30)));
        // Without a date, getTasks uses the day of Clock::now, so the faked clock just after
        // midnight selects only After.
        QCOMPARE(titles(await(PlannerService::getTasks())), QStringList({"After"}));
    }

    void completingRecordsOneActivityPerTaskAndDay()
    {
        await(PlannerService::addTask(QStringLiteral("Pray"), Clock::now()));
        TaskModel task = await(PlannerService::getTasks()).first();

        await(PlannerService::toggleTask(task)); // done
        QCOMPARE(plannerActivities(task.id()), 1);
        // The model is re-read after each toggle so the next toggle starts from the stored done
        // state.
        task = await(PlannerService::getTasks()).first();
        QVERIFY(task.isDone());

        await(PlannerService::toggleTask(task)); // undone: nothing taken back
        task = await(PlannerService::getTasks()).first();
        QVERIFY(!task.isDone());
        QCOMPARE(plannerActivities(task.id()), 1);

        await(PlannerService::toggleTask(task)); // done again the same day
        QCOMPARE(plannerActivities(task.id()), 1);
        QVERIFY(await(PlannerService::getTasks()).first().isDone());

        await(PlannerService::deleteTask(task.id()));
        QVERIFY(await(PlannerService::getTasks()).isEmpty());
    }

    void scheduleWithAndWithoutATime()
    {
        await(PlannerService::addTask(QStringLiteral("Walk"), Clock::now()));
        const QString id = await(PlannerService::getTasks()).first().id();

        // scheduleTask takes a task id, a priority and an optional "HH:mm" time.
        await(PlannerService::scheduleTask(id, QStringLiteral("High"), QStringLiteral("07:05")));
        TaskModel task = await(PlannerService::getTasks()).first();
        QCOMPARE(task.priority(), QString("High"));
        QCOMPARE(task.scheduledTime().value_or("-"), QString("07:05"));

        // std::nullopt clears the time; the raw row below shows the column stored as null, not as
        // empty text.
        await(PlannerService::scheduleTask(id, QStringLiteral("Low"), std::nullopt));
        task = await(PlannerService::getTasks()).first();
        QCOMPARE(task.priority(), QString("Low"));
        QVERIFY(!task.scheduledTime());
        QVERIFY(rows(QStringLiteral("tasks"))
                    .first()
                    .toObject()
                    .value(QStringLiteral("scheduled_time"))
                    .isNull());
    }

    void savingADayTwiceLeavesOneRow()
    {
        const QDateTime date = day(2025, 3, 9);
        // No row has been saved for this date yet, so the optional is empty.
        QVERIFY(!await(PlannerService::getTodayPlannerDay(date)));
        await(
            PlannerService::saveTodayPlannerDay(date, "Rest", "Psalm 23", "", "Sun", "", "", "", "", "", ""));
        // The second save for the same date replaces the first in place: fields passed empty are
        // stored empty rather than kept, so devotion goes from "Psalm 23" to "".
        await(PlannerService::saveTodayPlannerDay(date, "Serve", "", "A garden", "", "", "", "Call Mum", "",
                                                  "", "Quiet"));

        const QJsonArray saved = rows(QStringLiteral("planner_days"));
        QCOMPARE(saved.size(), 1);
        const auto row = await(PlannerService::getTodayPlannerDay(date));
        QVERIFY(row);
        QCOMPARE(row->value("daily_focus").toString(), QString("Serve"));
        QCOMPARE(row->value("devotion").toString(), QString(""));
        QCOMPARE(row->value("gratitude_1").toString(), QString(""));
        QCOMPARE(row->value("priority_1").toString(), QString("Call Mum"));
        QCOMPARE(row->value("reflection").toString(), QString("Quiet"));
        // Local wall-clock time, no zone.
        const QString updated = row->value("updated_at").toString();
        // The value must parse as ISO yet carry neither a Z nor an offset.
        QVERIFY2(QDateTime::fromString(updated, Qt::ISODateWithMs).isValid() && !updated.endsWith('Z') &&
                     !updated.contains('+'),
                 qPrintable(updated));
    }

    void savedDaysLatestFirst()
    {
        await(PlannerService::saveTodayPlannerDay(day(2025, 3, 1), "", "", "", "", "", "", "", "", "", ""));
        await(PlannerService::saveTodayPlannerDay(day(2025, 3, 9), "", "", "", "", "", "", "", "", "",
                                                  "Thankful"));
        // Saved days come back by plan_date, latest first.
        const QList<QJsonObject> days = await(PlannerService::getSavedPlannerDays());
        QCOMPARE(days.size(), 2);
        QCOMPARE(days[0].value("plan_date").toString(), QString("2025-03-09"));
        QCOMPARE(days[1].value("plan_date").toString(), QString("2025-03-01"));

        PlannerBookletState booklet;
        // loadDays can be awaited, so loading is already clear when it returns.
        await(booklet.loadDays());
        QVERIFY(!booklet.loading());
        QCOMPARE(booklet.days().size(), 2);
        // The filled field of the second saved day serves as its preview; the day saved with every
        // field empty gets the placeholder text.
        QCOMPARE(booklet.days()[0].toMap().value("preview").toString(), QString("Thankful"));
        QCOMPARE(booklet.days()[1].toMap().value("preview").toString(),
                 QString("Tap to view this saved planner day."));
    }

    void aRowWithoutCreatedAtFailsTheRead()
    {
        await(PlannerService::addTask(QStringLiteral("One"), Clock::now()));
        await(PlannerService::addTask(QStringLiteral("Two"), Clock::now()));
        QJsonArray stored = rows(QStringLiteral("tasks"));
        // tasksFromRows parses raw rows; one row without created_at makes the whole call throw
        // std::invalid_argument rather than skip that row.
        QCOMPARE(PlannerService::tasksFromRows(stored).size(), 2);
        QJsonObject second = stored[1].toObject();
        second.remove(QStringLiteral("created_at"));
        stored[1] = second;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PlannerService::tasksFromRows(stored));
    }

    void signedOutRules()
    {
        await(backend().auth().signOut());
        // Signed out, reads return empty and the toggle and delete finish without error, while
        // adding, scheduling and saving a day throw StateError with differing texts.
        QVERIFY(await(PlannerService::getTasks()).isEmpty());
        QVERIFY(!await(PlannerService::getTodayPlannerDay(Clock::now())));
        QVERIFY(await(PlannerService::getSavedPlannerDays()).isEmpty());
        await(PlannerService::toggleTask(TaskModel(QStringLiteral("x"), QStringLiteral("x"), false)));
        await(PlannerService::deleteTask(QStringLiteral("x")));
        // text() carries the "Bad state: " prefix; message() is the bare text.
        QCOMPARE(awaitError<StateError>(PlannerService::addTask("x", Clock::now())).text(),
                 QString("Bad state: User not logged in"));
        QCOMPARE(awaitError<StateError>(PlannerService::scheduleTask("x", "Low", std::nullopt)).message(),
                 QString("Sign in first"));
        QCOMPARE(awaitError<StateError>(PlannerService::saveTodayPlannerDay(Clock::now(), "", "", "", "", "",
                                                                            "", "", "", "", ""))
                     .message(),
                 QString("User not logged in"));

        // The page keeps the typed task and says why.
        PlannerScreenState page;
        QSignalSpy messages(&page, &PlannerScreenState::message);
        page.setNewTaskText(QStringLiteral("  Keep me  "));
        // The page's message is "Failed to add task: " followed by the error's text(), and the
        // typed text stays as it was, untrimmed.
        await(page.addTask());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0][0].toString(), QString("Failed to add task: Bad state: User not logged in"));
        QCOMPARE(page.newTaskText(), QString("  Keep me  "));
    }

    void thePageAddsSchedulesAndSaves()
    {
        PlannerScreenState page;
        // start loads the day's tasks after returning; QTRY_VERIFY polls until loading has
        // finished.
        page.start(day(2025, 3, 5));
        QTRY_VERIFY(!page.loadingTasks());
        QSignalSpy messages(&page, &PlannerScreenState::message);

        // Text that is blank after trimming adds no task.
        page.setNewTaskText(QStringLiteral("   "));
        await(page.addTask()); // blank: nothing
        QVERIFY(page.tasks().isEmpty());
        page.setNewTaskText(QStringLiteral("  Pray for Anna "));
        await(page.addTask());
        // The title is stored trimmed and the input is cleared.
        QCOMPARE(titles(page.tasks()), QStringList({"Pray for Anna"}));
        QCOMPARE(page.newTaskText(), QString());

        // A time picked and then cancelled changes nothing.
        page.scheduleTask(0);
        // scheduleTask(0) opens the schedule dialog for the first task, which has no time yet.
        QCOMPARE(page.scheduleTimeLabel(), QString("Choose time"));
        page.timePicked(7, 5);
        QCOMPARE(page.scheduleTimeLabel(), QString("07:05"));
        page.cancelSchedule();
        // A pick arriving after cancelSchedule is ignored: the dialog stays closed and the task
        // keeps Normal priority with no time.
        page.timePicked(8, 0); // late pick after the dialog closed
        QVERIFY(!page.scheduleOpen());
        QTRY_COMPARE(page.taskItems().first().toMap().value("subtitle").toString(),
                     QString("Normal priority · Tap to schedule"));

        page.scheduleTask(0);
        page.setSchedulePriority(QStringLiteral("High"));
        page.timePicked(19, 5);
        await(page.saveSchedule());
        // The subtitle joins the priority with the time, or with "Tap to schedule", using a middle
        // dot.
        QCOMPARE(page.taskItems().first().toMap().value("subtitle").toString(),
                 QString("High priority · 19:05"));

        page.scheduleTask(0);
        // Reopening starts from the task's stored priority.
        QCOMPARE(page.schedulePriority(), QString("High"));
        // leaveUnscheduled clears the time but keeps the dialog open until saveSchedule is called.
        page.leaveUnscheduled();
        QVERIFY(page.scheduleOpen());
        await(page.saveSchedule());
        QCOMPARE(page.taskItems().first().toMap().value("subtitle").toString(),
                 QString("High priority · Tap to schedule"));

        // Notes are saved trimmed; a new page of the same day reads them back.
        page.setNote(QStringLiteral("daily_focus"), QStringLiteral("  Rest in Him "));
        // Note keys are planner_days column names.
        page.setNote(QStringLiteral("priority_3"), QStringLiteral("Call Mum"));
        await(page.saveCurrentDayNote());
        QCOMPARE(messages.last()[0].toString(), QString("Daily plan saved."));
        QVERIFY(!page.saving());
        PlannerScreenState again;
        // A second page for the same date reads the saved notes back, trimmed.
        again.start(day(2025, 3, 5));
        QTRY_COMPARE(again.notes().value("daily_focus").toString(), QString("Rest in Him"));
        QCOMPARE(again.notes().value("priority_3").toString(), QString("Call Mum"));

        // Another day without a saved row keeps empty fields.
        PlannerScreenState other;
        // A date with no saved row and no tasks leaves every note field empty.
        other.start(day(2025, 3, 6));
        QTRY_VERIFY(!other.loadingTasks());
        QVERIFY(other.tasks().isEmpty());
        QCOMPARE(other.notes().value("daily_focus").toString(), QString());
    }

    void calendarAsksForItsRangeOnly()
    {
        for (const QDateTime &date : {day(2024, 1, 31), day(2024, 2, 1), day(2024, 2, 29), day(2024, 3, 1)})
            await(PlannerService::addTask(VeloriaCalendarState::key(date), date));
        VeloriaCalendarState calendar;
        calendar.setFocusDate(day(2024, 2, 14));
        // load asks only for the focus month's tasks, so the two days inside are returned and the
        // neighbouring days are not.
        await(calendar.load());
        QVERIFY(calendar.error().isEmpty());
        QStringList dates;
        for (const QVariant &task : calendar.tasks())
            dates.append(task.toMap().value("task_date").toString());
        dates.sort();
        QCOMPARE(dates, QStringList({"2024-02-01", "2024-02-29"}));
        const QVariantList cards = calendar.dayCards();
        // One card per day of the month, 29 here, so index 28 is the last day and holds its single
        // unscheduled task.
        QCOMPARE(cards.size(), 29);
        QCOMPARE(cards[28].toMap().value("tasks").toList().first().toMap().value("subtitle").toString(),
                 QString("Unscheduled · Normal priority"));
        // Index 1 is the month's second day, which has no task.
        QVERIFY(cards[1].toMap().value("tasks").toList().isEmpty());

        await(backend().auth().signOut());
        // Signed out, load leaves the task list empty and sets no error.
        await(calendar.load());
        QVERIFY(calendar.tasks().isEmpty());
        QVERIFY(calendar.error().isEmpty());
    }
};

QTEST_GUILESS_MAIN(PlannerTest)
#include "tst_planner.moc"
