/*
 * Today's mood check-in is kept in two places: a device copy under deviceKey and a faith_check_ins
 * row per user and day. save() builds the check-in from a recommended verse and its looked-up
 * text. It stores the check-in on the device marked pending, uploads it and clears the mark only
 * once the backend has it. loadToday() sends a pending copy again before anything else; otherwise
 * it prefers the backend row and mirrors it onto the device. A device copy dated before today
 * counts as no check-in.
 */
#include "faith_check_in_service.h"

#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/store/preference_store.h"
#include "core/with_timeout.h"
#include "services/bible_api_service.h"
#include "services/faith_activity_service.h"
#include "services/profile_service.h"
#include "services/streak_logic.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include "services/reminder_service.h"

namespace veloria {

namespace {

const QString table = QStringLiteral("faith_check_ins");
// Marks a device copy the backend has not stored yet; it is sent again on the next load.
const QString pendingField = QStringLiteral("pending_upload");

// A stored check-in together with whether the backend still lacks it.
struct DeviceCopy
{
    FaithCheckInModel checkIn;
    bool pending = false;
};

// Returns none when nothing is stored, the text is not a JSON object, or the stored date is not
// today, so yesterday's copy reads as absent. A copy without the pending field counts as already
// uploaded.
std::optional<DeviceCopy> deviceCopy(const QString &userId, const QString &today)
{
    const auto text = PreferenceStore::instance().getString(FaithCheckInService::deviceKey(userId));
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    FaithCheckInModel stored = FaithCheckInModel::fromMap(document.object());
    if (stored.date() != today)
        return std::nullopt;
    return DeviceCopy{stored, document.object().value(pendingField).toBool()};
}

// Overwrites the whole copy and writes the field only when pending is true, so storing with the
// default clears an earlier pending mark.
void storeDeviceCopy(const QString &userId, const FaithCheckInModel &checkIn, bool pending = false)
{
    QJsonObject map = checkIn.toMap();
    if (pending)
        map.insert(pendingField, true);
    PreferenceStore::instance().setString(
        FaithCheckInService::deviceKey(userId),
        QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact)));
}

// Upserts the check-in on (user_id, check_in_date); true when the backend stored it.
QCoro::Task<bool> upload(QString userId, FaithCheckInModel checkIn)
{
    // user_id and updated_at go only into the backend row, not into the device copy.
    QJsonObject row = checkIn.toMap();
    row.insert(QStringLiteral("user_id"), userId);
    row.insert(QStringLiteral("updated_at"), ProfileService::timestamp());
    try {
        // The conflict columns make a second save on the same day replace that day's row instead
        // of adding one.
        co_await withTimeout(BackendClient::instance()
                                 .from(table)
                                 .upsert(row, QStringLiteral("user_id,check_in_date"))
                                 .execute(),
                             FaithCheckInService::backendLimit);
        co_return true;
    } catch (const std::exception &error) {
        // Any failure, timeouts included, is only logged; the false result keeps the caller's
        // pending mark in place.
        qDebug().noquote() << QStringLiteral("CHECK-IN SAVE PENDING: ") + errorText(error);
    }
    co_return false;
}

// The reference of the latest earlier check-in with this mood, or none.
QCoro::Task<std::optional<QString>> previousReference(QString userId, QString mood, QString today)
{
    try {
        // The lt filter keeps today's own row out; limit(1) with maybeSingle gives at most one
        // row.
        const QJsonValue row = co_await withTimeout(BackendClient::instance()
                                                        .from(table)
                                                        .select(QStringLiteral("verse_reference"))
                                                        .eq(QStringLiteral("user_id"), userId)
                                                        .eq(QStringLiteral("mood"), mood)
                                                        .lt(QStringLiteral("check_in_date"), today)
                                                        .order(QStringLiteral("check_in_date"))
                                                        .limit(1)
                                                        .maybeSingle()
                                                        .execute(),
                                                    FaithCheckInService::backendLimit);
        const QJsonValue reference = row.toObject().value(QStringLiteral("verse_reference"));
        // A missing or null reference yields none.
        if (reference.isString())
            co_return reference.toString();
    } catch (const std::exception &error) {
        // A failed history read only narrows the exclusions to the device's last verse; the save
        // goes on.
        qDebug().noquote() << QStringLiteral("CHECK-IN HISTORY ERROR: ") + errorText(error);
    }
    co_return std::nullopt;
}

// Only a timeout becomes none; any other failure of the search passes through and fails save().
QCoro::Task<std::optional<QString>> lookUp(QString reference)
{
    try {
        co_return co_await withTimeout(BibleService::searchVerse(reference),
                                       FaithCheckInService::lookupLimit);
    } catch (const TimeoutError &) {
        co_return std::nullopt;
    }
}

} // namespace

