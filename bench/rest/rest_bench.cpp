// Data API throughput and latency on loopback: a signed-in select and an insert, from several clients
// with keep-alive connections, each select beside what pgbench does with the very statements the server
// sends for it (same cluster, same cores, same number of clients). The select runs on a small table, on a
// realistic one (200 rows for each of 1,000 users) and on a skewed one (4 users own 44,000 rows). Starts
// its own throwaway stack with the server and PostgreSQL pinned to two cores (taskset) unless --stack
// names a running one. Each select runs in turns with pgbench; the stack's CPU time per request is printed
// after each measurement, and the HTTP front alone (no database) shows the least a request costs the server.
//   rest_bench [--stack DIR] [--clients 8,16] [--seconds S] [--rounds N] [--server-cpus 0,1]

#include "bench_stack.h"
#include "core/database.h"
#include "rest/catalog.h"
#include "rest/query.h"
#include "rest/sql_builder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Endpoint
{
    QString host;
    quint16 port = 0;
    QByteArray anonKey;
};

// One keep-alive HTTP/1.1 connection, used by one thread.
class Connection
{
public:
    explicit Connection(const Endpoint &ep) : ep(ep) {}

    // Returns the status, or 0 when the exchange failed. A connection idle for long may have been closed
    // by the server meanwhile: the request then goes once more on a new one.
    int exchange(const QByteArray &method, const QByteArray &path, const QByteArray &token,
                 const QByteArray &body = {}, QByteArray *answer = nullptr, const QByteArray &extra = {})
    {
        const bool reused = socket.state() == QAbstractSocket::ConnectedState;
        const int status = exchangeOnce(method, path, token, body, answer, extra);
        if (status || !reused)
            return status;
        socket.abort();
        return exchangeOnce(method, path, token, body, answer, extra);
    }

private:
    int exchangeOnce(const QByteArray &method, const QByteArray &path, const QByteArray &token,
                     const QByteArray &body, QByteArray *answer, const QByteArray &extra)
    {
        if (socket.state() != QAbstractSocket::ConnectedState) {
            socket.connectToHost(ep.host, ep.port);
            if (!socket.waitForConnected(5000))
                return 0;
        }
        QByteArray req = method + ' ' + path + " HTTP/1.1\r\nHost: " + ep.host.toLatin1() +
                         "\r\napikey: " + ep.anonKey + "\r\nAuthorization: Bearer " + token + "\r\n" + extra;
        if (!body.isEmpty())
            req += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                   "\r\n";
        req += "\r\n" + body;
        socket.write(req);
        QByteArray buf;
        qsizetype headerEnd = -1;
        qint64 length = 0;
        while (true) {
            if (headerEnd < 0) {
                headerEnd = buf.indexOf("\r\n\r\n");
                if (headerEnd >= 0) {
                    const QByteArray head = buf.left(headerEnd).toLower();
                    const qsizetype at = head.indexOf("content-length:");
                    length =
                        at < 0 ? 0
                               : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                }
            }
            if (headerEnd >= 0 && buf.size() >= headerEnd + 4 + length)
                break;
            if (!socket.waitForReadyRead(10000))
                return 0;
            buf += socket.readAll();
        }
        if (answer)
            *answer = buf.mid(headerEnd + 4, length);
        return buf.mid(9, 3).toInt();
    }

    Endpoint ep;
    QTcpSocket socket;
};

struct Figures
{
    qint64 requests = 0, failures = 0;
    double seconds = 0;
    std::vector<qint64> latenciesNs;
};

template <typename Step> Figures run(const Endpoint &ep, int clients, double seconds, Step step)
{
    std::atomic<bool> stop{false};
    std::vector<std::vector<qint64>> lat(clients);
    std::vector<qint64> failures(clients, 0);
    std::vector<std::thread> threads;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            Connection conn(ep);
            QElapsedTimer t;
            qint64 n = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                t.start();
                const int status = step(conn, i, n++);
                const qint64 ns = t.nsecsElapsed();
                if (status < 200 || status >= 300)
                    ++failures[i];
                else
                    lat[i].push_back(ns);
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(qint64(seconds * 1000)));
    stop = true;
    for (auto &t : threads)
        t.join();
    Figures f;
    f.seconds = wall.nsecsElapsed() / 1e9;
    for (int i = 0; i < clients; ++i) {
        f.latenciesNs.insert(f.latenciesNs.end(), lat[i].begin(), lat[i].end());
        f.failures += failures[i];
    }
    f.requests = qint64(f.latenciesNs.size());
    std::sort(f.latenciesNs.begin(), f.latenciesNs.end());
    return f;
}

