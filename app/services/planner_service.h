#pragma once
// The day planner in two backend tables: tasks (the to-dos of a day) and planner_days (one page of notes per
// user and day). Every operation acts for the user signed in at the time of the call.

#include "models/task_model.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

class PlannerService
{
public:
    // The day key ("yyyy-MM-dd") of the local date now; never converted to UTC.
    static QString today();
    // The day key of a local date-time.
    static QString dayKey(const QDateTime &date);

    // The user's tasks of that day (today when none), newest first. Fails as a whole on a malformed row.
    static QCoro::Task<QList<TaskModel>> getTasks(std::optional<QDateTime> date = std::nullopt);
    static QCoro::Task<void> addTask(QString title, QDateTime date);
    // Flips is_done; a task that becomes done counts as one "planner" activity.
    static QCoro::Task<void> toggleTask(TaskModel task);
    static QCoro::Task<void> deleteTask(QString id);
    // The priority and time are labels only: nothing gets scheduled. No time clears an earlier one.
    static QCoro::Task<void> scheduleTask(QString id, QString priority, std::optional<QString> scheduledTime);

    // The saved notes of that day, or none.
    static QCoro::Task<std::optional<QJsonObject>> getTodayPlannerDay(QDateTime date);
    // Every saved day of the user, latest plan_date first.
    static QCoro::Task<QList<QJsonObject>> getSavedPlannerDays();
    // Saves all ten notes of the day, replacing an earlier save of it.
    static QCoro::Task<void> saveTodayPlannerDay(QDateTime date, QString dailyFocus, QString devotion,
                                                 QString dreams, QString gratitude1, QString gratitude2,
                                                 QString gratitude3, QString priority1, QString priority2,
                                                 QString priority3, QString reflection);

    // Tasks of rows as the backend gave them; throws on the first malformed row.
    static QList<TaskModel> tasksFromRows(const QJsonArray &rows);
};

} // namespace veloria
