/*
 * Computes a user's streak summary from activity days plus legacy totals cached in the preference
 * store. getSummary gathers day texts from the given or cached activity rows and any pending days,
 * reads the cached legacy row and starts a background refresh of it. It then hands everything to
 * summarize, which is pure and takes the time as an argument. A refresh that stores a changed row
 * bumps the activity change notifier, so a later summary picks it up.
 */
#include "streak_service.h"

#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "core/clock.h"
#include "core/store/preference_store.h"
#include "core/with_timeout.h"
#include "services/faith_activity_service.h"

#include <QJsonDocument>
#include <algorithm>
#include <set>

using namespace std::chrono_literals;

namespace veloria {

namespace {

QString legacyKey(const QString &userId)
{
    return QStringLiteral("streak_summary_") + userId;
}

// The value's text read as a whole number; 0 when missing or not one.
int legacyInteger(const QJsonValue &value)
{
    // A number goes through its shortest exact text, so 3.0 reads as 3 while 3.5 gives "3.5",
    // which fails toInt and yields 0; booleans and null leave the text empty.
    QString text;
    if (value.isString())
        text = value.toString();
    else if (value.isDouble())
        text = QString::number(value.toDouble(), 'g', 17);
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number : 0;
}

} // namespace

// User ids whose legacy fetch is in flight; refreshLegacy adds and removes them so repeated
// summaries start only one fetch per user.
QSet<QString> StreakService::refreshing;

StreakSummary StreakService::summarize(const QStringList &days, const QDateTime &now,
                                       const std::optional<QJsonObject> &legacy)
{
    const QDate today = now.toLocalTime().date();
    // Many rows share a day: parse each distinct text once.
    QSet<QString> texts;
    texts.reserve(days.size());
    for (const QString &text : days)
        texts.insert(text);
    std::set<QDate> active;
    for (const QString &text : texts) {
        if (const auto date = StreakLogic::parseDate(text); date && *date <= today)
            active.insert(*date);
    }

    int legacyLongest = 0;
    if (legacy) {
        const auto lastRead = StreakLogic::parseDate(legacy->value(QStringLiteral("last_read_date")));
        const int legacyCurrent = legacyInteger(legacy->value(QStringLiteral("current_streak")));
        legacyLongest = legacyInteger(legacy->value(QStringLiteral("longest_streak")));
        // Expands the legacy run backwards into days: last_read_date 4 March with current_streak 3
        // adds 4, 3 and 2 March. A zero or negative count adds none, and a future date is ignored
        // like future activity days.
        if (lastRead && *lastRead <= today) {
            for (int back = 0; back < legacyCurrent; ++back)
                active.insert(lastRead->addDays(-back));
        }
    }

    // The fold starts with the legacy longest as its floor and walks the set in ascending date
    // order, which record needs.
    StreakResult folded{0, legacyLongest};
    std::optional<QDate> lastDay;
    for (const QDate &date : active) {
        folded = StreakLogic::record(folded.current, lastDay, folded.longest, date);
        lastDay = date;
    }
    // completedToday holds only when the latest active day is today; days after today were dropped
    // above.
    return {StreakLogic::currentForDisplay(folded.current, lastDay, now), folded.longest,
            lastDay.has_value() && *lastDay == today};
}

QCoro::Task<StreakSummary> StreakService::getSummary(std::optional<QList<QJsonObject>> records)
{
    const QString userId = BackendClient::instance().currentUserId();
    if (userId.isEmpty())
        co_return StreakSummary{};

    PreferenceStore &store = PreferenceStore::instance();
    std::optional<QJsonObject> legacy;
    if (const auto stored = store.getString(legacyKey(userId))) {
        const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
        if (document.isObject())
            legacy = document.object();
    }

    // The fetched row serves a later summary; this one uses what is stored.
    refreshLegacy(userId);

    // An empty list from the caller is used as is; only a missing one falls back to the cached
    // rows.
    const QList<QJsonObject> rows = records ? *records : FaithActivityService::cached();
    QStringList days;
    days.reserve(rows.size());
    for (const QJsonObject &row : rows)
        days.append(row.value(QStringLiteral("activity_date")).toString());
    if (const auto pending = store.getStringList(QStringLiteral("pending_streak_days_") + userId))
        days.append(*pending);
    co_return summarize(days, Clock::now(), legacy);
}

// userId is taken by value so it stays alive across the coroutine's suspension.
QCoro::Task<void> StreakService::refreshLegacy(QString userId)
{
    if (refreshing.contains(userId))
        co_return;
    refreshing.insert(userId);
    try {
        const QJsonValue row = co_await withTimeout(BackendClient::instance()
                                                        .from(QStringLiteral("bible_streaks"))
                                                        .select()
                                                        .eq(QStringLiteral("user_id"), userId)
                                                        .maybeSingle()
                                                        .execute(),
                                                    8s);
        if (row.isObject()) {
            const QString text =
                QString::fromUtf8(QJsonDocument(row.toObject()).toJson(QJsonDocument::Compact));
            PreferenceStore &store = PreferenceStore::instance();
            // Only a changed row is written and announced, so an unchanged fetch triggers no
            // recomputation.
            if (store.getString(legacyKey(userId)) != text) {
                store.setString(legacyKey(userId), text);
                FaithActivityService::changes().increment();
            }
        }
    } catch (...) {
        // No legacy row, or none reachable: simply no legacy days.
    }
    // Reached after success and after any caught failure, so a failed fetch does not block later
    // ones.
    refreshing.remove(userId);
}

} // namespace veloria
