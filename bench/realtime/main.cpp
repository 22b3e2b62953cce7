// realtime_bench [events] : what realtime costs and how fast it is, against a throwaway stack pinned to two
// cores (or the stack in $VELORIA_STACK_DIR):
//  - data-API selects per second with no subscribers, then with 200 subscribers (each a different user, so
//    every change is checked for 200 identities) receiving a stream of new posts;
//  - latency from the acknowledged COMMIT of a post to its event on every subscriber's socket, with one
//    subscriber and with 200;
//  - latency of the cheapest route (/auth/v1/health) while sockets flood the endpoint with joins.
// Each figure is printed against its goal.

#include "bench_stack.h"
#include "http_load.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSocketNotifier>
#include <QTimer>
#include <QUuid>
#include <QWebSocket>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// 200 subscribers, each a distinct signed-up user.
constexpr int subscriberCount = 200;
constexpr int loadClients = 8;
constexpr double loadSeconds = 5;
// 20 writes per second gives the write stream a pace of 1,000,000 / 20 = 50,000 µs.
constexpr int writesPerSecond = 20;
// In all, the storm requests 20 × 100 joins, each with 100 bindings.
constexpr int stormSockets = 20, stormJoins = 100, stormBindings = 100;
// Goals: selects under subscribers keep at least 50 % of the quiet rate, and the p99
// commit-to-event latency and the health p99 stay within 50 ms each.
constexpr double goalThroughputShare = 0.5, goalLatencyMs = 50, goalHealthMs = 50;

struct Stack
{
    QString dir, url;
    QByteArray anonKey;
};

// Thrown out to main, so that a throwaway stack is still stopped.
[[noreturn]] void fail(const QString &why)
{
    // The exception is caught in main, and unwinding from there runs the BenchStack destructor.
    throw std::runtime_error(why.toStdString());
}

struct User
{
    QString id;
    QByteArray token;
};

// Signs up `count` users side by side.
std::vector<User> signUp(QNetworkAccessManager &nam, const Stack &stack, int count)
{
    // Users are stored in the order their replies finish, not the order of the requests.
    std::vector<User> users;
    // Counts down once per finished reply; the loop quits when the last one is in.
    int pending = count;
    QEventLoop loop;
    for (int i = 0; i < count; ++i) {
        QNetworkRequest req(QUrl(stack.url + "/auth/v1/signup"));
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        req.setRawHeader("apikey", stack.anonKey);
        const QJsonObject body{
            {"email", "bench-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com"},
            {"password", "correct horse 1"}};
        QNetworkReply *reply = nam.post(req, QJsonDocument(body).toJson());
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
            reply->deleteLater();
            const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
            users.push_back({o.value("user").toObject().value("id").toString(),
                             o.value("access_token").toString().toUtf8()});
            if (--pending == 0)
                loop.quit();
        });
    }
    loop.exec();
    // A single reply without a user id or access token fails the whole run.
    for (const User &u : users)
        if (u.id.isEmpty() || u.token.isEmpty())
            fail("sign-up failed");
    return users;
}

