#pragma once
// Dates and times in the en_US patterns the screens use, named by their ICU pattern or skeleton:
//   "EEEE, d MMMM"       Tuesday, 4 March          "yMMMMd"  March 4, 2025     "Hm"  18:22
//   "EEE, d MMM"         Tue, 4 Mar                "yMMMd"   Mar 4, 2025       "jm"  6:22 PM
//   "EEEE, d MMMM yyyy"  Tuesday, 4 March 2025     "yMMMM"   March 2025        "yyyy-MM-dd"  2025-03-04

#include <QDate>
#include <QDateTime>
#include <QString>

namespace veloria {

// Throws std::invalid_argument for a pattern not in the list above.
QString formatDate(const QDateTime &time, const QString &pattern);
QString formatDate(QDate date, const QString &pattern);

} // namespace veloria
