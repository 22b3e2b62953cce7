// Data API throughput and latency on loopback: a signed-in select and an insert, from several clients
// with keep-alive connections. Starts its own throwaway stack with the server pinned to two cores (taskset)
// unless --stack names a running one.
//   rest_bench [--stack DIR] [--clients N] [--seconds S] [--server-cpus 0,1]

#include "bench_stack.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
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

    // Returns the status, or 0 when the exchange failed.
    int exchange(const QByteArray &method, const QByteArray &path, const QByteArray &token,
                 const QByteArray &body = {}, QByteArray *answer = nullptr, const QByteArray &extra = {})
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

private:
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

void print(const char *name, int clients, const Figures &f)
{
    const auto pct = [&](double p) {
        if (f.latenciesNs.empty())
            return 0.0;
        return f.latenciesNs[std::min(f.latenciesNs.size() - 1, size_t(p * f.latenciesNs.size()))] / 1e6;
    };
    std::printf("%-28s clients %2d  %8.0f req/s  p50 %6.2f ms  p99 %6.2f ms  (%lld ok, %lld failed)\n", name,
                clients, f.requests / f.seconds, pct(0.50), pct(0.99), (long long)f.requests,
                (long long)f.failures);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption stackOpt("stack", "Data folder of a running stack (default: start one).", "dir");
    const QCommandLineOption clientsOpt("clients", "Concurrent clients.", "n", "8");
    const QCommandLineOption secondsOpt("seconds", "Seconds per measurement.", "s", "5");
    const QCommandLineOption cpusOpt("server-cpus", "CPUs for the stack it starts.", "list", "0,1");
    parser.addOptions({stackOpt, clientsOpt, secondsOpt, cpusOpt});
    parser.process(app);
    const int clients = std::max(1, parser.value(clientsOpt).toInt());
    const double seconds = std::max(0.5, parser.value(secondsOpt).toDouble());

    BenchStack stack(parser.value(stackOpt), parser.value(cpusOpt));
    if (!stack.ok())
        return 1;
    const Endpoint ep{stack.serverUrl().host(), quint16(stack.serverUrl().port()), stack.anonKey()};

    // One signed-in user with a screenful of tasks.
    Connection setup(ep);
    QByteArray answer;
    const QJsonObject signup{
        {"email", "bench-" + QUuid::createUuid().toString(QUuid::Id128).left(12) + "@example.test"},
        {"password", "correct horse 1"}};
    if (setup.exchange("POST", "/auth/v1/signup", ep.anonKey,
                       QJsonDocument(signup).toJson(QJsonDocument::Compact), &answer) != 200) {
        std::fprintf(stderr, "rest_bench: sign-up failed: %s\n", answer.constData());
        return 1;
    }
    const QByteArray token = QJsonDocument::fromJson(answer).object()["access_token"].toString().toLatin1();
    QByteArray seed = "[";
    for (int i = 0; i < 20; ++i)
        seed += (i ? "," : "") + QByteArray(R"({"title":"Task )") + QByteArray::number(i) +
                R"(","task_date":"2031-01-01","is_done":false})";
    seed += "]";
    setup.exchange("POST", "/rest/v1/tasks", token, seed);

    std::printf("data API on %s, server CPUs %s, %d clients, %.0f s each\n",
                qPrintable(stack.serverUrl().toString()),
                stack.isOwn() ? qPrintable(parser.value(cpusOpt)) : "(not pinned)", clients, seconds);
    const QByteArray selectPath =
        "/rest/v1/tasks?select=id,title,task_date,is_done,priority&order=created_at.desc&limit=20";
    print("select 20 rows (signed in)", clients, run(ep, clients, seconds, [&](Connection &c, int, qint64) {
              return c.exchange("GET", selectPath, token);
          }));
    const QByteArray body = R"({"title":"Benchmark task","task_date":"2031-02-02","is_done":false})";
    print("insert one row", clients, run(ep, clients, seconds, [&](Connection &c, int, qint64) {
              return c.exchange("POST", "/rest/v1/tasks", token, body, nullptr, "Prefer: return=minimal\r\n");
          }));
    return 0;
}
