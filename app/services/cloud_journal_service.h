#pragma once
// The device snapshot of the user's journal: after each sign-in every entry is fetched and stored under the
// preference key "journals".

#include "models/journal_entry.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace veloria {

class BackendClient;

class CloudJournalService
{
public:
    explicit CloudJournalService(BackendClient &client);
    // Every entry of the signed-in user, newest first. Throws "User not logged in" without a user, and
    // when any row cannot be read.
    QCoro::Task<QList<JournalEntry>> fetchJournals() const;

private:
    BackendClient *client;
};

class JournalController
{
public:
    // Replaces the snapshot with the user's entries; a failure leaves the old snapshot as it was.
    static QCoro::Task<void> syncFromCloud();
    // The entries of the last sync.
    static const QList<JournalEntry> &entries() { return journals; }

private:
    static void save();
    static QList<JournalEntry> journals;
};

} // namespace veloria