double percentileMs(const std::vector<qint64> &sortedNs, double p)
{
    if (sortedNs.empty())
        return 0.0;
    return sortedNs[std::min(sortedNs.size() - 1, size_t(p * sortedNs.size()))] / 1e6;
}

double print(const QByteArray &name, int clients, const Figures &f)
{
    const double rate = f.requests / f.seconds;
    std::printf("%-34s clients %2d  %8.0f req/s  p50 %6.2f ms  p99 %6.2f ms  (%lld ok, %lld failed)\n",
                name.constData(), clients, rate, percentileMs(f.latenciesNs, 0.50),
                percentileMs(f.latenciesNs, 0.99), (long long)f.requests, (long long)f.failures);
    std::fflush(stdout);
    return rate;
}

QJsonObject tokenClaims(const QByteArray &token)
{
    return QJsonDocument::fromJson(
               QByteArray::fromBase64(token.split('.').value(1), QByteArray::Base64UrlEncoding))
        .object();
}

// CPU seconds the stack has used so far, from /proc: the server process, and PostgreSQL (the postmaster,
// its live children, and the children it reaped, such as pgbench's backends once they ended).
struct StackCpu
{
    double server = 0, postgres = 0;
};

// A process's stat fields after its command name: [1] ppid, [11] utime, [12] stime, [13] cutime, [14] cstime.
QList<QByteArray> procStat(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = file.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

StackCpu stackCpu(const QString &dataDir)
{
    const double tick = double(sysconf(_SC_CLK_TCK));
    const auto ticks = [](const QList<QByteArray> &f, int from, int to) {
        qint64 sum = 0;
        for (int i = from; i <= to && i < f.size(); ++i)
            sum += f[i].toLongLong();
        return sum;
    };
    StackCpu cpu;
    QFile serverPid(dataDir + "/server.pid");
    if (serverPid.open(QIODevice::ReadOnly))
        cpu.server = ticks(procStat(serverPid.readAll().trimmed().toLongLong()), 11, 12) / tick;
    QFile postmasterPid(dataDir + "/pgdata/postmaster.pid");
    if (!postmasterPid.open(QIODevice::ReadOnly))
        return cpu;
    const qint64 postmaster = postmasterPid.readLine().trimmed().toLongLong();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QList<QByteArray> f = procStat(pid);
        if (pid == postmaster)
            cpu.postgres += ticks(f, 11, 14) / tick;
        else if (f.size() > 12 && f[1].toLongLong() == postmaster)
            cpu.postgres += ticks(f, 11, 12) / tick;
    }
    return cpu;
}

// Runs a measurement (a callable returning its Figures) and prints its figures and the stack's CPU time
// per request it served; returns the rate.
template <typename Measure>
double measured(const QString &dataDir, const QByteArray &name, int clients, Measure measure)
{
    // Backends that ended just before (a warm-up's) must be reaped first, or their time counts here.
    const auto settled = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return stackCpu(dataDir);
    };
    const StackCpu before = settled();
    const Figures f = measure();
    const StackCpu after = settled();
    const double rate = print(name, clients, f);
    if (f.requests > 0)
        std::printf("  CPU per request: server %.0f us, PostgreSQL %.0f us\n",
                    1e6 * (after.server - before.server) / double(f.requests),
                    1e6 * (after.postgres - before.postgres) / double(f.requests));
    return rate;
}

