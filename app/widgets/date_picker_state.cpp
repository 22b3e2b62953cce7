/*
 * Holds the picker's allowed range, the selected day and the shown month, and turns them into a
 * Monday-first grid of 42 cells for QML. Every setter and navigation step emits the single
 * changed() signal, so all derived properties are read again together. select() keeps the shown
 * month, while setSelectedDate also moves the view to the date's month.
 */
#include "date_picker_state.h"

#include "core/clock.h"
#include "core/date_format.h"

namespace veloria {

void DatePickerState::setFirstDate(QDate date)
{
    first = date;
    emit changed();
}

void DatePickerState::setLastDate(QDate date)
{
    last = date;
    emit changed();
}

void DatePickerState::setSelectedDate(QDate date)
{
    // An invalid date is ignored, so month only ever holds the first of a real month once a date
    // has been set.
    if (!date.isValid())
        return;
    selected = date;
    month = QDate(date.year(), date.month(), 1);
    emit changed();
}

bool DatePickerState::allowed(QDate date) const
{
    // An invalid bound means no limit on that side.
    return date.isValid() && (!first.isValid() || date >= first) && (!last.isValid() || date <= last);
}

QString DatePickerState::monthLabel() const
{
    return month.isValid() ? formatDate(month, QStringLiteral("yMMMM")) : QString();
}

QString DatePickerState::selectedLabel() const
{
    return selected.isValid() ? formatDate(selected, QStringLiteral("EEE, d MMM")) : QString();
}

QVariantList DatePickerState::cells() const
{
    QVariantList out;
    if (!month.isValid())
        return out;
    const QDate today = Clock::now().date();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so the grid starts on the Monday on or
    // before the 1st; 1 March 2024 is a Friday (5), so the grid starts 26 February.
    const QDate gridStart = month.addDays(1 - month.dayOfWeek());
    for (int i = 0; i < 42; ++i) {
        const QDate date = gridStart.addDays(i);
        out.append(QVariantMap{{QStringLiteral("date"), date},
                               {QStringLiteral("day"), date.day()},
                               {QStringLiteral("inMonth"), date.month() == month.month()},
                               {QStringLiteral("enabled"), allowed(date)},
                               {QStringLiteral("selected"), date == selected},
                               {QStringLiteral("today"), date == today}});
    }
    return out;
}

bool DatePickerState::canGoBack() const
{
    // Compared month to month: with a first date of 15 January 2020, February 2020 can go back,
    // but January 2020 cannot.
    return month.isValid() && (!first.isValid() || month > QDate(first.year(), first.month(), 1));
}

bool DatePickerState::canGoForward() const
{
    return month.isValid() && (!last.isValid() || month < QDate(last.year(), last.month(), 1));
}

void DatePickerState::previousMonth()
{
    if (!canGoBack())
        return;
    month = month.addMonths(-1);
    emit changed();
}

void DatePickerState::nextMonth()
{
    if (!canGoForward())
        return;
    month = month.addMonths(1);
    emit changed();
}

void DatePickerState::select(const QDate &date)
{
    if (!allowed(date))
        return;
    selected = date;
    emit changed();
}

} // namespace veloria
