#pragma once
// The signed-in user's journal entries in the backend table journals, the message for a failed save, and
// the process-wide change counter every journal view listens to.

#include "core/notifier.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <exception>
#include <qcoro/qcorotask.h>

namespace veloria {

class JournalService
{
public:
    // Where a page of rows ended: the created_at (as the backend gave it) and id of its last row.
    struct PageEnd
    {
        QString createdAt;
        QString id;
    };
    // Every column of the user's rows, newest first (ties by id), the newest `limit` when it is above 0;
    // with `after`, only rows older than that page's end, so a long history is read in pieces. Empty
    // without a signed-in user. Backend failures pass.
    static QCoro::Task<QList<QJsonObject>> getJournals(int limit = 0, PageEnd after = {});
    // How many entries the user has.
    static QCoro::Task<int> countJournals();
    // A random UUID version 4.
    static QString newId();
    // Upserts the row with this id, so a retried save of a new entry never adds a second row.
    static QCoro::Task<void> createJournal(QString id, QString title, QString content, QString category,
                                           QString folder);
    // Fails when no row of the user has this id (deleted elsewhere, or someone else's).
    static QCoro::Task<void> updateJournal(QString id, QString title, QString content, QString category,
                                           QString folder);
    static QCoro::Task<void> deleteJournal(QString id);
    // The message the editor shows for a failed create or update.
    static QString saveError(const std::exception &failure);
    static QString saveError(std::exception_ptr failure);

    // Raised after every journal and notebook write, and by the shell on resume and on opening the tab.
    static Notifier &changes();

private:
    static QJsonObject rowValues(const QString &title, const QString &content, const QString &category,
                                 const QString &folder);
    static void saved(const QString &kind, const QString &id, const QString &title, const QString &content);
};

} // namespace veloria