// What the server sends PostgreSQL for a signed-in GET of /rest/v1/<path>: the data API's own query
// builder and the database layer's batch, so pgbench replays exactly the same work.
std::vector<veloria::server::DbStatement> statementsFor(const QByteArray &path, const QByteArray &token)
{
    using namespace veloria::server;
    const qsizetype q = path.indexOf('?');
    auto catalog = rest::Catalog::refresh();
    const rest::Table *table = catalog->table(QString::fromUtf8(path.left(q)));
    const rest::Query query = rest::parseQuery(path.mid(q + 1));
    rest::OutputOptions out;
    out.representation = true;
    const rest::Statement st = rest::SqlBuilder(*catalog).read(*table, query, out);
    return Database::forThisThread().runAsBatch(tokenClaims(token), st.sql, st.params);
}

// Runs the statements as one pipelined transaction per pgbench transaction, from `clients` connections,
// and returns its figures (latencies from pgbench's per-transaction log).
Figures pgbench(const QString &dataDir, const std::vector<veloria::server::DbStatement> &batch, int clients,
                double seconds)
{
    QTemporaryDir dir;
    QByteArray script = "\\startpipeline\n";
    QStringList args = {"-n",
                        "-h",
                        dataDir + "/run",
                        "-U",
                        "postgres",
                        "-M",
                        "prepared",
                        "-c",
                        QString::number(clients),
                        "-j",
                        QString::number(clients),
                        "-T",
                        QString::number(qMax(1, int(seconds))),
                        "-l",
                        "--log-prefix",
                        dir.filePath("tx")};
    static const QRegularExpression placeholder(QStringLiteral("\\$(\\d+)"));
    for (size_t i = 0; i < batch.size(); ++i) {
        const QString prefix = QStringLiteral("s%1_p").arg(i);
        script += QString::fromUtf8(batch[i].sql).replace(placeholder, ":" + prefix + "\\1").toUtf8() + ";\n";
        for (int n = 0; n < batch[i].params.size(); ++n)
            args << "-D"
                 << prefix + QString::number(n + 1) + "=" +
                        QString::fromUtf8(batch[i].params[n].value_or(""));
    }
    script += "\\endpipeline\n";
    QFile file(dir.filePath("select.sql"));
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        return {};
    file.close();
    args << "-f" << file.fileName() << "veloria";
    const QString bin = QFile::exists("/usr/lib/postgresql/15/bin/pgbench")
                            ? QStringLiteral("/usr/lib/postgresql/15/bin/pgbench")
                            : QStringLiteral("pgbench");
    QProcess run;
    run.start(bin, args);
    Figures f;
    if (!run.waitForFinished(int(seconds * 1000) + 60000) || run.exitCode() != 0) {
        std::fprintf(stderr, "rest_bench: pgbench failed: %s\n", run.readAllStandardError().constData());
        return f;
    }
    const QString report = QString::fromUtf8(run.readAllStandardOutput());
    const auto failed =
        QRegularExpression(QStringLiteral("number of failed transactions: (\\d+)")).match(report);
    f.failures = failed.hasMatch() ? failed.captured(1).toLongLong() : 0;
    // Log lines: client transaction latency_us script epoch_s epoch_us.
    qint64 first = 0, last = 0;
    for (const QString &name : QDir(dir.path()).entryList({"tx*"}, QDir::Files)) {
        QFile log(dir.filePath(name));
        if (!log.open(QIODevice::ReadOnly))
            continue;
        while (!log.atEnd()) {
            const QList<QByteArray> fields = log.readLine().split(' ');
            if (fields.size() < 6)
                continue;
            f.latenciesNs.push_back(fields[2].toLongLong() * 1000);
            const qint64 endUs = fields[4].toLongLong() * 1'000'000 + fields[5].trimmed().toLongLong();
            first = first ? std::min(first, endUs) : endUs;
            last = std::max(last, endUs);
        }
    }
    std::sort(f.latenciesNs.begin(), f.latenciesNs.end());
    f.requests = qint64(f.latenciesNs.size());
    f.seconds = std::max(1e-3, (last - first) / 1e6);
    return f;
}

struct Load
{
    int clients = 8;
    double seconds = 5;
    int rounds = 3;
};