void exec(PGconn *conn, const char *sql, std::initializer_list<QByteArray> params = {})
{
    std::vector<const char *> values;
    for (const QByteArray &p : params)
        values.push_back(p.constData());
    // Every parameter is sent as text through the QByteArray's null-terminated data. The result is
    // cleared before the status is checked.
    PGresult *r = PQexecParams(conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const auto status = PQresultStatus(r);
    PQclear(r);
    // Both statuses count as success, so statements that return rows, such as the set_config
    // SELECT, pass too.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(QString::fromUtf8(PQerrorMessage(conn)));
}

PGconn *connectTo(const Stack &stack)
{
    // A host that is a path makes libpq connect through the Unix-domain socket in the stack's run
    // folder.
    PGconn *db = PQconnectdb(
        ("host=" + QDir(stack.dir).filePath("run").toUtf8() + " dbname=veloria user=postgres").constData());
    if (PQstatus(db) != CONNECTION_OK) {
        const QString why = QString::fromUtf8(PQerrorMessage(db));
        PQfinish(db);
        fail(why);
    }
    return db;
}

// A post inserted as its author would through the data API: as `authenticated`, under row-level security.
void beginAs(PGconn *db, const User &author)
{
    // Claims for the author: `sub` is the user id and `role` is authenticated.
    const QByteArray claims = QJsonDocument(QJsonObject{{"sub", author.id}, {"role", "authenticated"}})
                                  .toJson(QJsonDocument::Compact);
    // SET LOCAL and set_config with true last only for this transaction, so the caller must end it
    // with COMMIT.
    exec(db, "BEGIN");
    exec(db, "SET LOCAL ROLE authenticated");
    exec(db, "SELECT set_config('request.jwt.claims', $1, true)", {claims});
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    // Index p × n with no rounding: for 200 values, p = 0.99 gives index 198 and p = 0.5 gives
    // 100. The min clamps p = 1.
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

QString websocketUrl(const Stack &stack)
{
    QString url = stack.url;
    // Swaps the http scheme for ws and passes the protocol version and anon key as query
    // parameters.
    url.replace("http://", "ws://");
    return url + "/realtime/v1/websocket?vsn=2.0.0&apikey=" + QString::fromUtf8(stack.anonKey);
}

// Sockets subscribed to new posts on the feed channel, one per user, noting when each event arrives.
struct Subscribers
{
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    // Keyed by post content, so each post's arrival times can be taken out by content once it is
    // measured.
    QHash<QString, QList<qint64>> arrivals; // post content → arrival times (ns)
    // Counts every postgres_changes message on all sockets, across every phase.
    qint64 events = 0;
    // The shared timebase: measureLatency also stamps the COMMIT acknowledgement on this clock.
    QElapsedTimer clock;
    // The loop the caller is blocked in. Each message quits it so the caller checks its condition
    // again.
    QEventLoop *waiting = nullptr;

    Subscribers(const Stack &stack, const std::vector<User> &users)
    {
        clock.start();
        int joined = 0;
        QEventLoop loop;
        waiting = &loop;
        for (const User &u : users) {
            auto ws = std::make_unique<QWebSocket>();
            QWebSocket *w = ws.get();
            QObject::connect(w, &QWebSocket::textMessageReceived, [this, &joined](const QString &text) {
                const qint64 at = clock.nsecsElapsed();
                const QJsonArray m = QJsonDocument::fromJson(text.toUtf8()).array();
                // The message is a JSON array of join ref, ref, topic, event and payload. Each
                // reply on the feed topic counts as one join.
                if (m[3] == "phx_reply" && m[2] == "realtime:community-feed") {
                    ++joined;
                } else if (m[3] == "postgres_changes") {
                    ++events;
                    arrivals[m[4]["data"]["record"]["content"].toString()].append(at);
                }
                if (waiting)
                    waiting->quit();
            });
            QObject::connect(w, &QWebSocket::connected, [w, u] {
                // The join carries this user's access token and subscribes to INSERTs on
                // public.posts, so each socket receives events as its own user.
                const QJsonArray join{
                    "1", "1", "realtime:community-feed", "phx_join",
                    QJsonObject{{"access_token", QString::fromUtf8(u.token)},
                                {"config", QJsonObject{{"postgres_changes",
                                                        QJsonArray{QJsonObject{{"event", "INSERT"},
                                                                               {"schema", "public"},
                                                                               {"table", "posts"}}}}}}}};
                w->sendTextMessage(QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));
            });
            w->open(QUrl(websocketUrl(stack)));
            sockets.push_back(std::move(ws));
        }
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(20000);
        // The loop is re-entered after every quit until all sockets have joined or the 20-second
        // guard runs out.
        while (joined < int(users.size()) && guard.isActive())
            loop.exec();
        waiting = nullptr;
        if (joined < int(users.size()))
            fail(QStringLiteral("%1 of %2 subscribers joined").arg(joined).arg(users.size()));
    }
    ~Subscribers()
    {
        for (auto &ws : sockets)
            ws->close();
    }
};

void printLatency(int subscribers, int events, const std::vector<double> &first,
                  const std::vector<double> &last)
{
    // `first` is when the fastest subscriber received the event, and `last` is when every
    // subscriber had it.
    std::printf("realtime commit->event, %3d subscriber(s), %d events: first p50 %.2f ms p99 %.2f ms | "
                "all subscribers p50 %.2f ms p99 %.2f ms max %.2f ms\n",
                subscribers, events, percentile(first, 0.5), percentile(first, 0.99), percentile(last, 0.5),
                percentile(last, 0.99), *std::max_element(last.begin(), last.end()));
}

// Latency from each acknowledged COMMIT to the event on the first and on the last subscriber; returns
// the p99 of the last.
double measureLatency(Subscribers &subs, PGconn *db, const User &author, int events)
{
    const int subscribers = int(subs.sockets.size());
    std::vector<double> first, last;
    QEventLoop loop;
    subs.waiting = &loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (int i = 0; i < events; ++i) {
        // Content is unique per subscriber count and event index, so arrivals from different posts
        // or phases never share a key.
        const QString content = QStringLiteral("latency-%1-%2").arg(subscribers).arg(i);
        beginAs(db, author);
        exec(db, "INSERT INTO public.posts (user_id, content) VALUES ($1, $2)",
             {author.id.toUtf8(), content.toUtf8()});
        // COMMIT goes out asynchronously so that its acknowledgement and the events are timed by the same
        // event loop; latency counts from the moment the commit is acknowledged to the writer.
        if (!PQsendQuery(db, "COMMIT"))
            fail(QString::fromUtf8(PQerrorMessage(db)));
        // Each post's COMMIT is sent asynchronously and watched through libpq's socket. When
        // readable, input is consumed; while libpq is still busy, waiting continues.
        qint64 acked = -1;
        QSocketNotifier writer(PQsocket(db), QSocketNotifier::Read);
        QObject::connect(&writer, &QSocketNotifier::activated, [&] {
            PQconsumeInput(db);
            if (PQisBusy(db))
                return;
            // All results must be drained before the connection accepts the next command.
            while (PGresult *r = PQgetResult(db))
                PQclear(r);
            acked = subs.clock.nsecsElapsed();
            writer.setEnabled(false);
            loop.quit();
        });
        // The guard restarts for every post, giving each one 5 seconds for its acknowledgement and
        // all arrivals.
        guard.start(5000);
        // Quits come from the notifier and from subscriber messages, so the condition is checked
        // again after each of them.
        while ((acked < 0 || subs.arrivals.value(content).size() < subscribers) && guard.isActive())
            loop.exec();
        if (acked < 0)
            fail("COMMIT was not acknowledged");
        // take removes the entry, so the hash does not grow across events.
        const QList<qint64> at = subs.arrivals.take(content);
        if (at.size() < subscribers)
            fail(QStringLiteral("event %1 reached %2 of %3 subscribers")
                     .arg(i)
                     .arg(at.size())
                     .arg(subscribers));
        // An event can overtake the acknowledgement by a few microseconds: that counts as no delay.
        first.push_back(std::max(0.0, double(*std::min_element(at.begin(), at.end()) - acked) / 1e6));
        last.push_back(std::max(0.0, double(*std::max_element(at.begin(), at.end()) - acked) / 1e6));
    }
    // Cleared so subscriber messages no longer quit a loop that goes out of scope.
    subs.waiting = nullptr;
    printLatency(subscribers, events, first, last);
    return percentile(last, 0.99);
}

// Signed-in selects of the feed's first page, back to back from several client threads.
LoadFigures selects(const HttpTarget &target, const User &reader)
{
    // Passes 8 clients and 5 seconds to runLoad, each request a signed-in GET of the newest 10
    // posts.
    return runLoad(target, loadClients, loadSeconds, [&](KeepAliveClient &client) {
        return client.get("/rest/v1/posts?select=id,content,created_at&order=created_at.desc&limit=10",
                          reader.token);
    });
}

// New posts at a steady pace on their own connection until stopped.
class WriteStream
{
public:
    // Uses a connection of its own, apart from main's, which the thread uses alone.
    WriteStream(const Stack &stack, const User &author) : db(connectTo(stack))
    {
        thread = std::thread([this, author] {
            // next advances by a fixed step, so the pace does not drift with insert time. A slow
            // insert leaves next in the past and the loop catches up.
            const auto pace = std::chrono::microseconds(1'000'000 / writesPerSecond);
            auto next = std::chrono::steady_clock::now();
            while (!stop) {
                beginAs(db, author);
                exec(db, "INSERT INTO public.posts (user_id, content) VALUES ($1, 'stream')",
                     {author.id.toUtf8()});
                exec(db, "COMMIT");
                ++writes;
                next += pace;
                std::this_thread::sleep_until(next);
            }
        });
    }
    ~WriteStream()
    {
        // Stops and joins the thread before closing its connection, so the thread is never using a
        // closed connection.
        stop = true;
        thread.join();
        PQfinish(db);
    }
    // Atomic because the main thread reads it while the writer thread increments it.
    std::atomic<qint64> writes{0};

private:
    PGconn *db;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// Sockets that each send many joins with many bindings at once, while one client times the health route.
LoadFigures healthDuringJoinStorm(const Stack &stack, const HttpTarget &target, qint64 *replies)
{
    // 100 bindings on comments, each with its own filter, post_id=eq.0 through eq.99.
    QJsonArray bindings;
    for (int i = 0; i < stormBindings; ++i)
        bindings.append(QJsonObject{{"event", "*"},
                                    {"schema", "public"},
                                    {"table", "comments"},
                                    {"filter", QStringLiteral("post_id=eq.%1").arg(i)}});
    const QJsonObject payload{{"config", QJsonObject{{"postgres_changes", bindings}}}};
    std::vector<std::unique_ptr<QWebSocket>> storm;
    *replies = 0;
    for (int s = 0; s < stormSockets; ++s) {
        auto ws = std::make_unique<QWebSocket>();
        QWebSocket *w = ws.get();
        // Counts every text message the storm sockets receive.
        QObject::connect(w, &QWebSocket::textMessageReceived, [replies] { ++*replies; });
        QObject::connect(w, &QWebSocket::connected, [w, payload] {
            // On connecting, each socket sends 100 joins back to back, to topics storm-0 through
            // storm-99.
            for (int j = 0; j < stormJoins; ++j) {
                const QJsonArray join{QString::number(j), QString::number(j),
                                      QStringLiteral("realtime:storm-%1").arg(j), "phx_join", payload};
                w->sendTextMessage(QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));
            }
        });
        w->open(QUrl(websocketUrl(stack)));
        storm.push_back(std::move(ws));
    }
    // Timed with one client for 3 seconds while the storm sockets are open; they are closed
    // afterwards.
    const LoadFigures health =
        runLoad(target, 1, 3, [](KeepAliveClient &client) { return client.get("/auth/v1/health"); });
    for (auto &ws : storm)
        ws->close();
    return health;
}

const char *verdict(bool met)
{
    return met ? "goal met" : "GOAL MISSED";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // At least 10 events. A non-numeric argument gives 0 through atoi and becomes 10; the default
    // is 200.
    const int events = argc > 1 ? std::max(10, atoi(argv[1])) : 200;
    // The server and PostgreSQL share two cores; the clients get the rest.
    BenchStack bench(qEnvironmentVariable("VELORIA_STACK_DIR"), "0,1");
    if (!bench.ok())
        return 1;
    const Stack stack{bench.dataDir(), bench.serverUrl().toString(), bench.anonKey()};
    const HttpTarget target{bench.serverUrl().host(), quint16(bench.serverUrl().port()), stack.anonKey};
    // Null until the connection succeeds, so the catch block can always pass it to PQfinish.
    PGconn *db = nullptr;
    try {
        db = connectTo(stack);
        QNetworkAccessManager nam;
        const std::vector<User> users = signUp(nam, stack, subscriberCount);
        // Profiles are inserted over the direct connection, outside any beginAs transaction.
        for (const User &u : users)
            exec(db, "INSERT INTO public.profiles (id, username) VALUES ($1, 'bench')", {u.id.toUtf8()});
        const User &author = users.front();
        // 50 seed posts, so the select's page of 10 is full before any stream posts arrive.
        for (int i = 0; i < 50; ++i)
            exec(db, "INSERT INTO public.posts (user_id, content) VALUES ($1, 'seed')", {author.id.toUtf8()});

        // Baseline measured before any socket is open.
        const LoadFigures quiet = selects(target, author);
        std::printf(
            "data API selects, no subscribers: %.0f/s (p50 %.2f ms, p99 %.2f ms, %lld failed), %d clients\n",
            quiet.perSecond(), quiet.percentileMs(0.5), quiet.percentileMs(0.99), quiet.failures,
            loadClients);
        std::fflush(stdout);

        {
            // Scoped so the single socket is closed before the 200 subscribe.
            Subscribers one(stack, {users[1]});
            measureLatency(one, db, author, events);
        }
        Subscribers all(stack, users);
        double busyShare = 0;
        {
            // Lets the events delivered during the stream be reported as a difference.
            const qint64 eventsBefore = all.events;
            LoadFigures busy;
            qint64 writes = 0;
            {
                WriteStream stream(stack, author);
                busy = selects(target, author);
                // Read before the stream's destructor stops the writer.
                writes = stream.writes;
            }
            // Let the last events of the stream arrive before they are counted.
            QElapsedTimer settle;
            settle.start();
            // Processes events for 500 ms so late stream events are counted.
            while (settle.elapsed() < 500)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Every stream post shares the content 'stream', so its arrivals pile up under one
            // key; clearing them leaves the hash empty for the latency phase.
            all.arrivals.clear();
            // Example: 4,000/s quiet and 2,600/s busy give 0.65, printed as 65 %, which meets the
            // goal. A zero baseline gives 0, a miss.
            busyShare = quiet.perSecond() > 0 ? busy.perSecond() / quiet.perSecond() : 0;
            std::printf(
                "data API selects, %d subscribers receiving %d posts/s (%lld posts, %lld events "
                "delivered): %.0f/s (p50 %.2f ms, p99 %.2f ms, %lld failed) = %.0f %% of no subscribers "
                "(goal >= %.0f %%: %s)\n",
                subscriberCount, writesPerSecond, writes, all.events - eventsBefore, busy.perSecond(),
                busy.percentileMs(0.5), busy.percentileMs(0.99), busy.failures, busyShare * 100,
                goalThroughputShare * 100, verdict(busyShare >= goalThroughputShare));
            std::fflush(stdout);
        }
        // Runs with the 200 subscribers still joined from the throughput phase.
        const double p99 = measureLatency(all, db, author, events);
        std::printf("realtime p99 with %d subscribers: %.2f ms (goal <= %.0f ms: %s)\n", subscriberCount, p99,
                    goalLatencyMs, verdict(p99 <= goalLatencyMs));
        std::fflush(stdout);

        qint64 replies = 0;
        const LoadFigures health = healthDuringJoinStorm(stack, target, &replies);
        std::printf(
            "/auth/v1/health during a join storm (%d sockets x %d joins x %d bindings, %lld replies): "
            "%lld answers, p50 %.2f ms, p99 %.2f ms, max %.2f ms (goal p99 <= %.0f ms: %s)\n",
            stormSockets, stormJoins, stormBindings, replies, health.requests, health.percentileMs(0.5),
            health.percentileMs(0.99), health.percentileMs(1.0), goalHealthMs,
            verdict(health.requests > 0 && health.percentileMs(0.99) <= goalHealthMs));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "realtime_bench: %s\n", e.what());
        // Closes the database connection before returning; the throwaway stack is stopped as
        // `bench` goes out of scope.
        PQfinish(db);
        return 1;
    }
    PQfinish(db);
    return 0;
}
