#include "database.h"

#include <QJsonDocument>
#include <QMutex>
#include <libpq-fe.h>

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

struct Database::Impl
{
    QByteArray connInfo;
    PGconn *conn = nullptr;

    void connect()
    {
        if (conn && PQstatus(conn) == CONNECTION_OK)
            return;
        if (conn)
            PQfinish(conn);
        conn = PQconnectdb(connInfo.constData());
        if (PQstatus(conn) != CONNECTION_OK) {
            const QString why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
            PQfinish(conn);
            conn = nullptr;
            throw DbError("08006", "could not connect to the database: " + why);
        }
        PQsetClientEncoding(conn, "UTF8");
        // NOTICEs (idempotent schema statements that skip) are not worth a log line.
        PQsetNoticeProcessor(
            conn, [](void *, const char *) {}, nullptr);
    }
};

Database::Database(const QByteArray &connInfo) : impl(std::make_unique<Impl>())
{
    impl->connInfo = connInfo;
}

Database::~Database()
{
    if (impl->conn)
        PQfinish(impl->conn);
}

DbResult Database::exec(const QByteArray &sql, const QList<DbParam> &params)
{
    impl->connect();
    PGresult *r;
    if (params.isEmpty()) {
        // Without parameters several statements may run at once (migration files).
        r = PQexec(impl->conn, sql.constData());
    } else {
        std::vector<const char *> values;
        std::vector<int> lengths;
        values.reserve(params.size());
        for (const auto &p : params) {
            values.push_back(p ? p->constData() : nullptr);
            lengths.push_back(p ? int(p->size()) : 0);
        }
        r = PQexecParams(impl->conn, sql.constData(), int(params.size()), nullptr, values.data(),
                         lengths.data(), nullptr, 0);
    }
    DbResult result;
    result.impl = std::make_shared<DbResult::Impl>(r);
    const auto status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
        return result;
    auto field = [r](int code) { return QString::fromUtf8(PQresultErrorField(r, code)); };
    QString state = field(PG_DIAG_SQLSTATE);
    QString message = field(PG_DIAG_MESSAGE_PRIMARY);
    if (!r || PQstatus(impl->conn) != CONNECTION_OK) {
        state = state.isEmpty() ? "08006" : state;
        message = message.isEmpty() ? QString::fromUtf8(PQerrorMessage(impl->conn)).trimmed() : message;
    }
    throw DbError(state, message, field(PG_DIAG_MESSAGE_DETAIL), field(PG_DIAG_MESSAGE_HINT));
}

void Database::transactionAs(const QJsonObject &claims, const std::function<void()> &fn)
{
    const QString role = claims.value("role").toString();
    // The role name is put into SQL text, so only the three known roles pass.
    if (role != "anon" && role != "authenticated" && role != "service_role")
        throw DbError("42501", "role \"" + role + "\" is not allowed");
    exec("BEGIN");
    try {
        exec("SET LOCAL ROLE " + role.toLatin1());
        exec("SELECT set_config('request.jwt.claims', $1, true), set_config('request.jwt.claim.sub', $2, "
             "true), set_config('request.jwt.claim.role', $3, true)",
             {QJsonDocument(claims).toJson(QJsonDocument::Compact), claims.value("sub").toString().toUtf8(),
              role.toUtf8()});
        fn();
        exec("COMMIT");
    } catch (...) {
        try {
            if (impl->conn && PQtransactionStatus(impl->conn) != PQTRANS_IDLE)
                exec("ROLLBACK");
        } catch (...) {
        }
        throw;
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

Database &Database::forThisThread()
{
    thread_local std::unique_ptr<Database> db;
    if (!db) {
        QMutexLocker lock(&defaultConnInfoMutex);
        db = std::make_unique<Database>(defaultConnInfo);
    }
    return *db;
}

} // namespace veloria::server
