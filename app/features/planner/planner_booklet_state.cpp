/*
 * Lists the saved planner days and shows one of them read-only. loadDays fetches the rows from
 * PlannerService and keeps them as variant maps. days() rebuilds the display list on every read,
 * pairing each row with a title from formatDate and a preview from previewText. openDay opens the
 * detail page with the raw row. PlannerDayDetailState takes that row through its day property and
 * derives its heading and sections from it on each read.
 */
#include "planner_booklet_state.h"

#include "core/date_format.h"
#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "services/planner_service.h"

namespace veloria {

namespace {

// The value as a date when it is one ("2025-03-09", also with a time after it).
QDate asDate(const QString &text)
{
    // Only the first ten characters are parsed, and the date counts only when nothing follows them
    // or a 'T' does. A value with a space before its time therefore gives an invalid QDate, and
    // formatDate shows the text as it stands.
    QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return text.size() == 10 || (text.size() > 10 && text.at(10) == QLatin1Char('T')) ? date : QDate();
}

// Joins prefix1 to prefix3 with newlines, reading absent columns as empty strings. Trimming
// removes only the outer blanks, so a, empty, c gives "a\n\nc", while three empty values give an
// empty string that sections() drops.
QString joinedLines(const QVariantMap &day, const char *prefix)
{
    QStringList lines;
    for (int i = 1; i <= 3; ++i)
        lines.append(day.value(QLatin1String(prefix) + QString::number(i)).toString());
    return lines.join(QLatin1Char('\n')).trimmed();
}

} // namespace

PlannerBookletState::PlannerBookletState(QObject *parent) : QObject(parent) {}

QString PlannerBookletState::formatDate(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("Saved Day");
    const QString text = value.toString();
    const QDate date = asDate(text);
    // Qualified because inside the class the unqualified name would find this static member
    // instead of the free date formatter.
    return date.isValid() ? veloria::formatDate(date, QStringLiteral("EEEE, d MMMM yyyy")) : text;
}

QString PlannerBookletState::previewText(const QVariantMap &day)
{
    const QString focus = day.value(QStringLiteral("daily_focus")).toString().trimmed();
    if (!focus.isEmpty())
        return focus;
    const QString reflection = day.value(QStringLiteral("reflection")).toString().trimmed();
    if (!reflection.isEmpty())
        return reflection;
    return QStringLiteral("Tap to view this saved planner day.");
}

QVariantList PlannerBookletState::days() const
{
    QVariantList out;
    for (const QVariantMap &row : rows)
        out.append(QVariantMap{{QStringLiteral("row"), row},
                               {QStringLiteral("title"), formatDate(row.value(QStringLiteral("plan_date")))},
                               {QStringLiteral("preview"), previewText(row)}});
    return out;
}

QCoro::Task<void> PlannerBookletState::loadDays()
{
    StillShown shown(this);
    try {
        const QList<QJsonObject> loaded = co_await PlannerService::getSavedPlannerDays();
        // Nothing is touched once the page is gone; a failed load leaves the rows from the last
        // successful load in place.
        if (!shown)
            co_return;
        rows.clear();
        for (const QJsonObject &row : loaded)
            rows.append(row.toVariantMap());
    } catch (const std::exception &error) {
        if (!shown)
            co_return;
        emit message(QStringLiteral("Could not load planner booklet: ") + errorText(error), 4000);
    }
    // Reached after success and after a reported failure, so the loading state ends either way
    // while the page shows.
    loading_ = false;
    emit changed();
}

void PlannerBookletState::openDay(int index)
{
    // Indexes rows, which days() walks in the same order, so an index from the page's list picks
    // the matching row; other indexes do nothing.
    if (index >= 0 && index < rows.size())
        Navigator::instance()->open(QStringLiteral("PlannerDayDetailScreen"),
                                    {{QStringLiteral("day"), rows[index]}});
}

void PlannerDayDetailState::setDay(const QVariantMap &day)
{
    day_ = day;
    emit changed();
}

QString PlannerDayDetailState::heading() const
{
    if (!day_.contains(QStringLiteral("plan_date")) || day_.value(QStringLiteral("plan_date")).isNull())
        return QStringLiteral("Saved Planner Day");
    return PlannerBookletState::formatDate(day_.value(QStringLiteral("plan_date")));
}

QVariantList PlannerDayDetailState::sections() const
{
    const auto text = [this](const char *column) {
        return day_.value(QLatin1String(column)).toString().trimmed();
    };
    const QList<std::pair<QString, QString>> all = {
        {QStringLiteral("Today's Focus"), text("daily_focus")},
        {QStringLiteral("Top 3 Priorities"), joinedLines(day_, "priority_")},
        {QStringLiteral("Gratitude"), joinedLines(day_, "gratitude_")},
        {QStringLiteral("Morning Devotion"), text("devotion")},
        {QStringLiteral("Reflection & Prayer Notes"), text("reflection")},
        {QStringLiteral("Dreams & Vision"), text("dreams")},
    };
    QVariantList out;
    for (const auto &[heading, body] : all)
        if (!body.isEmpty())
            out.append(QVariantMap{{QStringLiteral("heading"), heading}, {QStringLiteral("text"), body}});
    return out;
}

} // namespace veloria