// One select through the data API, then the same statements through pgbench, in turns after a warm-up
// (the machine's speed drifts over a run), and the ratio of each turn with their median.
void compare(const QByteArray &name, const Endpoint &ep, const QString &dataDir, const QByteArray &path,
             const QByteArray &token, const Load &load)
{
    const auto read = [&](Connection &c, int, qint64) {
        return c.exchange("GET", "/rest/v1/" + path, token);
    };
    const std::vector<veloria::server::DbStatement> statements = statementsFor(path, token);
    // Unmeasured first: connections, caches and prepared statements in place on both sides.
    run(ep, load.clients, 1, read);
    pgbench(dataDir, statements, load.clients, 1);
    std::vector<double> ratios;
    for (int round = 0; round < load.rounds; ++round) {
        const double api =
            measured(dataDir, name, load.clients, [&] { return run(ep, load.clients, load.seconds, read); });
        const double direct = measured(dataDir, "  pgbench, same statements", load.clients, [&] {
            return pgbench(dataDir, statements, load.clients, load.seconds);
        });
        ratios.push_back(direct > 0 ? 100.0 * api / direct : 0.0);
    }
    QStringList each;
    for (const double ratio : ratios)
        each << QString::number(ratio, 'f', 0);
    std::sort(ratios.begin(), ratios.end());
    std::printf("  data API / pgbench, %d clients: %.0f %% (median; turns %s)\n", load.clients,
                ratios[ratios.size() / 2], qPrintable(each.join(" / ")));
    std::fflush(stdout);
}

QByteArray signUp(Connection &setup, const QByteArray &anonKey)
{
    QByteArray answer;
    const QJsonObject signup{
        {"email", "bench-" + QUuid::createUuid().toString(QUuid::Id128).left(12) + "@example.test"},
        {"password", "correct horse 1"}};
    if (setup.exchange("POST", "/auth/v1/signup", anonKey,
                       QJsonDocument(signup).toJson(QJsonDocument::Compact), &answer) != 200) {
        std::fprintf(stderr, "rest_bench: sign-up failed: %s\n", answer.constData());
        return {};
    }
    return QJsonDocument::fromJson(answer).object()["access_token"].toString().toLatin1();
}

