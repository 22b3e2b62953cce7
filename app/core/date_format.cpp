/*
 * Formats dates by mapping each supported ICU pattern to a fixed Qt format string and rendering it
 * with a US English locale, so the output never follows the system locale. A pattern outside the
 * table throws.
 */
#include "core/date_format.h"

#include <QHash>
#include <QLocale>
#include <stdexcept>

namespace veloria {

namespace {

// ICU patterns and skeletons → Qt format strings giving the en_US output.
QString qtFormat(const QString &pattern)
{
    // Built once on first use. The lookup is exact, so a pattern that differs in spacing or case
    // throws.
    static const QHash<QString, QString> formats = {
        {QStringLiteral("EEEE, d MMMM"), QStringLiteral("dddd, d MMMM")},
        {QStringLiteral("EEE, d MMM"), QStringLiteral("ddd, d MMM")},
        {QStringLiteral("EEEE, d MMMM yyyy"), QStringLiteral("dddd, d MMMM yyyy")},
        {QStringLiteral("yMMMMd"), QStringLiteral("MMMM d, yyyy")},
        {QStringLiteral("yMMMd"), QStringLiteral("MMM d, yyyy")},
        {QStringLiteral("yMMMM"), QStringLiteral("MMMM yyyy")},
        {QStringLiteral("Hm"), QStringLiteral("HH:mm")},
        {QStringLiteral("jm"), QStringLiteral("h:mm AP")},
        {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM-dd")},
    };
    const auto found = formats.constFind(pattern);
    if (found == formats.constEnd())
        throw std::invalid_argument("Unknown date pattern: " + pattern.toStdString());
    return *found;
}

const QLocale &usEnglish()
{
    // Constructed once and shared; its English day and month names fill dddd, MMMM and the like.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

QString formatDate(const QDateTime &time, const QString &pattern)
{
    return usEnglish().toString(time, qtFormat(pattern));
}

QString formatDate(QDate date, const QString &pattern)
{
    // A bare date is formatted as midnight of that day, so a time pattern such as "Hm" gives
    // 00:00.
    return formatDate(QDateTime(date, QTime(0, 0)), pattern);
}

} // namespace veloria
