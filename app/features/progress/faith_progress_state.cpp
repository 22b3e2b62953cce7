/*
 * Backs the faith-progress panel: a month grid marking days with activity, the selected day's
 * breakdown, a streak line and this week's totals for each kind. start connects to
 * FaithActivityService::changes once and loads. load takes the service's cached rows, awaits the
 * streak summary, then stores the rows and the summary together. Every other value is computed on
 * each read from records, month and selected, matching days by their activity_date key text built
 * with StreakLogic::dateKey.
 */
#include "faith_progress_state.h"

#include "core/clock.h"
#include "core/date_format.h"
#include "core/still_shown.h"
#include "services/faith_activity_service.h"
#include "services/streak_service.h"

#include <QSet>

namespace veloria {

namespace {

QString keyOf(const QJsonObject &record)
{
    // Empty when the record has no activity_date.
    return record.value(QStringLiteral("activity_date")).toString();
}

int amountOf(const QJsonObject &record)
{
    // Amounts are truncated to int; a missing amount counts as 0.
    return int(record.value(QStringLiteral("amount")).toDouble());
}

} // namespace

FaithProgressState::FaithProgressState(QObject *parent) : QObject(parent)
{
    const QDate today = Clock::now().date();
    // month is always kept on day 1.
    month = QDate(today.year(), today.month(), 1);
    selected = today;
}

const QList<FaithProgressState::Kind> &FaithProgressState::kinds()
{
    // The table's order fixes the order of the day lines and of weekTotals; weekKindTotals returns
    // one total per entry, index for index.
    static const QList<Kind> table = {
        {QStringLiteral("bible"), QStringLiteral("Bible")},
        {QStringLiteral("saved_verse"), QStringLiteral("Verses saved")},
        {QStringLiteral("journal"), QStringLiteral("Journal entries")},
        {QStringLiteral("planner"), QStringLiteral("Tasks completed")},
        {QStringLiteral("word_focus"), QStringLiteral("Word Focus minutes")},
        {QStringLiteral("check_in"), QStringLiteral("Daily faith check-ins")},
    };
    return table;
}

int FaithProgressState::leadingBlanks(QDate month)
{
    // The grid starts on Monday, since dayOfWeek gives 1 for Monday to 7 for Sunday; a month
    // starting on Sunday gets 6 blank cells.
    return QDate(month.year(), month.month(), 1).dayOfWeek() - 1;
}

QStringList FaithProgressState::linesForDay(const QList<QJsonObject> &records, const QString &dayKey)
{
    QList<QJsonObject> day;
    for (const QJsonObject &record : records)
        if (keyOf(record) == dayKey)
            day.append(record);
    if (day.isEmpty())
        return {QStringLiteral("No activity recorded for this day.")};
    QStringList lines;
    // Kinds missing from the table add no line, except journal_edit below.
    for (const Kind &kind : kinds()) {
        int total = 0;
        bool any = false;
        for (const QJsonObject &record : day) {
            if (record.value(QStringLiteral("kind")).toString() == kind.kind) {
                any = true;
                total += amountOf(record);
            }
        }
        // A kind shows whenever it has a record, even when its total is 0.
        if (any)
            lines.append(kind.label + QStringLiteral(": ") + QString::number(total));
    }
    // Several journal_edit records still add only one line.
    for (const QJsonObject &record : day) {
        if (record.value(QStringLiteral("kind")).toString() == QLatin1String("journal_edit")) {
            lines.append(QStringLiteral("Journal reflection updated"));
            break;
        }
    }
    return lines;
}

namespace {

// This week's records: from Monday's key to today's key, by text comparison.
QList<QJsonObject> thisWeek(const QList<QJsonObject> &records, QDate today)
{
    // Monday of this week: on a Thursday (day 4) this is three days back. The range relies on
    // dateKey keys sorting as text in date order.
    const QString from = StreakLogic::dateKey(today.addDays(1 - today.dayOfWeek()));
    const QString to = StreakLogic::dateKey(today);
    QList<QJsonObject> week;
    for (const QJsonObject &record : records) {
        const QString key = keyOf(record);
        if (key >= from && key <= to)
            week.append(record);
    }
    return week;
}

} // namespace

int FaithProgressState::daysActiveThisWeek(const QList<QJsonObject> &records, QDate today)
{
    // Days are counted by distinct key, so several records on one day count once.
    QSet<QString> days;
    for (const QJsonObject &record : thisWeek(records, today))
        days.insert(keyOf(record));
    return int(days.size());
}

QList<int> FaithProgressState::weekKindTotals(const QList<QJsonObject> &records, QDate today)
{
    const QList<QJsonObject> week = thisWeek(records, today);
    QList<int> totals;
    for (const Kind &kind : kinds()) {
        int total = 0;
        for (const QJsonObject &record : week)
            if (record.value(QStringLiteral("kind")).toString() == kind.kind)
                total += amountOf(record);
        totals.append(total);
    }
    return totals;
}

void FaithProgressState::start()
{
    // Guards against connecting the notifier twice, which would load twice on each change.
    if (started)
        return;
    started = true;
    connect(&FaithActivityService::changes(), &Notifier::changed, this, [this] { load(); });
    load();
    // Fresh rows from the backend raise changes, which reloads this panel.
    FaithActivityService::load(); // not awaited; a sync reports its failures itself
}

QCoro::Task<void> FaithProgressState::load()
{
    StillShown shown(this);
    // Reads the cached rows only; new backend rows arrive later through the changes signal.
    QList<QJsonObject> rows = FaithActivityService::cached();
    const StreakSummary result = co_await StreakService::getSummary(rows);
    if (!shown)
        co_return;
    records = std::move(rows);
    summary = result;
    // isLoading is cleared only after the first completed load.
    isLoading = false;
    emit changed();
    emit loaded();
}

QString FaithProgressState::streakLine() const
{
    return QString::number(summary.currentStreak) + QStringLiteral(" day streak · Best ") +
           QString::number(summary.longestStreak);
}

QString FaithProgressState::monthTitle() const
{
    return formatDate(month, QStringLiteral("yMMMM"));
}

QVariantList FaithProgressState::cells() const
{
    QSet<QString> active;
    for (const QJsonObject &record : records)
        active.insert(keyOf(record));
    QVariantList out;
    const int blanks = leadingBlanks(month);
    // Blank cells carry day 0 and no other fields.
    for (int i = 0; i < blanks; ++i)
        out.append(QVariantMap{{QStringLiteral("day"), 0}});
    for (int day = 1; day <= month.daysInMonth(); ++day) {
        const QDate date(month.year(), month.month(), day);
        const bool isActive = active.contains(StreakLogic::dateKey(date));
        out.append(QVariantMap{
            {QStringLiteral("day"), day},
            {QStringLiteral("active"), isActive},
            {QStringLiteral("selected"), date == selected},
            {QStringLiteral("accessibleName"),
             formatDate(date, QStringLiteral("yMMMMd")) + QStringLiteral(", ") +
                 (isActive ? QStringLiteral("active") : QStringLiteral("no recorded activity"))}});
    }
    return out;
}

QString FaithProgressState::selectedDayTitle() const
{
    return formatDate(selected, QStringLiteral("yMMMd"));
}

QString FaithProgressState::weekLine() const
{
    // The week is measured from today, whatever month the grid shows.
    return QString::number(daysActiveThisWeek(records, Clock::now().date())) + QStringLiteral(" days active");
}

QVariantList FaithProgressState::weekTotals() const
{
    const QList<int> totals = weekKindTotals(records, Clock::now().date());
    QVariantList out;
    // totals[i] belongs to kinds()[i] because weekKindTotals walks kinds() in the same order.
    for (qsizetype i = 0; i < kinds().size(); ++i)
        out.append(QVariantMap{{QStringLiteral("label"), kinds().at(i).label},
                               {QStringLiteral("total"), totals.at(i)}});
    return out;
}

void FaithProgressState::previousMonth()
{
    // Day 1 always exists, so moving the month is always valid; selected is left alone and may lie
    // in another month, in which case no cell is marked.
    month = month.addMonths(-1);
    emit changed();
}

void FaithProgressState::nextMonth()
{
    month = month.addMonths(1);
    emit changed();
}

void FaithProgressState::selectDay(int day)
{
    // A day outside the month, such as 31 in April or 0 from a blank cell, gives an invalid date
    // and is ignored.
    const QDate date(month.year(), month.month(), day);
    if (!date.isValid())
        return;
    selected = date;
    emit changed();
}

} // namespace veloria
