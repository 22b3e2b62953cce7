/*
 * Keeps the user's saved verses in a device cache and the backend table, so saving and removing
 * work offline. The cache is one JSON text per verse under a per-user key, and ids whose backend
 * removal failed go to a second per-user list. Every operation runs as a job on one serial chain.
 * loadSavedVerses pushes the cache up, replays pending removals, then replaces the cache with the
 * backend's rows. saveVerse and deleteVerse change the cache first and try the backend after.
 */
#include "saved_verse_service.h"

#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "core/errors.h"
#include "core/store/preference_store.h"
#include "services/faith_activity_service.h"
#include "services/serial_chain.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace veloria {

namespace {

const QString table = QStringLiteral("saved_verses");

// Per-user key, so each account's cache is kept apart.
QString cacheKey(const QString &userId)
{
    return QStringLiteral("saved_verses_") + userId;
}

// Ids whose backend removal failed. loadSavedVerses replays them.
QString removalKey(const QString &userId)
{
    return QStringLiteral("deleted_saved_verses_") + userId;
}

// Every cache change runs here, one after another: a load writes back what the backend returned, so a save
// or removal started meanwhile must wait for it or it would be overwritten (and a removed verse resurrected).
SerialChain &chain()
{
    static SerialChain instance;
    return instance;
}

} // namespace

QString SavedVerseService::requireUser()
{
    const QString userId = BackendClient::instance().currentUserId();
    // Each public operation checks the user at the call, before queueing.
    if (userId.isEmpty())
        throw StateError(QStringLiteral("User not logged in"));
    return userId;
}

QList<SavedVerseModel> SavedVerseService::readCache(const QString &userId)
{
    QList<SavedVerseModel> verses;
    const QStringList texts =
        PreferenceStore::instance().getStringList(cacheKey(userId)).value_or(QStringList());
    for (const QString &text : texts) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        // One unreadable entry fails the whole read, and with it the operation that called it.
        if (!document.isObject())
            throw VeloriaError(QStringLiteral("Corrupt saved verse in the device cache: ") +
                               (error.error == QJsonParseError::NoError ? QStringLiteral("not an object")
                                                                        : error.errorString()));
        verses.append(SavedVerseModel::fromMap(document.object()));
    }
    return verses;
}

void SavedVerseService::writeCache(const QString &userId, const QList<SavedVerseModel> &verses)
{
    QStringList texts;
    texts.reserve(verses.size());
    for (const SavedVerseModel &verse : verses)
        texts.append(verse.toJsonText());
    PreferenceStore::instance().setStringList(cacheKey(userId), texts);
}

QCoro::Task<QList<SavedVerseModel>> SavedVerseService::loadSavedVerses()
{
    const QString userId = requireUser();
    auto job = [userId]() -> QCoro::Task<QList<SavedVerseModel>> {
        BackendClient &backend = BackendClient::instance();
        PreferenceStore &store = PreferenceStore::instance();
        // Read outside the try, so a corrupt cache propagates. Any failure inside the try falls
        // back to this copy.
        const QList<SavedVerseModel> cached = readCache(userId);
        try {
            if (!cached.isEmpty()) {
                QJsonArray rows;
                for (const SavedVerseModel &verse : cached)
                    rows.append(verse.toCloudMap(userId));
                // The whole cache is upserted first, so verses saved while offline reach the
                // backend before the fresh read below.
                co_await backend.from(table).upsert(rows, QStringLiteral("id")).execute();
            }
            const QStringList removals = store.getStringList(removalKey(userId)).value_or(QStringList());
            for (const QString &id : removals)
                co_await backend.from(table)
                    .remove()
                    .eq(QStringLiteral("id"), id)
                    .eq(QStringLiteral("user_id"), userId)
                    .execute();
            // The list is cleared only after every removal succeeded. A failure part-way keeps it
            // all for the next load.
            if (!removals.isEmpty())
                store.remove(removalKey(userId));

            const QJsonValue answer = co_await backend.from(table)
                                          .select()
                                          .eq(QStringLiteral("user_id"), userId)
                                          .order(QStringLiteral("created_at"))
                                          .execute();
            QList<SavedVerseModel> verses;
            for (const QJsonValue &row : answer.toArray())
                verses.append(SavedVerseModel::fromMap(row.toObject()));
            // The backend's answer replaces the cache, which is why saves and removals must not
            // run alongside this job.
            writeCache(userId, verses);
            co_return verses;
        } catch (...) {
        }
        co_return cached;
    };
    co_return co_await chain().run(std::move(job));
}

QCoro::Task<void> SavedVerseService::saveVerse(SavedVerseModel verse)
{
    const QString userId = requireUser();
    auto job = [userId, verse]() -> QCoro::Task<void> {
        const QList<SavedVerseModel> cached = readCache(userId);
        // The verse goes first. An entry with the same id is dropped, not duplicated, so a
        // re-saved verse moves to the front.
        QList<SavedVerseModel> next{verse};
        bool known = false;
        for (const SavedVerseModel &other : cached) {
            if (other.id() == verse.id())
                known = true;
            else
                next.append(other);
        }
        // The cache is written before the network call, so the save holds even offline.
        writeCache(userId, next);
        try {
            co_await BackendClient::instance()
                .from(table)
                .upsert(verse.toCloudMap(userId), QStringLiteral("id"))
                .execute();
        } catch (...) {
            // The cache holds it; the next load uploads it.
        }
        // Activity is recorded only for an id the cache did not have, so re-saving does not count
        // twice.
        if (!known)
            co_await FaithActivityService::record(QStringLiteral("saved_verse"), 1, verse.id());
    };
    co_await chain().run(std::move(job));
}

QCoro::Task<void> SavedVerseService::deleteVerse(QString id)
{
    const QString userId = requireUser();
    auto job = [userId, id]() -> QCoro::Task<void> {
        QList<SavedVerseModel> verses = readCache(userId);
        // Every cached entry with that id is removed.
        verses.removeIf([&](const SavedVerseModel &verse) { return verse.id() == id; });
        writeCache(userId, verses);
        bool removed = true;
        try {
            co_await BackendClient::instance()
                .from(table)
                .remove()
                .eq(QStringLiteral("id"), id)
                .eq(QStringLiteral("user_id"), userId)
                .execute();
        } catch (...) {
            removed = false;
        }
        if (!removed) {
            PreferenceStore &store = PreferenceStore::instance();
            QStringList removals = store.getStringList(removalKey(userId)).value_or(QStringList());
            // Each id is queued at most once, however often its removal fails.
            if (!removals.contains(id)) {
                removals.append(id);
                store.setStringList(removalKey(userId), removals);
            }
        }
    };
    co_await chain().run(std::move(job));
}

} // namespace veloria
