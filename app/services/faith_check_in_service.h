#pragma once
// The daily mood check-in: kept on the device under "faith_check_in_" + user id and in faith_check_ins, one
// row per user and day.

#include "models/faith_check_in_model.h"

#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

class FaithCheckInService
{
public:
    // The longest a save waits for the Bible look-up before it uses the table's text.
    static constexpr std::chrono::milliseconds lookupLimit{4000};
    // Each backend call of a check-in waits at most this long; the device copy carries the check-in
    // meanwhile.
    static constexpr std::chrono::milliseconds backendLimit{4000};

    // Today's check-in: the backend row when there is one, else today's device copy; none when signed out.
    static QCoro::Task<std::optional<FaithCheckInModel>> loadToday();
    // Records today's check-in for the mood. Throws StateError "User not logged in" when signed out; backend
    // failures leave the device copy standing.
    static QCoro::Task<FaithCheckInModel> save(QString mood);

    static QString deviceKey(const QString &userId);
    static QString lastVerseKey(const QString &userId, const QString &mood);
};

} // namespace veloria
