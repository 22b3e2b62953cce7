/*
 * Holds one day's planner page and stores its changes through PlannerService. start() fixes the
 * day and launches the notes load and the task load side by side. Each task change ends by
 * reloading the tasks from the store; the only local edit is the immediate tick in toggleTask. The
 * flags adding_, saving_, savingSchedule_ and the busyTasks set turn away repeat presses while a
 * store runs. The schedule dialog edits a copy of one task and writes it only in saveSchedule.
 * Every coroutine checks its StillShown guard after awaiting, before touching members.
 */
#include "planner_screen_state.h"

#include "core/clock.h"
#include "core/date_format.h"
#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "services/planner_service.h"
#include "shell/app_shell.h"

#include <QDebug>

namespace veloria {

namespace {

constexpr int messageMs = 4000;

QDateTime midnight(QDate date)
{
    return QDateTime(date, QTime(0, 0));
}

} // namespace

// The day defaults to the current clock time until start() gets a valid date. Every note column is
// seeded with an empty string, because setNote refuses keys not already present and so accepts
// exactly these ten.
PlannerScreenState::PlannerScreenState(QObject *parent) : QObject(parent), selected(Clock::now())
{
    for (const QString &column : noteColumns())
        notes_.insert(column, QString());
}

const QStringList &PlannerScreenState::noteColumns()
{
    static const QStringList columns = {
        QStringLiteral("daily_focus"), QStringLiteral("priority_1"),  QStringLiteral("priority_2"),
        QStringLiteral("priority_3"),  QStringLiteral("gratitude_1"), QStringLiteral("gratitude_2"),
        QStringLiteral("gratitude_3"), QStringLiteral("devotion"),    QStringLiteral("reflection"),
        QStringLiteral("dreams"),
    };
    return columns;
}

QString PlannerScreenState::timeText(int hour, int minute)
{
    // Zero-pads both parts to two digits: 7 and 5 give "07:05".
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

QString PlannerScreenState::taskSubtitle(const TaskModel &task)
{
    // A High task at 09:30 reads "High priority · 09:30"; without a time, the second part is "Tap
    // to schedule".
    return task.priority() + QStringLiteral(" priority · ") +
           task.scheduledTime().value_or(QStringLiteral("Tap to schedule"));
}

QString PlannerScreenState::topBarTitle() const
{
    return formatDate(selected, QStringLiteral("EEE, d MMM"));
}

QString PlannerScreenState::dateLabel() const
{
    return formatDate(selected, QStringLiteral("EEEE, d MMMM"));
}

QVariantList PlannerScreenState::taskItems() const
{
    QVariantList items;
    // busy is looked up by id in busyTasks, so the view can tell which tiles are waiting on a
    // store.
    for (const TaskModel &task : tasks_)
        items.append(QVariantMap{{QStringLiteral("id"), task.id()},
                                 {QStringLiteral("title"), task.title()},
                                 {QStringLiteral("isDone"), task.isDone()},
                                 {QStringLiteral("busy"), busyTasks.contains(task.id())},
                                 {QStringLiteral("subtitle"), taskSubtitle(task)}});
    return items;
}

void PlannerScreenState::setNote(const QString &column, const QString &text)
{
    // Unknown columns and unchanged text are ignored, so setting the same value again emits no
    // notesChanged.
    if (!notes_.contains(column) || notes_.value(column).toString() == text)
        return;
    notes_.insert(column, text);
    emit notesChanged();
}

void PlannerScreenState::setNewTaskText(const QString &text)
{
    if (text == newTask)
        return;
    newTask = text;
    emit newTaskTextChanged();
}

QStringList PlannerScreenState::priorities() const
{
    return {QStringLiteral("Low"), QStringLiteral("Normal"), QStringLiteral("High")};
}

void PlannerScreenState::start(const QVariant &date)
{
    // A missing or non-date value converts to an invalid QDateTime, which leaves the constructor's
    // current time in place and hasDate false.
    const QDateTime given = date.toDateTime();
    if (given.isValid()) {
        hasDate_ = true;
        selected = given.toLocalTime();
        emit dayChanged();
    }
    // Neither load awaits the other, so both run side by side.
    loadPlannerDay();
    loadTasks();
}

QCoro::Task<void> PlannerScreenState::loadPlannerDay()
{
    StillShown shown(this);
    std::optional<QJsonObject> row;
    try {
        row = co_await PlannerService::getTodayPlannerDay(selected);
    } catch (const std::exception &) {
        co_return; // the fields keep what the user typed
    }
    // A day with no saved row also leaves the fields as typed. A found row replaces all ten notes,
    // and a missing column becomes an empty string.
    if (!shown || !row)
        co_return;
    for (const QString &column : noteColumns())
        notes_.insert(column, row->value(column).toString());
    emit notesChanged();
}

QCoro::Task<void> PlannerScreenState::loadTasks()
{
    StillShown shown(this);
    QList<TaskModel> loaded;
    bool ok = true;
    try {
        loaded = co_await PlannerService::getTasks(selected);
    } catch (const std::exception &) {
        ok = false;
    }
    if (!shown)
        co_return;
    // A failed load keeps the previous list but still ends the loading state.
    if (ok)
        tasks_ = loaded;
    loadingTasks_ = false;
    emit tasksChanged();
}

void PlannerScreenState::refresh()
{
    // The object is passed as a parameter, which lives in the coroutine frame; a capture would
    // live in the temporary lambda object instead. The tasks reload only after the notes load
    // finishes.
    [](PlannerScreenState *self) -> QCoro::Task<void> {
        StillShown shown(self);
        co_await self->loadPlannerDay();
        if (shown)
            co_await self->loadTasks();
    }(this);
}

QCoro::Task<void> PlannerScreenState::addTask()
{
    StillShown shown(this);
    if (adding_)
        co_return;
    emit unfocusRequested();
    const QString title = newTask.trimmed();
    // A blank entry stops before adding_ is set, so no request goes out and nothing waits.
    if (title.isEmpty())
        co_return;
    adding_ = true;
    emit addingTaskChanged();
    bool added = true;
    try {
        co_await PlannerService::addTask(title, selected);
    } catch (const std::exception &error) {
        added = false;
        if (shown)
            emit message(QStringLiteral("Failed to add task: ") + errorText(error), messageMs);
    }
    if (!shown)
        co_return;
    adding_ = false;
    emit addingTaskChanged();
    if (!added)
        co_return;
    // Only the text that was added goes; anything typed meanwhile stays.
    if (newTask.trimmed() == title)
        setNewTaskText(QString());
    // The new task appears only through this reload.
    co_await loadTasks();
}

QCoro::Task<void> PlannerScreenState::toggleTask(int index)
{
    StillShown shown(this);
    if (index < 0 || index >= tasks_.size() || busyTasks.contains(tasks_[index].id()))
        co_return;
    const TaskModel stored = tasks_[index];
    // The tick shows at once; it goes back to what is stored when the store fails.
    busyTasks.insert(stored.id());
    tasks_[index] =
        TaskModel(stored.id(), stored.title(), !stored.isDone(), stored.priority(), stored.scheduledTime());
    emit tasksChanged();
    bool failed = false;
    try {
        co_await PlannerService::toggleTask(stored);
    } catch (const std::exception &error) {
        failed = true;
        qDebug().noquote() << "TASK TOGGLE ERROR: " + errorText(error);
    }
    if (!shown)
        co_return;
    busyTasks.remove(stored.id());
    if (failed) {
        // The rollback finds the task by id rather than by index, because a loadTasks run during
        // the await may have replaced tasks_ and moved it.
        for (TaskModel &task : tasks_)
            if (task.id() == stored.id())
                task = stored;
        emit tasksChanged();
        emit message(QStringLiteral("Could not update this task. Please try again."), messageMs);
    }
    // Reloads after success and after failure alike, so the list ends up matching the store.
    co_await loadTasks();
}

QCoro::Task<void> PlannerScreenState::deleteTask(int index)
{
    StillShown shown(this);
    if (index < 0 || index >= tasks_.size() || busyTasks.contains(tasks_[index].id()))
        co_return;
    const QString id = tasks_[index].id();
    busyTasks.insert(id);
    // Nothing is removed locally; this emission only lets the tile show its busy flag. The task
    // disappears when loadTasks returns without it.
    emit tasksChanged();
    bool failed = false;
    try {
        co_await PlannerService::deleteTask(id);
    } catch (const std::exception &error) {
        failed = true;
        qDebug().noquote() << "TASK DELETE ERROR: " + errorText(error);
    }
    if (!shown)
        co_return;
    busyTasks.remove(id);
    if (failed) {
        // Emitted so the tile drops its busy flag before the reload.
        emit tasksChanged();
        emit message(QStringLiteral("Could not delete this task. Please try again."), messageMs);
    }
    co_await loadTasks();
}

QCoro::Task<void> PlannerScreenState::saveCurrentDayNote()
{
    StillShown shown(this);
    if (saving_)
        co_return;
    emit unfocusRequested();
    saving_ = true;
    emit savingChanged();
    // Notes are sent trimmed, while the fields keep their untrimmed text.
    const auto note = [this](const char *column) {
        return notes_.value(QLatin1String(column)).toString().trimmed();
    };
    try {
        co_await PlannerService::saveTodayPlannerDay(
            selected, note("daily_focus"), note("devotion"), note("dreams"), note("gratitude_1"),
            note("gratitude_2"), note("gratitude_3"), note("priority_1"), note("priority_2"),
            note("priority_3"), note("reflection"));
        if (shown)
            emit message(QStringLiteral("Daily plan saved."), messageMs);
    } catch (const std::exception &error) {
        if (shown)
            emit message(QStringLiteral("Could not save planner: ") + errorText(error), messageMs);
    }
    if (!shown)
        co_return;
    // Cleared after both success and failure, so Save can be pressed again.
    saving_ = false;
    emit savingChanged();
}

void PlannerScreenState::scheduleTask(int index)
{
    if (index < 0 || index >= tasks_.size())
        return;
    // The dialog starts from the task's own priority and time; later edits change only these
    // copies, not tasks_.
    scheduling = tasks_[index];
    schedulePriority_ = scheduling->priority();
    scheduleTime_ = scheduling->scheduledTime();
    emit scheduleChanged();
}

void PlannerScreenState::setSchedulePriority(const QString &priority)
{
    // Accepted only while the dialog is open, and only for one of the three listed priorities.
    if (!scheduling || !priorities().contains(priority) || priority == schedulePriority_)
        return;
    schedulePriority_ = priority;
    emit scheduleChanged();
}

void PlannerScreenState::chooseTime()
{
    if (!scheduling)
        return;
    // The picker opens at the current clock time, not at the task's scheduled time.
    const QTime now = Clock::now().time();
    emit timePickerRequested(now.hour(), now.minute());
}

void PlannerScreenState::timePicked(int hour, int minute)
{
    // A pick that arrives after the dialog closed changes nothing.
    if (!scheduling || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return;
    scheduleTime_ = timeText(hour, minute);
    emit scheduleChanged();
}

void PlannerScreenState::leaveUnscheduled()
{
    if (!scheduling)
        return;
    // An empty optional is saved as no time, and the label falls back to "Choose time".
    scheduleTime_.reset();
    emit scheduleChanged();
}

void PlannerScreenState::cancelSchedule()
{
    // The store that Save started finishes either way; the dialog waits for it.
    if (savingSchedule_)
        return;
    scheduling.reset();
    emit scheduleChanged();
}

QCoro::Task<void> PlannerScreenState::saveSchedule()
{
    StillShown shown(this);
    if (!scheduling || savingSchedule_)
        co_return;
    // The values are copied before awaiting, so edits made while the store runs do not change what
    // is sent.
    const QString id = scheduling->id();
    const QString priority = schedulePriority_;
    const std::optional<QString> time = scheduleTime_;
    savingSchedule_ = true;
    emit scheduleChanged();
    try {
        co_await PlannerService::scheduleTask(id, priority, time);
    } catch (const std::exception &) {
        if (!shown)
            co_return;
        // The dialog stays open with the user's choice, ready for another Save.
        savingSchedule_ = false;
        emit scheduleChanged();
        emit message(QStringLiteral("Could not save task schedule. Please try again."), messageMs);
        co_return;
    }
    if (!shown)
        co_return;
    savingSchedule_ = false;
    // On success the dialog closes, and the reload shows the task's new subtitle.
    scheduling.reset();
    emit scheduleChanged();
    co_await loadTasks();
}

void PlannerScreenState::openCalendar()
{
    Navigator::instance()->open(QStringLiteral("VeloriaCalendar"));
}

void PlannerScreenState::openBooklet()
{
    Navigator::instance()->open(QStringLiteral("PlannerBookletScreen"));
}

void PlannerScreenState::chooseDay()
{
    emit datePickerRequested(firstPickableDay(), lastPickableDay(), selected.date());
}

void PlannerScreenState::dayPicked(const QDate &day)
{
    // These are the same bounds the picker was given; an invalid day or one outside them opens
    // nothing.
    if (!day.isValid() || day < firstPickableDay() || day > lastPickableDay())
        return;
    // Opens a new PlannerScreen at midnight of the chosen day rather than changing this page's
    // day.
    Navigator::instance()->open(QStringLiteral("PlannerScreen"), {{QStringLiteral("date"), midnight(day)}});
}

void PlannerScreenState::planTomorrow()
{
    Navigator::instance()->open(QStringLiteral("PlannerScreen"),
                                {{QStringLiteral("date"), midnight(Clock::now().date().addDays(1))}});
}

void PlannerScreenState::goHome()
{
    Navigator *navigator = Navigator::instance();
    // Pops until only the bottom page remains, then calls increment on AppShell::homeRequested().
    while (navigator->depth() > 1)
        navigator->pop();
    AppShell::homeRequested().increment();
}

} // namespace veloria
