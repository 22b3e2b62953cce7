/*
 * Builds the calendar page's day cards for a Day, Week or Month range around the focus date. Each
 * card merges the user's planner tasks from the backend with events read from the device calendar.
 * load() queries the tasks table for the range. If the calendars were connected when it started
 * and the tasks came back, it then asks the device channel for the range's events. A generation
 * counter discards the results of a load that a later one overtook. dayCards() and categories()
 * derive from tasks_, events_ and filter on every read.
 */
#include "veloria_calendar_state.h"

#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "core/clock.h"
#include "core/date_format.h"
#include "core/navigation/navigator.h"
#include "core/platform/device_calendar.h"
#include "core/still_shown.h"
#include "services/planner_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

namespace veloria {

namespace {

QDateTime midnight(QDate date)
{
    return QDateTime(date, QTime(0, 0));
}

} // namespace

VeloriaCalendarState::VeloriaCalendarState(QObject *parent) : QObject(parent), focus(Clock::now()) {}

VeloriaCalendarState::Range VeloriaCalendarState::rangeFor(const QDateTime &focusDate, const QString &view)
{
    const QDate day = focusDate.date();
    QDate first, after;
    if (view == QLatin1String("Day")) {
        first = day;
        after = first.addDays(1);
    } else if (view == QLatin1String("Week")) {
        first = day.addDays(1 - day.dayOfWeek());
        after = first.addDays(7);
    } else {
        first = QDate(day.year(), day.month(), 1);
        after = first.addMonths(1);
    }
    // Counted on dates, not on instants: a 23- or 25-hour day is still one day.
    return {midnight(first), midnight(after), int(first.daysTo(after))};
}

QDateTime VeloriaCalendarState::moved(const QDateTime &focusDate, const QString &view, int direction)
{
    const QDate day = focusDate.date();
    if (view == QLatin1String("Day"))
        return midnight(day.addDays(direction));
    if (view == QLatin1String("Week"))
        return midnight(day.addDays(7 * direction));
    // Month steps start from the first of the month, so a focus on the 31st lands on the next
    // month's first instead of depending on addMonths clamping the day. Week steps keep the
    // weekday.
    return midnight(QDate(day.year(), day.month(), 1).addMonths(direction));
}

bool VeloriaCalendarState::eventOnDay(const QVariantMap &event, QDate day)
{
    return eventOnDay(event, double(midnight(day).toMSecsSinceEpoch()),
                      double(midnight(day.addDays(1)).toMSecsSinceEpoch()));
}

bool VeloriaCalendarState::eventOnDay(const QVariantMap &event, double dayStart, double nextDayStart)
{
    // A half-open overlap test on millisecond values: an event counts when it starts before the
    // next midnight and ends after this one. An event ending exactly at midnight is therefore not
    // on the following day.
    return event.value(QStringLiteral("start")).toDouble() < nextDayStart &&
           event.value(QStringLiteral("end")).toDouble() > dayStart;
}

QString VeloriaCalendarState::eventSubtitle(const QVariantMap &event)
{
    // All-day events read "All day"; others show their start time with the "Hm" pattern. Either is
    // followed by " · " and the category.
    const QString when = event.value(QStringLiteral("allDay")).toBool()
                             ? QStringLiteral("All day")
                             : formatDate(QDateTime::fromMSecsSinceEpoch(
                                              qint64(event.value(QStringLiteral("start")).toDouble())),
                                          QStringLiteral("Hm"));
    return when + QStringLiteral(" · ") + event.value(QStringLiteral("category")).toString();
}

QString VeloriaCalendarState::taskSubtitle(const QVariantMap &task)
{
    const QString time = task.value(QStringLiteral("scheduled_time")).toString();
    const QString priority = task.value(QStringLiteral("priority")).toString();
    // Blank fields fall back to defaults: a task with neither time nor priority reads "Unscheduled
    // · Normal priority".
    return (time.isEmpty() ? QStringLiteral("Unscheduled") : time) + QStringLiteral(" · ") +
           (priority.isEmpty() ? QStringLiteral("Normal") : priority) + QStringLiteral(" priority");
}

QString VeloriaCalendarState::key(const QDateTime &date)
{
    return PlannerService::dayKey(date);
}

void VeloriaCalendarState::setView(const QString &view)
{
    // Unknown names and the current view are ignored; a real change reloads because the range
    // changes with it.
    if (view == view_ ||
        (view != QLatin1String("Day") && view != QLatin1String("Week") && view != QLatin1String("Month")))
        return;
    view_ = view;
    emit changed();
    load();
}

void VeloriaCalendarState::setFocusDate(const QDateTime &date)
{
    // Changes only the focus; the loaded tasks and events stay until a load runs.
    focus = date;
    emit changed();
}

QString VeloriaCalendarState::focusLabel() const
{
    return formatDate(focus, QStringLiteral("yMMMMd"));
}

QStringList VeloriaCalendarState::categories() const
{
    QStringList names;
    for (const QVariant &event : events_) {
        // Names come from every event, not only the filtered ones, each once and in first-seen
        // order. An event without a category adds an empty name.
        const QString name = event.toMap().value(QStringLiteral("category")).toString();
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

QVariantList VeloriaCalendarState::dayCards() const
{
    const Range range = rangeFor(focus, view_);
    QVariantList cards;
    for (int i = 0; i < range.days; ++i) {
        const QDate day = range.start.date().addDays(i);
        const QString dayKey = PlannerService::dayKey(midnight(day));
        const double dayStart = double(midnight(day).toMSecsSinceEpoch());
        const double dayEnd = double(midnight(day.addDays(1)).toMSecsSinceEpoch());
        QVariantList dayEvents, dayTasks;
        for (const QVariant &item : events_) {
            const QVariantMap event = item.toMap();
            // The category filter applies to events only; tasks are never filtered out.
            if (!filter.isEmpty() && event.value(QStringLiteral("category")).toString() != filter)
                continue;
            if (eventOnDay(event, dayStart, dayEnd))
                dayEvents.append(QVariantMap{{QStringLiteral("title"), event.value(QStringLiteral("title"))},
                                             {QStringLiteral("subtitle"), eventSubtitle(event)}});
        }
        for (const QVariant &item : tasks_) {
            const QVariantMap task = item.toMap();
            // Tasks are placed by an exact match of task_date against the day's key from
            // PlannerService::dayKey.
            if (task.value(QStringLiteral("task_date")).toString() != dayKey)
                continue;
            dayTasks.append(
                QVariantMap{{QStringLiteral("title"), task.value(QStringLiteral("title"))},
                            {QStringLiteral("done"), task.value(QStringLiteral("is_done")).toBool()},
                            {QStringLiteral("subtitle"), taskSubtitle(task)}});
        }
        cards.append(QVariantMap{{QStringLiteral("date"), midnight(day)},
                                 {QStringLiteral("key"), dayKey},
                                 {QStringLiteral("header"), formatDate(day, QStringLiteral("EEE, d MMM"))},
                                 {QStringLiteral("events"), dayEvents},
                                 {QStringLiteral("tasks"), dayTasks}});
    }
    return cards;
}

QCoro::Task<void> VeloriaCalendarState::load()
{
    StillShown shown(this);
    // Each load takes a new number, and its results are applied only if no later load has started.
    // This keeps an older range's reply, for example from two quick next() presses, from
    // overwriting the newer one.
    const int mine = ++generation;
    loading_ = true;
    error_.clear();
    emit changed();

    const Range range = rangeFor(focus, view_);
    // Read before awaiting, so a connect or disconnect during the query does not change this
    // load's plan; that change starts its own load.
    const bool askDevice = connected_;
    // Tasks and device events fail apart: a calendar that cannot be read must not hide the range's tasks.
    std::optional<QVariantList> newTasks;
    std::optional<QVariantList> newEvents;
    QString failure;
    try {
        QVariantList rowsOfRange;
        const QString userId = BackendClient::instance().currentUserId();
        // Without a signed-in user no query runs, and the range counts as loaded with no tasks.
        if (!userId.isEmpty()) {
            QueryBuilder query = BackendClient::instance().from(QStringLiteral("tasks"));
            query.select()
                .eq(QStringLiteral("user_id"), userId)
                .gte(QStringLiteral("task_date"), key(range.start))
                .lt(QStringLiteral("task_date"), key(range.end));
            const QJsonValue rows = co_await query.execute();
            rowsOfRange = rows.toArray().toVariantList();
        }
        newTasks = rowsOfRange;
    } catch (const std::exception &error) {
        failure = QStringLiteral("Could not load the calendar. Please retry.");
        qDebug().noquote() << "CALENDAR LOAD ERROR: " + errorText(error);
    }
    if (!shown)
        co_return;
    // The device is asked only when the tasks loaded; a failed task query keeps its failure text
    // and skips events.
    if (askDevice && newTasks) {
        try {
            const QVariantMap arguments{{QStringLiteral("start"), double(range.start.toMSecsSinceEpoch())},
                                        {QStringLiteral("end"), double(range.end.toMSecsSinceEpoch())}};
            const QString method = QString::fromLatin1(DeviceCalendarChannel::retrieveEventsMethod);
            const QVariant reply = co_await DeviceCalendarChannel::invokeMethod(method, arguments);
            // A map when some calendars were skipped: the events of the others and a message about them.
            const QVariantMap partial = reply.toMap();
            // A plain list is a full reply; a map carries the events and a message, and that
            // message becomes the shown error.
            const QVariantList items =
                partial.isEmpty() ? reply.toList() : partial.value(QStringLiteral("events")).toList();
            newEvents.emplace();
            for (const QVariant &item : items)
                newEvents->append(item.toMap());
            failure = partial.value(QStringLiteral("message")).toString();
        } catch (const PlatformError &error) {
            // A platform error without a user message leaves the error text empty.
            failure = error.userMessage.value_or(QString());
        } catch (const std::exception &error) {
            failure = QStringLiteral("Could not load the calendar. Please retry.");
            qDebug().noquote() << "CALENDAR LOAD ERROR: " + errorText(error);
        }
    }
    if (!shown || generation != mine)
        co_return;
    error_ = failure;
    // When the tasks failed, tasks_, events_ and eventsRange all keep their previous contents, and
    // only the error text changes.
    if (newTasks) {
        // The range's own tasks always show. Device events that could not be read are missing from a new
        // range; the same range keeps the ones it had.
        tasks_ = *newTasks;
        if (newEvents)
            events_ = *newEvents;
        else if (!askDevice || eventsRange != std::make_pair(range.start, range.end))
            events_.clear();
        eventsRange = {range.start, range.end};
    }
    loading_ = false;
    emit changed();
}

void VeloriaCalendarState::refresh()
{
    load();
}

void VeloriaCalendarState::previous()
{
    focus = moved(focus, view_, -1);
    emit changed();
    load();
}

void VeloriaCalendarState::next()
{
    focus = moved(focus, view_, 1);
    emit changed();
    load();
}

void VeloriaCalendarState::connectCalendars()
{
    connected_ = true;
    emit changed();
    load();
}

void VeloriaCalendarState::disconnectCalendars()
{
    connected_ = false;
    // Device events and the category filter are dropped at once, before the reload finishes.
    events_.clear();
    filter.clear();
    emit changed();
    load();
}

void VeloriaCalendarState::selectCategory(const QString &category)
{
    filter = category;
    emit changed();
}

void VeloriaCalendarState::openDay(int index)
{
    openDayAndReload(index);
}

QCoro::Task<void> VeloriaCalendarState::openDayAndReload(int index)
{
    StillShown shown(this);
    const QVariantList cards = dayCards();
    if (index < 0 || index >= cards.size())
        co_return;
    const QVariantMap properties{
        {QStringLiteral("date"), cards[index].toMap().value(QStringLiteral("date"))}};
    // Passes the card's midnight date to the planner page. After the awaited push returns, the
    // calendar reloads only if it is still shown.
    co_await Navigator::instance()->push(QStringLiteral("PlannerScreen"), properties);
    if (shown)
        co_await load();
}

} // namespace veloria
