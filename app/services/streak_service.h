#pragma once
// Streaks from the days with activity plus the totals carried over from the older bible_streaks table.

#include "services/streak_logic.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

class StreakService
{
public:
    // records: the activity rows at hand; the device's rows when none are given.
    static QCoro::Task<StreakSummary> getSummary(std::optional<QList<QJsonObject>> records = std::nullopt);
    static StreakSummary summarize(const QStringList &days, const QDateTime &now,
                                   const std::optional<QJsonObject> &legacy);

private:
    static QCoro::Task<void> refreshLegacy(QString userId);
    static QSet<QString> refreshing;
};

} // namespace veloria
