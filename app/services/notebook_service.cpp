/*
 * Reads and writes the signed-in user's notebook rows in journal_notebooks. Each public call first
 * resolves the user through owner(), which throws before any request when nobody is signed in. It
 * then builds one query and awaits it. A write that returns without throwing raises the shared
 * journal change counter so journal views reload, while a failed request propagates before the
 * increment and signals nothing.
 */
#include "services/notebook_service.h"

#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "core/errors.h"
#include "services/journal_service.h"

#include <QJsonArray>
#include <QJsonObject>

namespace veloria {

namespace {
const QString table = QStringLiteral("journal_notebooks");
const QString nameColumn = QStringLiteral("name");
const QString userColumn = QStringLiteral("user_id");
} // namespace

QString NotebookService::owner()
{
    const QString userId = BackendClient::instance().currentUserId();
    if (userId.isEmpty())
        throw StateError(QStringLiteral("User not logged in"));
    return userId;
}

QCoro::Task<QStringList> NotebookService::load()
{
    const QString userId = owner();
    // Queries are built before the co_await: g++ 12 can destroy temporaries of a co_await expression twice.
    QueryBuilder query = BackendClient::instance().from(table);
    // The user_id filter limits the reply to this user's notebooks; only the name column is
    // fetched, since nothing else is read.
    query.select(nameColumn).eq(userColumn, userId).order(nameColumn);
    const QJsonValue reply = co_await query.execute();
    QStringList names;
    for (const QJsonValue &row : reply.toArray()) {
        const QJsonValue name = row.toObject().value(nameColumn);
        // One row with a missing or non-text name fails the whole load rather than being skipped,
        // so callers never get a partial list.
        if (!name.isString())
            throw StateError(QStringLiteral("Notebook row without a text name"));
        names.append(name.toString());
    }
    co_return names;
}

QCoro::Task<void> NotebookService::create(QString name)
{
    const QString userId = owner();
    // Only the stored name is trimmed, so " Work " is saved as "Work". rename and deleteEmpty
    // match the name exactly as passed, so callers must pass the stored form.
    const QJsonObject row{{userColumn, userId}, {nameColumn, name.trimmed()}};
    QueryBuilder query = BackendClient::instance().from(table);
    query.insert(row);
    co_await query.execute();
    JournalService::changes().increment();
}

QCoro::Task<void> NotebookService::rename(QString oldName, QString newName)
{
    const QString userId = owner();
    const QJsonObject values{{nameColumn, newName.trimmed()}};
    QueryBuilder query = BackendClient::instance().from(table);
    // Both filters keep the rename inside this user's rows; select and single() ask for the
    // renamed row back.
    query.update(values).eq(userColumn, userId).eq(nameColumn, oldName).select(nameColumn).single();
    co_await query.execute();
    JournalService::changes().increment();
}

QCoro::Task<void> NotebookService::deleteEmpty(QString name)
{
    const QString userId = owner();
    QueryBuilder query = BackendClient::instance().from(table);
    // The user filter keeps deletion to this user's row of that name. Whether entries block it is
    // decided by the backend, not here.
    query.remove().eq(userColumn, userId).eq(nameColumn, name);
    co_await query.execute();
    JournalService::changes().increment();
}

} // namespace veloria