QString FaithCheckInService::deviceKey(const QString &userId)
{
    return QStringLiteral("faith_check_in_") + userId;
}

QString FaithCheckInService::lastVerseKey(const QString &userId, const QString &mood)
{
    // For user "u1" and mood "sad" the key is "faith_check_in_last_verse_u1_sad": one remembered
    // verse per user and mood.
    return QStringLiteral("faith_check_in_last_verse_") + userId + QLatin1Char('_') + mood;
}

QCoro::Task<std::optional<FaithCheckInModel>> FaithCheckInService::loadToday()
{
    const QString userId = BackendClient::instance().currentUserId();
    if (userId.isEmpty())
        co_return std::nullopt;
    // The same day key that save() stores under, so a copy saved today is found here.
    const QString today = StreakLogic::dateKey(Clock::now());
    const std::optional<DeviceCopy> local = deviceCopy(userId, today);
    // A check-in the backend never got is newer than anything it holds: send it, keep it.
    if (local && local->pending) {
        // On success the copy is rewritten without the mark. Either way the device's check-in is
        // returned and the backend is not read.
        if (co_await upload(userId, local->checkIn))
            storeDeviceCopy(userId, local->checkIn);
        co_return local->checkIn;
    }
    const std::optional<FaithCheckInModel> localCheckIn =
        local ? std::optional(local->checkIn) : std::nullopt;
    try {
        const QJsonValue row = co_await withTimeout(BackendClient::instance()
                                                        .from(table)
                                                        .select()
                                                        .eq(QStringLiteral("user_id"), userId)
                                                        .eq(QStringLiteral("check_in_date"), today)
                                                        .maybeSingle()
                                                        .execute(),
                                                    backendLimit);
        // No row for today: the device copy, which may itself be none.
        if (!row.isObject())
            co_return localCheckIn;
        const FaithCheckInModel remote = FaithCheckInModel::fromMap(row.toObject());
        // A save made meanwhile on this device wins over the row read before it.
        if (const auto now = deviceCopy(userId, today); now && now->pending)
            co_return now->checkIn;
        // The backend row replaces the device copy, leaving it without a pending mark.
        storeDeviceCopy(userId, remote);
        co_return remote;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("CHECK-IN LOAD ERROR: ") + errorText(error);
    }
    co_return localCheckIn;
}

QCoro::Task<FaithCheckInModel> FaithCheckInService::save(QString mood)
{
    const QString userId = BackendClient::instance().currentUserId();
    // Thrown before anything is stored, so a signed-out save leaves the device untouched.
    if (userId.isEmpty())
        throw StateError(QStringLiteral("User not logged in"));
    PreferenceStore &store = PreferenceStore::instance();
    const QString today = StreakLogic::dateKey(Clock::now());

    // Up to two references go to recommendVerse: the device's last one for this mood and the
    // backend's earlier one; if they are the same, the set holds one.
    QSet<QString> excluded;
    if (const auto last = store.getString(lastVerseKey(userId, mood)))
        excluded.insert(*last);
    if (const auto previous = co_await previousReference(userId, mood, today))
        excluded.insert(*previous);

    const MoodVerse chosen = FaithCheckInModel::recommendVerse(mood, excluded);
    // Read before the look-up, which asks for the same translation: a change meanwhile cannot mislabel it.
    const QString label = BibleService::translationLabel();
    const std::optional<QString> found = co_await lookUp(chosen.reference);
    // The fallback texts are the King James wording and carry their own label.
    const QString text = found && !found->trimmed().isEmpty()
                             ? found->trimmed() + QStringLiteral(" \u2014 ") + label
                             : chosen.text;

    const FaithCheckInModel checkIn(mood, today, chosen.reference, text);
    // Stored as pending before the upload, so a failed or interrupted upload leaves a copy that
    // loadToday() sends again.
    storeDeviceCopy(userId, checkIn, true);
    // Updated even when the upload fails, so the next save of this mood can exclude this verse.
    store.setString(lastVerseKey(userId, mood), chosen.reference);
    if (co_await upload(userId, checkIn)) {
        // Cleared only if no newer check-in replaced the copy while the upload ran.
        if (const auto now = deviceCopy(userId, today); now && now->checkIn.toMap() == checkIn.toMap())
            storeDeviceCopy(userId, checkIn);
    }

    // The identity gives an activity id of user, kind, identity and day, so repeated check-ins on
    // one day add only one activity row.
    co_await FaithActivityService::record(QStringLiteral("check_in"), 1, QStringLiteral("daily-check-in"));
    co_await ReminderService::scheduleMoodFollowUp(mood);
    co_return checkIn;
}

} // namespace veloria
