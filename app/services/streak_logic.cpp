/*
 * Calendar-day arithmetic for streaks: reducing times to days, formatting and parsing day keys,
 * and folding active days into current and longest counts. parseDate reads either a plain date or
 * a database timestamp as a local date. record expects days in ascending order, and
 * currentForDisplay then decides whether the folded count still shows.
 */
#include "streak_logic.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace veloria {

QDateTime StreakLogic::day(const QDateTime &date)
{
    return QDateTime(date.date(), QTime(0, 0), date.timeZone());
}

QString StreakLogic::dateKey(const QDateTime &date)
{
    // Converts to local time first, so a UTC time late in the evening can get the next day's key.
    return dateKey(date.toLocalTime().date());
}

QString StreakLogic::dateKey(QDate date)
{
    // The year as a plain number: no padding to four digits.
    return QString::number(date.year()) + QLatin1Char('-') +
           QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')) + QLatin1Char('-') +
           QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> StreakLogic::parseDate(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return parseDate(value.toString());
}

std::optional<QDate> StreakLogic::parseDate(const QString &input)
{
    QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression dateOnly(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    if (const auto match = dateOnly.match(text); match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        // Out-of-range parts such as month 13 give no date.
        if (!date.isValid())
            return std::nullopt;
        return date; // a plain date is a local date already
    }
    // The database writes "2025-03-04 10:00:00+00"; ISO wants a "T" and a full offset.
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    static const QRegularExpression shortOffset(QStringLiteral("([+-]\\d{2})$"));
    // A two-digit trailing offset gets its minutes, so "2025-03-04T10:00:00+00" becomes
    // "2025-03-04T10:00:00+00:00".
    text.replace(shortOffset, QStringLiteral("\\1:00"));
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime().date();
}

StreakResult StreakLogic::record(int current, std::optional<QDate> lastDay, int longest, QDate day)
{
    if (lastDay && *lastDay == day)
        return {current, longest};
    // Consecutive days extend the run and anything else restarts at 1: current 3 with lastDay 4
    // March gives 4 on 5 March and 1 on 7 March.
    const int next = (lastDay && lastDay->addDays(1) == day) ? current + 1 : 1;
    return {next, std::max(longest, next)};
}

int StreakLogic::currentForDisplay(int current, std::optional<QDate> lastDay, const QDateTime &now)
{
    if (!lastDay)
        return 0;
    const qint64 apart = lastDay->daysTo(now.date());
    // A gap of 2 or more days, or a last day after now's date, shows 0.
    return (apart == 0 || apart == 1) ? current : 0;
}

} // namespace veloria
