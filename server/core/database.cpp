#include "database.h"

#include <QHash>
#include <QJsonDocument>
#include <QMutex>
#include <QSet>
#include <libpq-fe.h>
#include <poll.h>

namespace veloria::server {

DbError::DbError(QString sqlState_, QString message_, QString detail_, QString hint_)
    : std::runtime_error(message_.toStdString()), sqlState(std::move(sqlState_)),
      message(std::move(message_)), detail(std::move(detail_)), hint(std::move(hint_))
{
}

struct DbResult::Impl
{
    explicit Impl(PGresult *r) : result(r) {}
    ~Impl() { PQclear(result); }
    PGresult *result;
};

int DbResult::rows() const
{
    return impl ? PQntuples(impl->result) : 0;
}
int DbResult::columns() const
{
    return impl ? PQnfields(impl->result) : 0;
}
QByteArray DbResult::columnName(int column) const
{
    return PQfname(impl->result, column);
}
bool DbResult::isNull(int row, int column) const
{
    return PQgetisnull(impl->result, row, column);
}
QByteArray DbResult::value(int row, int column) const
{
    return QByteArray(PQgetvalue(impl->result, row, column), PQgetlength(impl->result, row, column));
}

namespace {

thread_local QDeadlineTimer threadDeadline{QDeadlineTimer::Forever};

DbResult wrap(PGresult *r)
{
    DbResult result;
    result.impl = std::make_shared<DbResult::Impl>(r);
    return result;
}

// Parameters as libpq takes them: pointers and lengths, NULL for SQL NULL (text format).
struct ParamValues
{
    explicit ParamValues(const QList<DbParam> &params)
    {
        values.reserve(params.size());
        lengths.reserve(params.size());
        for (const auto &p : params) {
            values.push_back(p ? p->constData() : nullptr);
            lengths.push_back(p ? int(p->size()) : 0);
        }
    }
    int count() const { return int(values.size()); }
    std::vector<const char *> values;
    std::vector<int> lengths;
};

bool succeeded(const PGresult *r)
{
    const auto status = PQresultStatus(r);
    return r && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY);
}

} // namespace

struct DbSession
{
    QByteArray connInfo;
    PGconn *conn = nullptr;
    PGcancel *cancel = nullptr;
    // Per API role, the settings the database keeps for it (ALTER ROLE ... SET): a session that switches
    // role does not pick them up by itself, so they are set with the role on every transaction.
    QHash<QString, QList<std::pair<QByteArray, QByteArray>>> roleSettings;
    std::pair<QJsonObject, DbStatement> lastSetup; // the claims of the last transaction and their statement
    QHash<QByteArray, QByteArray> prepared;        // statement text -> its prepared name on this connection
    quint64 preparedCount = 0;
    quint64 opened = 0; // connections opened so far
    static constexpr qsizetype maxPrepared = 500;

    ~DbSession() { disconnect(); }

    void disconnect()
    {
        if (cancel)
            PQfreeCancel(cancel);
        if (conn)
            PQfinish(conn);
        cancel = nullptr;
        conn = nullptr;
        prepared.clear();
    }

    bool lost() const { return !conn || PQstatus(conn) != CONNECTION_OK; }

    // Opens the connection when there is none or it is known to be gone. An idle connection whose server
    // went away (a restart) has the server's goodbye and end of file waiting: reading them here notices
    // before a statement is sent, so the statement goes to a fresh connection instead of failing.
    void connect()
    {
        if (conn && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE)
            PQconsumeInput(conn);
        if (!lost())
            return;
        disconnect();
        conn = PQconnectdb(connInfo.constData());
        if (PQstatus(conn) != CONNECTION_OK) {
            const QString why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
            disconnect();
            throw DbError("08006", "could not connect to the database: " + why);
        }
        ++opened;
        PQsetClientEncoding(conn, "UTF8");
        // NOTICEs (idempotent schema statements that skip) are not worth a log line.
        PQsetNoticeProcessor(
            conn, [](void *, const char *) {}, nullptr);
        cancel = PQgetCancel(conn);
        loadRoleSettings();
    }