// Adds `perUser` tasks for each of `users` new accounts (and for the given ones), straight into the
// database with triggers off; statistics are refreshed after.
void seedTasks(int users, int perUser, const QStringList &alsoFor = {})
{
    using veloria::server::Database;
    Database &db = Database::forThisThread();
    db.exec("SET session_replication_role = replica");
    db.exec("CREATE TEMP TABLE IF NOT EXISTS seed_users (id uuid)");
    db.exec("TRUNCATE seed_users");
    db.exec("INSERT INTO seed_users SELECT id FROM auth.users WHERE id = ANY($1::uuid[])",
            {"{" + alsoFor.join(',').toUtf8() + "}"});
    db.exec("WITH made AS (INSERT INTO auth.users (id, email) SELECT gen_random_uuid(), 'seed-' || "
            "gen_random_uuid() || '@example.test' FROM generate_series(1, $1::int) RETURNING id) "
            "INSERT INTO seed_users SELECT id FROM made",
            {QByteArray::number(users)});
    db.exec(
        "INSERT INTO public.tasks (user_id, title, task_date, is_done, created_at) "
        "SELECT u.id, 'Task ' || g, date '2031-01-01' + g % 365, g % 3 = 0, now() - g * interval '1 minute' "
        "FROM seed_users u CROSS JOIN generate_series(1, $1::int) g",
        {QByteArray::number(perUser)});
    db.exec("SET session_replication_role = DEFAULT");
    db.exec("ANALYZE public.tasks");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption stackOpt("stack", "Data folder of a running stack (default: start one).", "dir");
    // Eight clients leave the data API's two cores idle now and then (each waits for its answer before it
    // asks again); sixteen keep both sides near their best (pgbench too: 32 is slower for both).
    const QCommandLineOption clientsOpt("clients", "Concurrent clients, each count in turn.", "list", "8,16");
    const QCommandLineOption secondsOpt("seconds", "Seconds per measurement.", "s", "5");
    const QCommandLineOption roundsOpt("rounds", "Turns of data API and pgbench per select.", "n", "3");
    const QCommandLineOption cpusOpt("server-cpus", "CPUs for the stack it starts.", "list", "0,1");
    parser.addOptions({stackOpt, clientsOpt, secondsOpt, roundsOpt, cpusOpt});
    parser.process(app);
    std::vector<Load> loads;
    for (const QString &count : parser.value(clientsOpt).split(',', Qt::SkipEmptyParts))
        loads.push_back({std::max(1, count.toInt()), std::max(0.5, parser.value(secondsOpt).toDouble()),
                         std::max(1, parser.value(roundsOpt).toInt())});
    if (loads.empty())
        return 2;

    BenchStack stack(parser.value(stackOpt), parser.value(cpusOpt));
    if (!stack.ok())
        return 1;
    const Endpoint ep{stack.serverUrl().host(), quint16(stack.serverUrl().port()), stack.anonKey()};

    // One signed-in user with a screenful of tasks.
    Connection setup(ep);
    const QByteArray token = signUp(setup, ep.anonKey);
    if (token.isEmpty())
        return 1;
    QByteArray seed = "[";
    for (int i = 0; i < 20; ++i)
        seed += (i ? "," : "") + QByteArray(R"({"title":"Task )") + QByteArray::number(i) +
                R"(","task_date":"2031-01-01","is_done":false})";
    seed += "]";
    setup.exchange("POST", "/rest/v1/tasks", token, seed);
    veloria::server::Database::setDefaultConnInfo("host=" + QFile::encodeName(stack.dataDir() + "/run") +
                                                  " dbname=veloria user=postgres");

    std::printf("data API on %s, server and PostgreSQL on CPUs %s, clients %s, %.0f s each\n",
                qPrintable(stack.serverUrl().toString()),
                stack.isOwn() ? qPrintable(parser.value(cpusOpt)) : "(not pinned)",
                qPrintable(parser.value(clientsOpt)), loads.front().seconds);
    const QByteArray selectPath =
        "tasks?select=id,title,task_date,is_done,priority&order=created_at.desc&limit=20";
    const auto compareEach = [&](const QByteArray &name, const QByteArray &reader) {
        for (const Load &load : loads)
            compare(name, ep, stack.dataDir(), selectPath, reader, load);
    };
    // A measurement of its own at each client count, with the stack's CPU time per request.
    const auto measureEach = [&](const QByteArray &name, const auto &step) {
        for (const Load &load : loads)
            measured(stack.dataDir(), name, load.clients,
                     [&] { return run(ep, load.clients, load.seconds, step); });
    };
    compareEach("select 20 rows (signed in)", token);
    // The HTTP front alone (no database): the least any data API request costs the server.
    measureEach("HTTP alone (auth health)",
                [&](Connection &c, int, qint64) { return c.exchange("GET", "/auth/v1/health", ep.anonKey); });
    const QByteArray body = R"({"title":"Benchmark task","task_date":"2031-02-02","is_done":false})";
    measureEach("insert one row", [&](Connection &c, int, qint64) {
        return c.exchange("POST", "/rest/v1/tasks", token, body, nullptr, "Prefer: return=minimal\r\n");
    });

    // A realistic table: 1,000 users with 200 tasks each, the reader one of them.
    const QByteArray reader = signUp(setup, ep.anonKey);
    if (reader.isEmpty())
        return 1;
    seedTasks(999, 200, {tokenClaims(reader).value("sub").toString()});
    compareEach("select 20 of 200k rows (1,000 users)", reader);

    // Skewed: 4 users own 44,000 rows; the reader is one of them.
    const QByteArray heavy = signUp(setup, ep.anonKey);
    if (heavy.isEmpty())
        return 1;
    seedTasks(3, 11'000, {tokenClaims(heavy).value("sub").toString()});
    compareEach("select 20 of a user's 11k rows", heavy);
    compareEach("select 20, light user, skewed", reader);
    return 0;
}
