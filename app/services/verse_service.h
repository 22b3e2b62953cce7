#pragma once
// The verse of the day: one of fifteen references by the day of the year, its text from the Bible service.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace veloria {

struct DailyVerse
{
    QString reference;
    QString text;
    friend bool operator==(const DailyVerse &, const DailyVerse &) = default;
};

class VerseService
{
public:
    static const QStringList &references();
    static const DailyVerse &fallbackVerse();
    // Whole days since local midnight of 1 January, plus 1.
    static int dayOfYear(const QDateTime &now);
    static QString referenceFor(const QDateTime &now);
    // Never throws: a status other than 200 keeps the reference with the fallback text, any other failure
    // gives the fallback verse.
    static QCoro::Task<DailyVerse> getVerseOfDay();
};

} // namespace veloria