    void loadRoleSettings()
    {
        roleSettings.clear();
        lastSetup = {};
        PGresult *r = PQexec(conn, R"(
            SELECT r.rolname, split_part(c, '=', 1), substr(c, strpos(c, '=') + 1)
              FROM pg_db_role_setting s
              JOIN pg_roles r ON r.oid = s.setrole
             CROSS JOIN unnest(s.setconfig) AS c
             WHERE r.rolname IN ('anon', 'authenticated', 'service_role')
               AND s.setdatabase IN (0, (SELECT oid FROM pg_database WHERE datname = current_database()))
             ORDER BY s.setdatabase)");
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            for (int i = 0; i < PQntuples(r); ++i)
                roleSettings[QString::fromUtf8(PQgetvalue(r, i, 0))].append(
                    std::pair(QByteArray(PQgetvalue(r, i, 1)), QByteArray(PQgetvalue(r, i, 2))));
        PQclear(r);
    }

    // Waits for the server's answer to what was sent, cancelling the statement once when the thread's
    // deadline passes (the server then answers with 57014).
    void awaitAnswer()
    {
        bool cancelled = false;
        while (PQisBusy(conn)) {
            pollfd p{PQsocket(conn), POLLIN, 0};
            const qint64 left = threadDeadline.remainingTime(); // -1: forever
            const int ready = poll(&p, 1, cancelled ? -1 : int(std::min<qint64>(left, 60'000)));
            if (ready == 0 && !cancelled && threadDeadline.hasExpired()) {
                char why[256];
                PQcancel(cancel, why, sizeof why);
                cancelled = true;
                continue;
            }
            if (ready < 0 && errno != EINTR)
                return;
            if (!PQconsumeInput(conn))
                return; // connection lost: PQgetResult reports it
        }
    }

    void checkDeadline() const
    {
        if (threadDeadline.hasExpired())
            throw DbError("57014", "canceling statement due to request timeout");
    }

    // The failure a result (or, without one, the connection) reports.
    DbError errorFrom(const PGresult *r) const
    {
        auto field = [r](int code) { return QString::fromUtf8(PQresultErrorField(r, code)); };
        QString state = field(PG_DIAG_SQLSTATE);
        QString message = field(PG_DIAG_MESSAGE_PRIMARY);
        if (!r || lost()) {
            state = state.isEmpty() ? "08006" : state;
            message = message.isEmpty() ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : message;
        }
        return DbError(state, message, field(PG_DIAG_MESSAGE_DETAIL), field(PG_DIAG_MESSAGE_HINT));
    }

    [[noreturn]] void raise(PGresult *r)
    {
        DbError error = errorFrom(r);
        PQclear(r);
        throw error;
    }

    // Sends the steps as one pipeline and collects one result per step. Throws the first failure; the
    // statements after it did not run. firstStepLost tells whether the connection was gone before
    // anything ran (the first step got no answer), so the caller may safely try again.
    std::vector<DbResult> pipeline(const std::vector<DbStatement> &steps, bool *firstStepLost)
    {
        *firstStepLost = false;
        checkDeadline(); // the caller connected
        if (PQenterPipelineMode(conn) != 1)
            raise(nullptr);
        // Statements run prepared: the data API repeats a few shapes of statement, and PostgreSQL then
        // parses each shape once per connection (and may keep its plan). A shape seen for the first time
        // is prepared in the same pipeline.
        if (prepared.size() >= maxPrepared) {
            PQexitPipelineMode(conn);
            PQclear(PQexec(conn, "DEALLOCATE ALL"));
            prepared.clear();
            PQenterPipelineMode(conn);
        }
        struct Expected
        {
            size_t step;
            QByteArray preparedSql; // set for the answer to a Prepare
        };
        std::vector<Expected> expected;
        bool sent = true;
        for (size_t i = 0; i < steps.size() && sent; ++i) {
            const DbStatement &step = steps[i];
            const ParamValues values(step.params);
            QByteArray name = prepared.value(step.sql);
            if (name.isEmpty()) {
                name = "veloria_" + QByteArray::number(++preparedCount);
                sent = PQsendPrepare(conn, name.constData(), step.sql.constData(), values.count(), nullptr);
                prepared.insert(step.sql, name);
                expected.push_back({i, step.sql});
            }
            sent = sent && PQsendQueryPrepared(conn, name.constData(), values.count(), values.values.data(),
                                               values.lengths.data(), nullptr, 0);
            expected.push_back({i, {}});
        }
        if (sent)
            sent = PQpipelineSync(conn) == 1;
        std::vector<PGresult *> raw(steps.size(), nullptr);
        if (sent) {
            for (const Expected &e : expected) {
                awaitAnswer();
                PGresult *r = PQgetResult(conn);
                if (!r)
                    break;
                while (PGresult *extra = PQgetResult(conn)) // the NULL that ends each statement's results
                    PQclear(extra);
                if (!e.preparedSql.isEmpty()) {
                    if (succeeded(r)) {
                        PQclear(r);
                        continue;
                    }
                    prepared.remove(e.preparedSql);
                }
                if (raw[e.step])
                    PQclear(r); // the step's own prepare failed; its execution was only skipped
                else
                    raw[e.step] = r;
            }
            if (!lost()) {
                awaitAnswer();
                PQclear(PQgetResult(conn)); // the sync point
            }
        }
        if (lost() || PQexitPipelineMode(conn) != 1) {
            // Answers come in order: without one for the first step (BEGIN or the role's settings, neither
            // of which changes data), nothing of the batch ran.
            *firstStepLost = !raw[0] || !succeeded(raw[0]);
            for (PGresult *r : raw)
                PQclear(r);
            const QString why = lost() ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QString();
            disconnect();
            throw DbError("08006", why.isEmpty() ? QStringLiteral("connection to the database lost") : why);
        }
        std::vector<DbResult> results;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (!succeeded(raw[i])) {
                // The failed step's own error, not the "aborted" of the steps after it.
                for (size_t j = i + 1; j < raw.size(); ++j)
                    PQclear(raw[j]);
                rollbackIfOpen();
                raise(raw[i]);
            }
            results.push_back(wrap(raw[i]));
        }
        return results;
    }

    void rollbackIfOpen()
    {
        if (conn && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_IDLE)
            PQclear(PQexec(conn, "ROLLBACK"));
    }

    // The statement that becomes the caller's role with its claims and settings, for this transaction.
    DbStatement roleSetup(const QJsonObject &claims)
    {
        // A client sends the same token request after request: the statement for the claims it carries
        // (their JSON text above all) is kept until other claims come.
        if (claims == lastSetup.first && !lastSetup.second.sql.isEmpty())
            return lastSetup.second;
        lastSetup = {claims, buildRoleSetup(claims)};
        return lastSetup.second;
    }

    DbStatement buildRoleSetup(const QJsonObject &claims)
    {
        const QString role = claims.value("role").toString();
        // The role name reaches the server as a setting, so only the three known roles pass.
        if (role != "anon" && role != "authenticated" && role != "service_role")
            throw DbError("42501", "role \"" + role + "\" is not allowed");
        DbStatement setup{"SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
                          "set_config('request.jwt.claim.sub', $3, true), "
                          "set_config('request.jwt.claim.role', $1, true)",
                          {role.toUtf8(), QJsonDocument(claims).toJson(QJsonDocument::Compact),
                           claims.value("sub").toString().toUtf8()}};
        for (const auto &[name, value] : roleSettings.value(role)) {
            const int at = int(setup.params.size());
            setup.sql += ", set_config($" + QByteArray::number(at + 1) + ", $" + QByteArray::number(at + 2) +
                         ", true)";
            setup.params << name << value;
        }
        return setup;
    }

    // One statement as the caller. Without BEGIN, the statements of a pipeline up to its sync point form
    // one transaction that commits there (or rolls back on a failure), so two statements do it all; with
    // `open` the transaction is begun explicitly and left open for the caller to end.
    std::vector<DbStatement> statementAs(const QJsonObject &claims, const QByteArray &sql,
                                         const QList<DbParam> &params, bool open)
    {
        std::vector<DbStatement> steps;
        if (open)
            steps.push_back({"BEGIN", {}});
        steps.push_back(roleSetup(claims));
        if (!sql.isEmpty())
            steps.push_back({sql, params});
        return steps;
    }

    // Runs the steps; once more on a fresh connection when the first one found the connection gone.
    // One statement (or a list of them without parameters); nothingRan tells whether the failure came
    // before any of them succeeded.
    DbResult execOnce(const QByteArray &sql, const QList<DbParam> &params, bool *nothingRan)
    {
        connect();
        checkDeadline();
        int sent;
        if (params.isEmpty()) {
            // Without parameters several statements may run at once (migration files).
            sent = PQsendQuery(conn, sql.constData());
        } else {
            const ParamValues values(params);
            sent = PQsendQueryParams(conn, sql.constData(), values.count(), nullptr, values.values.data(),
                                     values.lengths.data(), nullptr, 0);
        }
        if (!sent) {
            *nothingRan = true;
            raise(nullptr);
        }
        // As PQexec: the last result, or the first failure (which ends a list of statements).
        PGresult *last = nullptr;
        bool anySucceeded = false;
        for (;;) {
            awaitAnswer();
            PGresult *r = PQgetResult(conn);
            if (!r)
                break;
            anySucceeded = anySucceeded || succeeded(r);
            if (last && !succeeded(last)) {
                PQclear(r);
                continue;
            }
            PQclear(last);
            last = r;
        }
        if (succeeded(last))
            return wrap(last);
        // The failure came first (earlier statements of a list would have succeeded before it).
        *nothingRan = !anySucceeded;
        raise(last);
    }

    std::vector<DbResult> pipelineRetryingOnce(const std::function<std::vector<DbStatement>()> &steps)
    {
        // The steps are built once connected: the role settings they carry are read on connecting, and a
        // new connection's first request would otherwise run without them (no statement timeout).
        bool firstStepLost = false;
        try {
            connect();
            return pipeline(steps(), &firstStepLost);
        } catch (const DbError &) {
            if (!firstStepLost)
                throw;
        }
        connect();
        return pipeline(steps(), &firstStepLost);
    }
};

Database::Database(const QByteArray &connInfo) : impl(std::make_unique<DbSession>())
{
    impl->connInfo = connInfo;
}

Database::~Database() = default;

void Database::setThreadDeadline(QDeadlineTimer deadline)
{
    threadDeadline = deadline;
}

DbResult Database::exec(const QByteArray &sql, const QList<DbParam> &params)
{
    // Outside a transaction, a statement whose connection the server had already ended (a restart)
    // did not run: it goes once more on a fresh connection. Inside one, the transaction is gone with it.
    impl->connect();
    const bool outsideTransaction = PQtransactionStatus(impl->conn) == PQTRANS_IDLE;
    bool nothingRan = false;
    try {
        return impl->execOnce(sql, params, &nothingRan);
    } catch (const DbError &) {
        if (!outsideTransaction || !nothingRan || !impl->lost())
            throw;
    }
    return impl->execOnce(sql, params, &nothingRan);
}

void Database::transactionAs(const QJsonObject &claims, const std::function<void()> &fn)
{
    impl->pipelineRetryingOnce([&] { return impl->statementAs(claims, {}, {}, true); });
    try {
        fn();
        exec("COMMIT");
    } catch (...) {
        try {
            impl->rollbackIfOpen();
        } catch (...) {
        }
        throw;
    }
}

std::vector<DbStatement> Database::runAsBatch(const QJsonObject &claims, const QByteArray &sql,
                                              const QList<DbParam> &params)
{
    impl->connect(); // for the role settings
    return impl->statementAs(claims, sql, params, false);
}

std::vector<DbResult> Database::runBatch(const std::vector<DbStatement> &steps)
{
    return impl->pipelineRetryingOnce([&] { return steps; });
}

DbResult Database::runAs(const QJsonObject &claims, const QByteArray &sql, const QList<DbParam> &params,
                         const std::function<void(const DbResult &)> &check)
{
    const auto results =
        impl->pipelineRetryingOnce([&] { return impl->statementAs(claims, sql, params, bool(check)); });
    const DbResult result = results.back();
    if (check) {
        try {
            check(result);
            exec("COMMIT");
        } catch (...) {
            impl->rollbackIfOpen();
            throw;
        }
    }
    return result;
}

namespace {

constexpr size_t maxInFlight = 8;    // transactions queued on one pipelined connection
constexpr qint64 queueBehindMs = 50; // an oldest transaction running longer than this takes no followers
constexpr qint64 quickShapeMs = 20;  // statements that typically take longer take no followers either
constexpr qsizetype maxTimedShapes = 1000;

} // namespace

struct DbPipeline::Impl
{
    DbSession session;
    quint64 preparedGeneration = 0;      // DEALLOCATE ALL starts a new one: older Prepares no longer count
    QSet<QByteArray> preparing;          // statements whose Prepare is in flight: they run unnamed meanwhile
    QHash<QByteArray, qint64> typicalMs; // per statement text, how long it runs (a moving average)

    struct Step
    {
        enum Kind
        {
            Setup,
            Prepare,
            Statement,
            Own // the pipeline's own housekeeping
        } kind;
        QByteArray sql, name;
        quint64 generation = 0;
    };
    struct Entry
    {
        void *tag = nullptr; // nullptr: the pipeline's own work
        QJsonObject claims;
        QByteArray sql;
        QList<DbParam> params;
        bool retried = false;
        std::vector<Step> steps; // one answer each, then the sync point's
        size_t answered = 0;
        bool awaitingEnd = false; // the NULL that ends the last answer's results
        DbResult result;
        std::optional<DbError> error;
    };
    std::deque<Entry> entries;
    qint64 headStarted = 0;
    bool flushPending = false;

    // Opens the connection when there is none (or it was found gone) and puts it in pipeline mode.
    void open()
    {
        const quint64 before = session.opened;
        session.connect();
        if (session.opened == before)
            return;
        PQsetnonblocking(session.conn, 1);
        PQenterPipelineMode(session.conn);
        preparing.clear();
    }

    // Sends one statement of the entry; it runs prepared once its Prepare succeeded.
    bool sendStep(Entry &e, Step::Kind kind, const QByteArray &sql, const QList<DbParam> &params)
    {
        PGconn *conn = session.conn;
        const ParamValues values(params);
        QByteArray name;
        bool sent = true;
        if (kind != Step::Own) {
            name = session.prepared.value(sql);
            if (name.isEmpty() && !preparing.contains(sql)) {
                name = "veloria_" + QByteArray::number(++session.preparedCount);
                sent = PQsendPrepare(conn, name.constData(), sql.constData(), values.count(), nullptr);
                e.steps.push_back({Step::Prepare, sql, name, preparedGeneration});
                preparing.insert(sql);
            }
        }
        e.steps.push_back({kind, {}, {}, 0});
        if (name.isEmpty())
            return sent && PQsendQueryParams(conn, sql.constData(), values.count(), nullptr,
                                             values.values.data(), values.lengths.data(), nullptr, 0);
        return sent && PQsendQueryPrepared(conn, name.constData(), values.count(), values.values.data(),
                                           values.lengths.data(), nullptr, 0);
    }

    // Queues the entry's transaction: the caller's role and claims, the statement, the sync point that
    // commits (or, after a failure, rolls back) and lets the next transaction start clean.
    void transmit(Entry e, qint64 nowMs)
    {
        if (session.prepared.size() + preparing.size() >= DbSession::maxPrepared) {
            Entry own;
            sendStep(own, Step::Own, "DEALLOCATE ALL", {});
            PQpipelineSync(session.conn);
            entries.push_back(std::move(own));
            session.prepared.clear();
            preparing.clear();
            ++preparedGeneration;
        }
        e.steps.clear();
        e.answered = 0;
        const DbStatement setup = session.roleSetup(e.claims);
        if (sendStep(e, Step::Setup, setup.sql, setup.params) &&
            sendStep(e, Step::Statement, e.sql, e.params))
            PQpipelineSync(session.conn);
        // A failed send means a lost connection: reading it tells, and collect() then deals with the entry.
        flushPending = PQflush(session.conn) == 1;
        if (entries.empty())
            headStarted = nowMs;
        entries.push_back(std::move(e));
    }

    void take(Entry &e, const Step &step, PGresult *r)
    {
        const ExecStatusType status = PQresultStatus(r);
        const bool ok = succeeded(r);
        if (step.kind == Step::Prepare && step.generation == preparedGeneration) {
            preparing.remove(step.sql);
            if (ok)
                session.prepared.insert(step.sql, step.name);
        }
        if (!ok && !e.error && status != PGRES_PIPELINE_ABORTED)
            e.error = session.errorFrom(r); // not the "aborted" of the statements after it
        if (ok && step.kind == Step::Statement)
            e.result = wrap(r);
        else
            PQclear(r);
    }

    void finish(std::vector<Done> &done, qint64 nowMs)
    {
        Entry &e = entries.front();
        if (e.tag) {
            // A moving average: one run slowed by the machine does not hold a quick shape back, while a
            // statement that turns slow is noticed at once.
            const qint64 took = nowMs - headStarted;
            if (typicalMs.size() >= maxTimedShapes)
                typicalMs.clear();
            const auto known = typicalMs.find(e.sql);
            if (known == typicalMs.end())
                typicalMs.insert(e.sql, took);
            else
                *known = (*known * 3 + took) / 4;
            done.push_back({e.tag, std::move(e.result), std::move(e.error)});
        }
        entries.pop_front();
        headStarted = nowMs;
    }

    // The connection is gone: what sent no answer yet did not run and goes once more on a new connection;
    // the rest (their commit unknown) fails.
    void lose(std::vector<Done> &done, qint64 nowMs)
    {
        const QString why = QString::fromUtf8(PQerrorMessage(session.conn)).trimmed();
        const DbError lost("08006", why.isEmpty() ? QStringLiteral("connection to the database lost") : why);
        std::deque<Entry> gone;
        gone.swap(entries);
        session.disconnect();
        flushPending = false;
        std::vector<Entry> again;
        for (Entry &e : gone) {
            if (!e.tag)
                continue;
            if (e.answered == 0 && !e.retried) {
                e.retried = true;
                again.push_back(std::move(e));
            } else {
                done.push_back({e.tag, {}, lost});
            }
        }
        if (again.empty())
            return;
        try {
            open();
        } catch (const DbError &failure) {
            for (Entry &e : again)
                done.push_back({e.tag, {}, failure});
            return;
        }
        for (Entry &e : again)
            transmit(std::move(e), nowMs);
    }

    std::vector<Done> collect(qint64 nowMs)
    {
        std::vector<Done> done;
        PGconn *conn = session.conn;
        if (!conn || entries.empty())
            return done;
        if (flushPending)
            flushPending = PQflush(conn) == 1;
        PQconsumeInput(conn);
        while (!entries.empty() && !session.lost() && !PQisBusy(conn)) {
            Entry &e = entries.front();
            PGresult *r = PQgetResult(conn);
            if (e.awaitingEnd) {
                if (r)
                    PQclear(r); // a statement has one result: not expected
                else
                    e.awaitingEnd = false;
                continue;
            }
            if (!r)
                break;
            if (e.answered == e.steps.size()) { // the sync point: the transaction is over
                PQclear(r);
                finish(done, nowMs);
                continue;
            }
            const Step &step = e.steps[e.answered++];
            e.awaitingEnd = true;
            take(e, step, r);
        }
        if (session.lost())
            lose(done, nowMs);
        return done;
    }
};

DbPipeline::DbPipeline(const QByteArray &connInfo) : impl(std::make_unique<Impl>())
{
    impl->session.connInfo = connInfo;
}

DbPipeline::~DbPipeline() = default;

bool DbPipeline::canQueue(qint64 nowMs) const
{
    if (impl->entries.empty())
        return true;
    if (impl->entries.size() >= maxInFlight || nowMs - impl->headStarted > queueBehindMs)
        return false;
    for (const Impl::Entry &e : impl->entries)
        if (!e.tag || impl->typicalMs.value(e.sql, quickShapeMs + 1) > quickShapeMs)
            return false;
    return true;
}

void DbPipeline::send(const QJsonObject &claims, const QByteArray &sql, const QList<DbParam> &params,
                      void *tag, qint64 nowMs)
{
    if (impl->entries.empty())
        impl->open();
    Impl::Entry e;
    e.tag = tag;
    e.claims = claims;
    e.sql = sql;
    e.params = params;
    impl->transmit(std::move(e), nowMs);
}

std::vector<DbPipeline::Done> DbPipeline::collect(qint64 nowMs)
{
    return impl->collect(nowMs);
}

int DbPipeline::inFlight() const
{
    return int(impl->entries.size());
}

bool DbPipeline::wantsWrite() const
{
    return impl->flushPending;
}

int DbPipeline::socket() const
{
    return impl->session.conn ? PQsocket(impl->session.conn) : -1;
}

quint64 DbPipeline::connectionCount() const
{
    return impl->session.opened;
}

std::vector<void *> DbPipeline::tags() const
{
    std::vector<void *> tags;
    for (const Impl::Entry &e : impl->entries)
        if (e.tag)
            tags.push_back(e.tag);
    return tags;
}

qint64 DbPipeline::headStartedMs() const
{
    return impl->headStarted;
}

void DbPipeline::cancelRunning()
{
    if (impl->session.cancel) {
        char why[256];
        PQcancel(impl->session.cancel, why, sizeof why);
    }
}

namespace {
QMutex defaultConnInfoMutex;
QByteArray defaultConnInfo;
} // namespace

void Database::setDefaultConnInfo(const QByteArray &connInfo)
{
    QMutexLocker lock(&defaultConnInfoMutex);
    defaultConnInfo = connInfo;
}

std::unique_ptr<Database> Database::openNew()
{
    QMutexLocker lock(&defaultConnInfoMutex);
    return std::make_unique<Database>(defaultConnInfo);
}

std::unique_ptr<DbPipeline> Database::openPipeline()
{
    QMutexLocker lock(&defaultConnInfoMutex);
    return std::make_unique<DbPipeline>(defaultConnInfo);
}

Database &Database::forThisThread()
{
    thread_local std::unique_ptr<Database> db;
    if (!db)
        db = openNew();
    return *db;
}

} // namespace veloria::server
