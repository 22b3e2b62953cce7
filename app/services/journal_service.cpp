/*
 * Journal entries in the journals table, always filtered to the signed-in user. Reads return
 * nothing when nobody is signed in, while writes throw StateError. Create upserts by a
 * caller-supplied id, update changes only the user's row with that id, and both then call saved().
 * saved() raises changes() and may record an activity. saveError() turns a failed save into a
 * message for the user.
 */
#include "services/journal_service.h"

#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "core/clock.h"
#include "core/errors.h"
#include "services/faith_activity_service.h"

#include <QJsonArray>
#include <QUuid>

namespace veloria {

namespace {

const QString table = QStringLiteral("journals");
const QString notSignedIn = QStringLiteral("Sign in to save your journal.");

// Throws StateError with the given message when nobody is signed in.
QString signedInUser(const QString &messageWhenNone)
{
    const QString userId = BackendClient::instance().currentUserId();
    if (userId.isEmpty())
        throw StateError(messageWhenNone);
    return userId;
}

} // namespace

Notifier &JournalService::changes()
{
    static Notifier notifier;
    return notifier;
}

QCoro::Task<QList<QJsonObject>> JournalService::getJournals(int limit, PageEnd after)
{
    QList<QJsonObject> rows;
    const QString userId = BackendClient::instance().currentUserId();
    if (userId.isEmpty())
        co_return rows;
    // Queries are built before the co_await: g++ 12 can destroy temporaries of a co_await expression twice.
    QueryBuilder query = BackendClient::instance().from(table);
    query.select().eq(QStringLiteral("user_id"), userId);
    // An empty id means the first page. Otherwise, with after = (T, "b"), the filter keeps rows
    // created before T plus rows created at T whose id sorts below "b".
    if (!after.id.isEmpty()) {
        // Rows written in the same microsecond go by id.
        const QString at = QLatin1Char('"') + after.createdAt + QLatin1Char('"');
        query.orFilter(QStringLiteral("created_at.lt.%1,and(created_at.eq.%1,id.lt.%2)").arg(at, after.id));
    }
    query.order(QStringLiteral("created_at")).order(QStringLiteral("id"));
    // A limit of zero or less reads every row of the user.
    if (limit > 0)
        query.limit(limit);
    // Backend failures pass to the caller.
    const QJsonValue reply = co_await query.execute();
    const QJsonArray array = reply.toArray();
    rows.reserve(array.size());
    for (const QJsonValue &row : array)
        rows.append(row.toObject());
    co_return rows;
}

QCoro::Task<int> JournalService::countJournals()
{
    const QString userId = BackendClient::instance().currentUserId();
    if (userId.isEmpty())
        co_return 0;
    QueryBuilder query = BackendClient::instance().from(table);
    query.select(QStringLiteral("count()")).eq(QStringLiteral("user_id"), userId);
    const QJsonValue reply = co_await query.execute();
    // The aggregate reply is an array holding one object whose count field is read.
    co_return reply.toArray().first().toObject().value(QStringLiteral("count")).toInt();
}

QString JournalService::newId()
{
    // An id made before the first save lets a retried create reuse it, so the upsert on id
    // overwrites instead of adding a second entry.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QJsonObject JournalService::rowValues(const QString &title, const QString &content, const QString &category,
                                      const QString &folder)
{
    const QString trimmedTitle = title.trimmed();
    const QString trimmedFolder = folder.trimmed();
    // A blank title becomes "Untitled Journal" and a blank folder becomes "My Notebook". Content
    // is trimmed but may stay empty, and updated_at is the clock's time in UTC with milliseconds.
    return {
        {QStringLiteral("title"), trimmedTitle.isEmpty() ? QStringLiteral("Untitled Journal") : trimmedTitle},
        {QStringLiteral("content"), content.trimmed()},
        {QStringLiteral("category"), category},
        {QStringLiteral("folder"), trimmedFolder.isEmpty() ? QStringLiteral("My Notebook") : trimmedFolder},
        {QStringLiteral("updated_at"), Clock::now().toUTC().toString(Qt::ISODateWithMs)}};
}

QCoro::Task<void> JournalService::createJournal(QString id, QString title, QString content, QString category,
                                                QString folder)
{
    const QString userId = signedInUser(notSignedIn);
    QJsonObject row = rowValues(title, content, category, folder);
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("user_id"), userId);
    QueryBuilder query = BackendClient::instance().from(table);
    query.upsert(row, QStringLiteral("id")).select(QStringLiteral("id")).single();
    co_await query.execute();
    // Reached only after the write succeeded, so a failed save raises no change and records no
    // activity.
    saved(QStringLiteral("journal"), id, title, content);
}

QCoro::Task<void> JournalService::updateJournal(QString id, QString title, QString content, QString category,
                                                QString folder)
{
    const QString userId = signedInUser(notSignedIn);
    QueryBuilder query = BackendClient::instance().from(table);
    // The user_id filter keeps the edit to the signed-in user's own row with this id.
    query.update(rowValues(title, content, category, folder))
        .eq(QStringLiteral("id"), id)
        .eq(QStringLiteral("user_id"), userId)
        .select(QStringLiteral("id"))
        .single();
    co_await query.execute();
    // The journal id as identity makes the activity id per user, kind, journal and day, so several
    // edits of one entry on one day record once.
    saved(QStringLiteral("journal_edit"), id, title, content);
}

QCoro::Task<void> JournalService::deleteJournal(QString id)
{
    const QString userId = signedInUser(QStringLiteral("User not logged in"));
    QueryBuilder query = BackendClient::instance().from(table);
    // Removes only the user's own row; a delete records no activity.
    query.remove().eq(QStringLiteral("id"), id).eq(QStringLiteral("user_id"), userId);
    co_await query.execute();
    changes().increment();
}

void JournalService::saved(const QString &kind, const QString &id, const QString &title,
                           const QString &content)
{
    changes().increment();
    // Only entries with some text after trimming count as activity; a save of blank title and
    // content only raises changes().
    if (!title.trimmed().isEmpty() || !content.trimmed().isEmpty()) {
        // Runs on by itself; record() never throws and its failures stay with the activity record.
        auto recording = FaithActivityService::record(kind, 1, id);
        Q_UNUSED(recording);
    }
}

QString JournalService::saveError(const std::exception &failure)
{
    // Codes in shape get the storage-update message and codes in refused get the sign-in message.
    // Any other code, or a failure that is not a BackendError, gets the connection message.
    if (const auto *backend = dynamic_cast<const BackendError *>(&failure)) {
        static const QStringList shape{QStringLiteral("42703"), QStringLiteral("42P01"),
                                       QStringLiteral("PGRST204"), QStringLiteral("23502")};
        static const QStringList refused{QStringLiteral("42501"), QStringLiteral("PGRST301")};
        if (shape.contains(backend->code))
            return QStringLiteral("Journal storage needs an update. Your writing is still here. Please "
                                  "contact Veloria support.");
        if (refused.contains(backend->code))
            return QStringLiteral("Your account could not save this entry. Your writing is still here; "
                                  "please check your sign-in.");
    }
    return QStringLiteral(
        "Could not save your journal. Your writing is still here; check your connection and try again.");
}

QString JournalService::saveError(std::exception_ptr failure)
{
    try {
        // A null pointer, or a thrown value that is not a std::exception, ends at the generic
        // runtime_error and so at the connection message.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return saveError(error);
    } catch (...) {
    }
    return saveError(std::runtime_error("unknown failure"));
}

} // namespace veloria
