#pragma once
// One PostgreSQL connection (libpq, over the stack's Unix socket) used by one thread at a time.
// Values are always bound parameters; identifiers are never spliced in unless checked against the catalog.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace veloria::server {

struct DbSession;

// A failed statement, carrying PostgreSQL's SQLSTATE and texts so handlers can map it to a response.
struct DbError : std::runtime_error
{
    DbError(QString sqlState, QString message, QString detail = {}, QString hint = {});
    QString sqlState, message, detail, hint;
};

using DbParam = std::optional<QByteArray>; // std::nullopt is SQL NULL; text format

struct DbStatement
{
    QByteArray sql;
    QList<DbParam> params;
};

class DbResult
{
public:
    int rows() const;
    int columns() const;
    QByteArray columnName(int column) const;
    bool isNull(int row, int column) const;
    QByteArray value(int row, int column) const; // text format
    struct Impl;
    std::shared_ptr<Impl> impl;
};

class Database
{
public:
    // connInfo is a libpq connection string, e.g. "host=/path/to/socket dbname=veloria user=postgres".
    explicit Database(const QByteArray &connInfo);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    DbResult exec(const QByteArray &sql, const QList<DbParam> &params = {}); // throws DbError

    // Runs fn inside BEGIN ... COMMIT as the role named by claims["role"] ("anon", "authenticated" or
    // "service_role"; anything else is refused) with request.jwt.claims and the role's own settings
    // (statement_timeout, ...) set for the transaction, so row-level security decides. Rolls back when fn
    // throws and rethrows.
    void transactionAs(const QJsonObject &claims, const std::function<void()> &fn);

    // One statement as transactionAs would run it, in a single round trip: role, claims and settings and
    // the statement go out as one pipeline, one transaction. When `check` is given it sees the result
    // before the commit and may throw to roll the statement back (one more round trip).
    DbResult runAs(const QJsonObject &claims, const QByteArray &sql, const QList<DbParam> &params,
                   const std::function<void(const DbResult &)> &check = {});

    // The statements runAs sends for one statement, in order; for tools that replay the same work.
    std::vector<DbStatement> runAsBatch(const QJsonObject &claims, const QByteArray &sql,
                                        const QList<DbParam> &params);

    // The statements as one pipeline and one transaction, in a single round trip (those with parameters
    // run prepared, so a repeated shape is planned once per connection). Throws the first failure.
    std::vector<DbResult> runBatch(const std::vector<DbStatement> &steps);

    // A statement still running at the deadline is cancelled (SQLSTATE 57014); later statements fail at
    // once. Applies to every connection of the calling thread until cleared; requests set it.
    static void setThreadDeadline(QDeadlineTimer deadline); // QDeadlineTimer::Forever: none

    // The connection for the calling thread, opened on first use with the stack's connection string.
    static Database &forThisThread();
    // A connection of its own with the stack's connection string, for work beside the requests'.
    static std::unique_ptr<Database> openNew();
    static std::unique_ptr<class DbPipeline> openPipeline(); // likewise, in pipeline mode
    static void setDefaultConnInfo(const QByteArray &connInfo);

private:
    std::unique_ptr<DbSession> impl;
};

// One PostgreSQL connection in pipeline mode: statements are sent without waiting for earlier answers,
// each as the caller in its own transaction (as Database::runAs sends it), and their answers are read
// as they arrive, in order. The socket is non-blocking; the owner watches it and calls collect(). Not
// thread-safe: one thread at a time.
class DbPipeline
{
public:
    explicit DbPipeline(const QByteArray &connInfo);
    ~DbPipeline();
    DbPipeline(const DbPipeline &) = delete;
    DbPipeline &operator=(const DbPipeline &) = delete;

    // Whether a statement sent now would start soon: nothing is in flight, or only a few statements of
    // shapes that typically finish quickly, the oldest of them started a moment ago. A statement queued
    // behind a slow one waits for all of it.
    bool canQueue(qint64 nowMs) const;

    // Sends the statement as the caller (claims as for Database::runAs); `tag` comes back with its
    // answer. Opens the connection first when there is none or it was lost; throws DbError when that
    // fails.
    void send(const QJsonObject &claims, const QByteArray &sql, const QList<DbParam> &params, void *tag,
              qint64 nowMs);

    struct Done
    {
        void *tag;
        DbResult result;              // the statement's, when it succeeded
        std::optional<DbError> error; // the first failure of its transaction, which then rolled back
    };
    // Writes what is still buffered and reads what arrived: the transactions now finished, in order.
    // When the connection is lost, those of which no answer came are sent once more on a new one (they
    // did not run); the others finish with SQLSTATE 08006.
    std::vector<Done> collect(qint64 nowMs);

    int inFlight() const;
    bool wantsWrite() const;         // watch the socket for writability too
    int socket() const;              // -1 without a connection
    quint64 connectionCount() const; // grows with each connection opened: a new socket to watch
    // The tags in flight, oldest first, and when the oldest started running (its predecessor finished).
    std::vector<void *> tags() const;
    qint64 headStartedMs() const;
    // Asks the server to cancel the statement it runs now (SQLSTATE 57014).
    void cancelRunning();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace veloria::server
