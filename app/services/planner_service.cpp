/*
 * Reads and writes the day planner for the user signed in at call time, using the tables tasks and
 * planner_days, keyed by a local day string from StreakLogic::dateKey. Reads return empty results
 * when signed out; addTask, scheduleTask and saveTodayPlannerDay throw StateError instead, while
 * toggleTask and deleteTask return quietly. Each task write filters by both id and user_id, so it
 * can only touch the caller's rows. Completing a task also records a planner activity after the
 * update succeeds.
 */
#include "services/planner_service.h"

#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "core/clock.h"
#include "core/errors.h"
#include "services/faith_activity_service.h"
#include "services/streak_logic.h"

namespace veloria {

namespace {

const QString tasksTable = QStringLiteral("tasks");
const QString daysTable = QStringLiteral("planner_days");

// An empty id means nobody is signed in; every method checks for it before building a query.
QString currentUser()
{
    return BackendClient::instance().currentUserId();
}

} // namespace

QString PlannerService::today()
{
    // Now comes from Clock, not from QDateTime directly, so it follows whatever time Clock
    // reports.
    return dayKey(Clock::now());
}

QString PlannerService::dayKey(const QDateTime &date)
{
    // Uses the same key as the streak logic, so planner rows and streaks agree on which day a
    // moment belongs to.
    return StreakLogic::dateKey(date);
}

QList<TaskModel> PlannerService::tasksFromRows(const QJsonArray &rows)
{
    QList<TaskModel> tasks;
    tasks.reserve(rows.size());
    // fromMap may throw on a bad row; the exception propagates and the tasks parsed so far are
    // discarded.
    for (const QJsonValue &row : rows)
        tasks.append(TaskModel::fromMap(row.toObject()));
    return tasks;
}

QCoro::Task<QList<TaskModel>> PlannerService::getTasks(std::optional<QDateTime> date)
{
    const QString userId = currentUser();
    if (userId.isEmpty())
        co_return {};
    // A given date uses its own key; without one the key of today is used.
    const QString key = date ? dayKey(*date) : today();
    const QJsonValue rows = co_await BackendClient::instance()
                                .from(tasksTable)
                                .select()
                                .eq(QStringLiteral("user_id"), userId)
                                .eq(QStringLiteral("task_date"), key)
                                .order(QStringLiteral("created_at"))
                                .execute();
    // A reply that is not an array becomes an empty array, giving no tasks.
    co_return tasksFromRows(rows.toArray());
}

QCoro::Task<void> PlannerService::addTask(QString title, QDateTime date)
{
    const QString userId = currentUser();
    if (userId.isEmpty())
        throw StateError(QStringLiteral("User not logged in"));
    // New tasks always start with is_done false, dated by the key of the given date.
    const QJsonObject row{{QStringLiteral("user_id"), userId},
                          {QStringLiteral("title"), title},
                          {QStringLiteral("task_date"), dayKey(date)},
                          {QStringLiteral("is_done"), false}};
    co_await BackendClient::instance().from(tasksTable).insert(row).execute();
}

QCoro::Task<void> PlannerService::toggleTask(TaskModel task)
{
    const QString userId = currentUser();
    if (userId.isEmpty())
        co_return;
    // The new value negates the caller's copy of the task, not a fresh read from the backend.
    const QJsonObject done{{QStringLiteral("is_done"), !task.isDone()}};
    // The activity below is recorded only after this update returned. If recording throws, the
    // flip is already saved.
    co_await BackendClient::instance()
        .from(tasksTable)
        .update(done)
        .eq(QStringLiteral("id"), task.id())
        .eq(QStringLiteral("user_id"), userId)
        .execute();
    // Only completing counts; the activity record keeps one per task and day.
    if (!task.isDone())
        co_await FaithActivityService::record(QStringLiteral("planner"), 1, task.id());
}

QCoro::Task<void> PlannerService::deleteTask(QString id)
{
    const QString userId = currentUser();
    if (userId.isEmpty())
        co_return;
    // Both filters are needed: the id alone would match a row of any user.
    co_await BackendClient::instance()
        .from(tasksTable)
        .remove()
        .eq(QStringLiteral("id"), id)
        .eq(QStringLiteral("user_id"), userId)
        .execute();
}

QCoro::Task<void> PlannerService::scheduleTask(QString id, QString priority,
                                               std::optional<QString> scheduledTime)
{
    const QString userId = currentUser();
    if (userId.isEmpty())
        throw StateError(QStringLiteral("Sign in first"));
    // Without a time the column is written as JSON null, which clears an earlier time.
    const QJsonObject values{
        {QStringLiteral("priority"), priority},
        {QStringLiteral("scheduled_time"), scheduledTime ? QJsonValue(*scheduledTime) : QJsonValue()}};
    co_await BackendClient::instance()
        .from(tasksTable)
        .update(values)
        .eq(QStringLiteral("id"), id)
        .eq(QStringLiteral("user_id"), userId)
        .execute();
}

QCoro::Task<std::optional<QJsonObject>> PlannerService::getTodayPlannerDay(QDateTime date)
{
    const QString userId = currentUser();
    if (userId.isEmpty())
        co_return std::nullopt;
    // maybeSingle expects at most one row per user and day.
    const QJsonValue row = co_await BackendClient::instance()
                               .from(daysTable)
                               .select()
                               .eq(QStringLiteral("user_id"), userId)
                               .eq(QStringLiteral("plan_date"), dayKey(date))
                               .maybeSingle()
                               .execute();
    // No row, or any reply that is not an object, gives none.
    if (!row.isObject())
        co_return std::nullopt;
    co_return row.toObject();
}

QCoro::Task<QList<QJsonObject>> PlannerService::getSavedPlannerDays()
{
    const QString userId = currentUser();
    if (userId.isEmpty())
        co_return {};
    const QJsonValue rows = co_await BackendClient::instance()
                                .from(daysTable)
                                .select()
                                .eq(QStringLiteral("user_id"), userId)
                                .order(QStringLiteral("plan_date"))
                                .execute();
    QList<QJsonObject> days;
    // Rows are kept as raw JSON objects; no model parsing happens here, so nothing is checked.
    for (const QJsonValue &row : rows.toArray())
        days.append(row.toObject());
    co_return days;
}

QCoro::Task<void> PlannerService::saveTodayPlannerDay(QDateTime date, QString dailyFocus, QString devotion,
                                                      QString dreams, QString gratitude1, QString gratitude2,
                                                      QString gratitude3, QString priority1,
                                                      QString priority2, QString priority3,
                                                      QString reflection)
{
    const QString userId = currentUser();
    if (userId.isEmpty())
        throw StateError(QStringLiteral("User not logged in"));
    // The whole row is written each time, so a blank field overwrites an earlier note of that day.
    const QJsonObject row{
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("plan_date"), dayKey(date)},
        {QStringLiteral("daily_focus"), dailyFocus},
        {QStringLiteral("devotion"), devotion},
        {QStringLiteral("gratitude_1"), gratitude1},
        {QStringLiteral("gratitude_2"), gratitude2},
        {QStringLiteral("gratitude_3"), gratitude3},
        {QStringLiteral("priority_1"), priority1},
        {QStringLiteral("priority_2"), priority2},
        {QStringLiteral("priority_3"), priority3},
        {QStringLiteral("reflection"), reflection},
        {QStringLiteral("dreams"), dreams},
        // Local wall-clock time without a zone, unlike the journal's UTC stamps.
        {QStringLiteral("updated_at"), Clock::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))},
    };
    // Upserting on user_id and plan_date makes a second save of the same day replace the first row
    // instead of adding another.
    co_await BackendClient::instance()
        .from(daysTable)
        .upsert(row, QStringLiteral("user_id,plan_date"))
        .execute();
}

} // namespace veloria
