#pragma once
// Day arithmetic of streaks. Pure functions: the caller passes "now".

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace veloria {

// The running values while folding active days.
struct StreakResult
{
    int current = 0;
    int longest = 0;
    friend bool operator==(const StreakResult &, const StreakResult &) = default;
};

struct StreakSummary
{
    int currentStreak = 0;
    int longestStreak = 0;
    bool completedToday = false;
    friend bool operator==(const StreakSummary &, const StreakSummary &) = default;
};

class StreakLogic
{
public:
    // Midnight of the date's calendar day, in the date's own time zone.
    static QDateTime day(const QDateTime &date);
    // "yyyy-MM-dd" of the date in local time.
    static QString dateKey(const QDateTime &date);
    static QString dateKey(QDate date);
    // The local calendar date of a date or date-time text; none when it does not parse.
    static std::optional<QDate> parseDate(const QJsonValue &value);
    static std::optional<QDate> parseDate(const QString &text);

    static StreakResult record(int current, std::optional<QDate> lastDay, int longest, QDate day);
    // The streak stays visible through the day after the last activity.
    static int currentForDisplay(int current, std::optional<QDate> lastDay, const QDateTime &now);
};

} // namespace veloria
