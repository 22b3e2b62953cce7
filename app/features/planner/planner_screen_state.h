#pragma once
// One day's planner page: the day's tasks (each change stored at once) and its ten notes (stored by
// "Save Planner Notes"), plus the schedule dialog's working copy of one task.

#include "models/task_model.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class PlannerScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasDate READ hasDate NOTIFY dayChanged)
    Q_PROPERTY(QDateTime selectedDate READ selectedDate NOTIFY dayChanged)
    Q_PROPERTY(QString topBarTitle READ topBarTitle NOTIFY dayChanged)
    Q_PROPERTY(QString dateLabel READ dateLabel NOTIFY dayChanged)
    Q_PROPERTY(QVariantList tasks READ taskItems NOTIFY tasksChanged)
    Q_PROPERTY(bool loadingTasks READ loadingTasks NOTIFY tasksChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // A task is being added; the add button waits for it.
    Q_PROPERTY(bool addingTask READ addingTask NOTIFY addingTaskChanged)
    // The schedule dialog's Save is storing the copy.
    Q_PROPERTY(bool savingSchedule READ savingSchedule NOTIFY scheduleChanged)
    Q_PROPERTY(QVariantMap notes READ notes NOTIFY notesChanged)
    Q_PROPERTY(QString newTaskText READ newTaskText WRITE setNewTaskText NOTIFY newTaskTextChanged)
    // The schedule dialog: open while a task is being scheduled, with a copy of its priority and time.
    Q_PROPERTY(bool scheduleOpen READ scheduleOpen NOTIFY scheduleChanged)
    Q_PROPERTY(QString scheduleTitle READ scheduleTitle NOTIFY scheduleChanged)
    Q_PROPERTY(
        QString schedulePriority READ schedulePriority WRITE setSchedulePriority NOTIFY scheduleChanged)
    Q_PROPERTY(QString scheduleTime READ scheduleTime NOTIFY scheduleChanged)
    Q_PROPERTY(QString scheduleTimeLabel READ scheduleTimeLabel NOTIFY scheduleChanged)
    Q_PROPERTY(QStringList priorities READ priorities CONSTANT)

public:
    explicit PlannerScreenState(QObject *parent = nullptr);

    // The ten note columns, in the order the page shows them.
    static const QStringList &noteColumns();
    // 24-hour "HH:mm".
    static QString timeText(int hour, int minute);
    // The line under a task: "<priority> priority · <time or Tap to schedule>".
    static QString taskSubtitle(const TaskModel &task);

    bool hasDate() const { return hasDate_; }
    QDateTime selectedDate() const { return selected; }
    QString topBarTitle() const;
    QString dateLabel() const;
    QVariantList taskItems() const;
    const QList<TaskModel> &tasks() const { return tasks_; }
    bool loadingTasks() const { return loadingTasks_; }
    bool saving() const { return saving_; }
    bool addingTask() const { return adding_; }
    bool savingSchedule() const { return savingSchedule_; }
    QVariantMap notes() const { return notes_; }
    Q_INVOKABLE void setNote(const QString &column, const QString &text);
    QString newTaskText() const { return newTask; }
    void setNewTaskText(const QString &text);
    bool scheduleOpen() const { return scheduling.has_value(); }
    QString scheduleTitle() const { return scheduling ? scheduling->title() : QString(); }
    QString schedulePriority() const { return schedulePriority_; }
    void setSchedulePriority(const QString &priority);
    QString scheduleTime() const { return scheduleTime_.value_or(QString()); }
    QString scheduleTimeLabel() const { return scheduleTime_.value_or(QStringLiteral("Choose time")); }
    QStringList priorities() const;

    // Fixes the day (an invalid date plans today) and starts the first loads.
    Q_INVOKABLE void start(const QVariant &date = {});

    QCoro::Task<void> loadPlannerDay();
    QCoro::Task<void> loadTasks();
    QCoro::Task<void> addTask();
    QCoro::Task<void> toggleTask(int index);
    QCoro::Task<void> deleteTask(int index);
    QCoro::Task<void> saveCurrentDayNote();
    QCoro::Task<void> saveSchedule();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void submitTask() { addTask(); }
    Q_INVOKABLE void toggle(int index) { toggleTask(index); }
    Q_INVOKABLE void remove(int index) { deleteTask(index); }
    Q_INVOKABLE void save() { saveCurrentDayNote(); }

    // The schedule dialog.
    Q_INVOKABLE void scheduleTask(int index);
    Q_INVOKABLE void chooseTime();
    Q_INVOKABLE void timePicked(int hour, int minute);
    Q_INVOKABLE void leaveUnscheduled();
    Q_INVOKABLE void cancelSchedule();
    Q_INVOKABLE void confirmSchedule() { saveSchedule(); }

    // Navigation.
    Q_INVOKABLE void openCalendar();
    Q_INVOKABLE void openBooklet();
    Q_INVOKABLE void chooseDay();
    Q_INVOKABLE void dayPicked(const QDate &day);
    Q_INVOKABLE void planTomorrow();
    Q_INVOKABLE void goHome();

    // The first and last day the date picker offers.
    static QDate firstPickableDay() { return {2020, 1, 1}; }
    static QDate lastPickableDay() { return {2100, 1, 1}; }

signals:
    void dayChanged();
    void tasksChanged();
    void savingChanged();
    void addingTaskChanged();
    void notesChanged();
    void newTaskTextChanged();
    void scheduleChanged();
    void message(const QString &text, int durationMs);
    // The view opens its pickers on these.
    void timePickerRequested(int hour, int minute);
    void datePickerRequested(const QDate &first, const QDate &last, const QDate &initial);
    // Take the keyboard focus from the fields.
    void unfocusRequested();

private:
    bool hasDate_ = false;
    QDateTime selected;
    QList<TaskModel> tasks_;
    bool loadingTasks_ = true;
    bool saving_ = false;
    QVariantMap notes_;
    QString newTask;
    std::optional<TaskModel> scheduling;
    QString schedulePriority_;
    std::optional<QString> scheduleTime_;
    bool adding_ = false;
    bool savingSchedule_ = false;
    // Tasks whose tick or delete is being stored; the tile takes no further press until it is done.
    QSet<QString> busyTasks;
};

} // namespace veloria
