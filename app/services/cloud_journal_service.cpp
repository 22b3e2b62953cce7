/*
 * Fetches the signed-in user's journal rows from the journals table and keeps them as a
 * process-wide snapshot. The snapshot is mirrored to the preference store as a list of JSON texts.
 * syncFromCloud finishes its fetch before it replaces and saves the snapshot. A throwing fetch
 * therefore leaves both the snapshot and the stored list unchanged.
 */
#include "services/cloud_journal_service.h"

#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "core/errors.h"
#include "core/store/preference_store.h"

#include <QJsonArray>

namespace veloria {

// Only a pointer is kept, so the client must outlive the service.
CloudJournalService::CloudJournalService(BackendClient &client) : client(&client) {}

QCoro::Task<QList<JournalEntry>> CloudJournalService::fetchJournals() const
{
    const QString userId = client->currentUserId();
    if (userId.isEmpty())
        throw StateError(QStringLiteral("User not logged in"));
    // Built before the co_await: g++ 12 can destroy temporaries of a co_await expression twice.
    QueryBuilder query = client->from(QStringLiteral("journals"));
    query.select().eq(QStringLiteral("user_id"), userId).order(QStringLiteral("created_at"));
    const QJsonValue reply = co_await query.execute();
    QList<JournalEntry> entries;
    for (const QJsonValue &row : reply.toArray())
        entries.append(JournalEntry::fromMap(row.toObject()));
    co_return entries;
}

QList<JournalEntry> JournalController::journals;

QCoro::Task<void> JournalController::syncFromCloud()
{
    const CloudJournalService cloud(BackendClient::instance());
    QList<JournalEntry> fetched = co_await cloud.fetchJournals();
    journals = std::move(fetched);
    save();
}

void JournalController::save()
{
    QStringList texts;
    texts.reserve(journals.size());
    for (const JournalEntry &entry : journals)
        texts.append(entry.toJsonText());
    // Each sync overwrites the whole stored list instead of merging into it.
    PreferenceStore::instance().setStringList(QStringLiteral("journals"), texts);
}

} // namespace veloria
