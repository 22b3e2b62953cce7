// The HTTP front of veloria-server: framing, limits, CORS and the files a start leaves behind.

#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTest>
#include <QUuid>

#include <atomic>
#include <memory>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

using namespace veloria::test;

namespace {

// Each test user's own task, so that a read of tasks shows whose rows it holds.
void addOwnTask(const TestUser &user)
{
    const QJsonObject task{
        {"title", "Own task of " + user.id}, {"task_date", "2031-05-05"}, {"is_done", false}};
    QCOMPARE(request("POST", "/rest/v1/tasks", jsonHeaders(user.accessToken),
                     QJsonDocument(task).toJson(QJsonDocument::Compact))
                 .status,
             201);
}

// Whose rows a read of tasks holds; empty when they are not all one user's or lack their own task.
QString ownerOfTasks(const QJsonArray &rows)
{
    QString who;
    bool ownTask = false;
    for (const QJsonValue &row : rows) {
        const QString id = row["user_id"].toString();
        if (!who.isEmpty() && id != who)
            return QString();
        who = id;
        ownTask = ownTask || row["title"].toString() == "Own task of " + id;
    }
    return ownTask ? who : QString();
}

// A request as raw bytes for Burst, closing its connection once answered.
QByteArray rawRequest(const QByteArray &method, const QString &path, const QByteArray &token,
                      const QByteArray &jsonBody = {})
{
    QByteArray bytes = method + ' ' + path.toUtf8() +
                       " HTTP/1.1\r\nHost: x\r\napikey: " + readStack().anonKey +
                       "\r\nAuthorization: Bearer " + token + "\r\nConnection: close\r\n";
    if (!jsonBody.isEmpty())
        bytes += "Content-Type: application/json\r\nPrefer: return=representation\r\nContent-Length: " +
                 QByteArray::number(jsonBody.size()) + "\r\n";
    return bytes + "\r\n" + jsonBody;
}

// Requests sent together, each on its own connection: the connections are opened first, so the requests
// reach the server within a moment of each other.
class Burst
{
public:
    Burst(const QString &baseUrl, const QList<QByteArray> &requests) : received(requests.size())
    {
        const QUrl url(baseUrl);
        for (qsizetype i = 0; i < requests.size(); ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(url.host(), quint16(url.port()));
            sockets.back()->waitForConnected(5000);
        }
        for (qsizetype i = 0; i < requests.size(); ++i)
            sockets[i]->write(requests[i]);
        for (const auto &socket : sockets)
            socket->flush();
    }

    // Whether anything of the i-th answer came yet.
    bool answered(qsizetype i)
    {
        take();
        return !received[i].isEmpty();
    }

    // The answers, once the server closed every connection or the time ran out (status 0: none came).
    QList<HttpResult> results(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        const auto open = [this] {
            return std::any_of(sockets.begin(), sockets.end(),
                               [](const auto &s) { return s->state() != QAbstractSocket::UnconnectedState; });
        };
        while (open() && !deadline.hasExpired())
            QTest::qWait(10);
        take();
        QList<HttpResult> results;
        for (const QByteArray &answer : std::as_const(received)) {
            HttpResult r;
            if (answer.startsWith("HTTP/1.1 "))
                r.status = answer.mid(9, 3).toInt();
            r.body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
            const QJsonDocument doc = QJsonDocument::fromJson(r.body);
            r.json = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
            results.append(r);
        }
        return results;
    }

private:
    void take()
    {
        QCoreApplication::processEvents();
        for (size_t i = 0; i < sockets.size(); ++i)
            received[qsizetype(i)] += sockets[i]->readAll();
    }

    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    QList<QByteArray> received;
};

// Holds a PostgreSQL advisory lock in a session of its own until released.
class LockHolder
{
public:
    explicit LockHolder(qint64 key)
    {
        session.start("psql", {"-X", "-q", "-tA", "-h", readStack().dataDir + "/run", "-U", "postgres", "-d",
                               "veloria"});
        session.write("select 'held' from pg_advisory_lock(" + QByteArray::number(key) + ");\n");
        QDeadlineTimer deadline(10000);
        QByteArray said;
        while (!held && !deadline.hasExpired()) {
            session.waitForReadyRead(100);
            said += session.readAll();
            held = said.contains("held");
        }
    }
    ~LockHolder() { release(); }
    void release()
    {
        session.closeWriteChannel(); // the session ends, and its lock with it
        session.waitForFinished(10000);
    }
    bool held = false;

private:
    QProcess session;
};

int firstUsableCpu()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                return cpu;
    return 0;
}

} // namespace

class HttpCoreTest : public QObject
{
    Q_OBJECT
private slots:
    void stackFilesAreInPlace()
    {
        const StackInfo s = readStack();
        QVERIFY(s.url.startsWith("http://127.0.0.1:"));
        QCOMPARE(s.bibleUrl, s.url + "/bible");
        QCOMPARE(s.anonKey.count('.'), 2);
        for (const char *secret : {"jwt_secret", "service_role_key"}) {
            const QFileInfo info(QDir(s.dataDir).filePath(secret));
            QVERIFY2(info.exists(), secret);
            QCOMPARE(info.permissions() &
                         (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                     QFile::Permissions());
        }
        QFile log(QDir(s.dataDir).filePath("server.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QFile secret(QDir(s.dataDir).filePath("jwt_secret"));
        QVERIFY(secret.open(QIODevice::ReadOnly));
        QVERIFY(!log.readAll().contains(secret.readAll().trimmed()));
    }

    void unknownRouteIsJson404()
    {
        const HttpResult r = request("GET", "/no/such/place", apiHeaders());
        QCOMPARE(r.status, 404);
        QVERIFY(r.object().contains("message"));
        QCOMPARE(r.header("access-control-allow-origin"), QByteArray("*"));
    }

    void preflightIsAnswered()
    {
        const HttpResult r =
            request("OPTIONS", "/rest/v1/posts",
                    {{"Origin", "http://localhost:3000"},
                     {"Access-Control-Request-Method", "POST"},
                     {"Access-Control-Request-Headers", "apikey, authorization, content-type"}});
        QVERIFY(r.status == 200 || r.status == 204);
        QCOMPARE(r.header("access-control-allow-origin"), QByteArray("*"));
        QVERIFY(r.header("access-control-allow-headers").contains("apikey"));
        QVERIFY(r.header("access-control-allow-methods").contains("PATCH"));
    }

    void badFramingGetsJsonErrors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::newRow("garbage request line") << QByteArray("HELLO\r\n\r\n") << 400;
        QTest::newRow("relative target") << QByteArray("GET nowhere HTTP/1.1\r\nHost: x\r\n\r\n") << 400;
        QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nBroken header\r\n\r\n") << 400;
        QTest::newRow("negative length")
            << QByteArray("POST /auth/v1/signup HTTP/1.1\r\nContent-Length: -5\r\n\r\n") << 400;
        QTest::newRow("oversized body announced")
            << QByteArray("POST /auth/v1/signup HTTP/1.1\r\nContent-Length: 900000000\r\n\r\n") << 413;
        QTest::newRow("chunked body") << QByteArray("POST /auth/v1/signup HTTP/1.1\r\nTransfer-Encoding: "
                                                    "chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")
                                      << 411;
        QTest::newRow("endless headers")
            << QByteArray("GET / HTTP/1.1\r\nX: " + QByteArray(70000, 'a')) << 431;
    }
    void badFramingGetsJsonErrors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        const QByteArray answer = rawExchange(bytes);
        QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status)), answer.left(200).constData());
        const QByteArray body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
        QVERIFY2(QJsonDocument::fromJson(body).isObject(), body.constData());
        // The server is still there afterwards.
        QCOMPARE(request("GET", "/no/such/place").status, 404);
    }

    // Routes that need the API key (the data API here) check the key and then the bearer token.
    void keyAndTokenChecks_data()
    {
        QTest::addColumn<QByteArray>("apikey");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<int>("status");
        const StackInfo s = readStack();
        const QByteArray secret = stackSecret();
        const QJsonObject hs256{{"alg", "HS256"}, {"typ", "JWT"}};
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QJsonObject user{{"sub", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                               {"role", "authenticated"},
                               {"aud", "authenticated"},
                               {"exp", now + 600}};
        auto with = [&](const char *key, const QJsonValue &value) {
            QJsonObject c = user;
            c.insert(key, value);
            return c;
        };
        auto bearer = [](const QByteArray &token) { return "Bearer " + token; };
        QTest::newRow("anon key alone") << s.anonKey << QByteArray() << 200;
        QTest::newRow("valid user token") << s.anonKey << bearer(makeToken(hs256, user, secret)) << 200;
        QTest::newRow("audience in a list")
            << s.anonKey << bearer(makeToken(hs256, with("aud", QJsonArray{"x", "authenticated"}), secret))
            << 200;
        QTest::newRow("no key") << QByteArray() << QByteArray() << 401;
        QTest::newRow("forged key") << makeToken(hs256, tokenClaims(s.anonKey), "guess") << QByteArray()
                                    << 401;
        QTest::newRow("user token as key") << makeToken(hs256, user, secret) << QByteArray() << 401;
        QTest::newRow("alg none") << s.anonKey
                                  << bearer(base64Url(R"({"alg":"none","typ":"JWT"})") + '.' +
                                            base64Url(QJsonDocument(user).toJson()) + '.')
                                  << 401;
        QTest::newRow("HS512") << s.anonKey << bearer(makeToken({{"alg", "HS512"}}, user, secret)) << 401;
        QTest::newRow("wrong secret") << s.anonKey << bearer(makeToken(hs256, user, "guess")) << 401;
        QTest::newRow("expired") << s.anonKey << bearer(makeToken(hs256, with("exp", now - 1), secret))
                                 << 401;
        QTest::newRow("expiry as text")
            << s.anonKey << bearer(makeToken(hs256, with("exp", "9999999999"), secret)) << 401;
        QTest::newRow("wrong audience")
            << s.anonKey << bearer(makeToken(hs256, with("aud", "other"), secret)) << 401;
        QTest::newRow("superuser role")
            << s.anonKey << bearer(makeToken(hs256, with("role", "postgres"), secret)) << 401;
        QTest::newRow("not bearer") << s.anonKey << QByteArray("Basic dXNlcjpwYXNz") << 401;
        QTest::newRow("two dots only") << s.anonKey << QByteArray("Bearer ..") << 401;
    }
    void keyAndTokenChecks()
    {
        QFETCH(QByteArray, apikey);
        QFETCH(QByteArray, authorization);
        QFETCH(int, status);
        Headers headers;
        if (!apikey.isEmpty())
            headers.emplace_back("apikey", apikey);
        if (!authorization.isEmpty())
            headers.emplace_back("Authorization", authorization);
        const HttpResult r = request("GET", "/rest/v1/profiles?select=id&limit=1", headers);
        QCOMPARE(r.status, status);
        if (status == 401)
            QVERIFY2(!r.object().value("message").toString().isEmpty(), r.body.constData());
    }

    // The server remembers tokens it verified; one that expires meanwhile is refused all the same, by
    // every thread that may have seen it.
    void aRememberedTokenIsRefusedOnceExpired()
    {
        const qint64 exp = QDateTime::currentSecsSinceEpoch() + 2;
        const QByteArray token = makeToken({{"alg", "HS256"}, {"typ", "JWT"}},
                                           {{"sub", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                            {"role", "authenticated"},
                                            {"aud", "authenticated"},
                                            {"exp", exp}},
                                           stackSecret());
        const QString path = "/rest/v1/profiles?select=id&limit=1";
        for (int i = 0; i < 20; ++i)
            QCOMPARE(request("GET", path, apiHeaders(token)).status, 200);
        while (QDateTime::currentSecsSinceEpoch() <= exp)
            QTest::qWait(100);
        for (int i = 0; i < 20; ++i) {
            const HttpResult r = request("GET", path, apiHeaders(token));
            QCOMPARE(r.status, 401);
            QCOMPARE(r.object().value("message").toString(), QString("JWT expired"));
        }
    }

    void keepAliveServesRequestsInOrder()
    {
        const QByteArray one = "GET /first HTTP/1.1\r\nHost: x\r\n\r\n";
        const QByteArray two = "GET /second HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
        const QByteArray answer = rawExchange(one + two);
        const qsizetype first = answer.indexOf("/first");
        const qsizetype second = answer.indexOf("/second");
        QVERIFY2(first > 0 && second > first, answer.constData());
        QCOMPARE(answer.count("HTTP/1.1 404"), 2);
    }

    // Data API requests of many clients share a few pipelined database connections, each request its own
    // transaction: every answer carries its own caller's rows, a statement that fails fails alone, and
    // requests sent back to back on one connection are answered in order.
    void queriesOfManyCallersStayApart()
    {
        const TestUser a = signUpUser(randomEmail());
        const TestUser b = signUpUser(randomEmail());
        addOwnTask(a);
        addOwnTask(b);
        const QString read = "/rest/v1/tasks?select=title,user_id&title=neq.Written%20alongside";
        const QString failing = "/rest/v1/tasks?select=id&id=eq.not-a-uuid"; // 22P02 in PostgreSQL

        std::mutex lock;
        QStringList faults;
        std::vector<std::thread> clients;
        for (int c = 0; c < 12; ++c)
            clients.emplace_back([&, c] {
                for (int i = 0; i < 25; ++i) {
                    const TestUser &user = (c + i) % 2 ? a : b;
                    QString fault;
                    switch ((c + i) % 3) {
                    case 0: {
                        const HttpResult r = request("GET", read, apiHeaders(user.accessToken));
                        if (r.status != 200 || ownerOfTasks(r.array()) != user.id)
                            fault = "read as " + user.id + ": " + r.body;
                        break;
                    }
                    case 1: {
                        const HttpResult r = request("GET", failing, apiHeaders(user.accessToken));
                        if (r.status != 400 || r.object()["code"] != QLatin1String("22P02"))
                            fault = "failing read: " + QString::number(r.status) + " " + r.body;
                        break;
                    }
                    default: {
                        Headers headers = jsonHeaders(user.accessToken);
                        headers.append({QByteArray("Prefer"), QByteArray("return=representation")});
                        const HttpResult r = request(
                            "POST", "/rest/v1/tasks?select=user_id", headers,
                            R"({"title":"Written alongside","task_date":"2031-05-06","is_done":false})");
                        if (r.status != 201 || r.array().at(0)["user_id"].toString() != user.id)
                            fault = "insert as " + user.id + ": " + r.body;
                    }
                    }
                    if (!fault.isEmpty()) {
                        std::lock_guard guard(lock);
                        faults << fault;
                    }
                }
            });
        for (std::thread &client : clients)
            client.join();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 5).join('\n')));

        const StackInfo stack = readStack();
        const auto get = [&](const QString &path, const TestUser &user, bool last) {
            return "GET " + path.toUtf8() + " HTTP/1.1\r\nHost: x\r\napikey: " + stack.anonKey +
                   "\r\nAuthorization: Bearer " + user.accessToken + (last ? "\r\nConnection: close" : "") +
                   "\r\n\r\n";
        };
        const QByteArray answers =
            rawExchange(get(read, a, false) + get(failing, b, false) + get(read, b, true));
        const qsizetype first = answers.indexOf(a.id.toUtf8());
        const qsizetype second = answers.indexOf("22P02");
        const qsizetype third = answers.indexOf(b.id.toUtf8());
        QVERIFY2(first > 0 && second > first && third > second, answers.constData());
        QCOMPARE(answers.count("HTTP/1.1 200"), 2);
    }

    // Many clients at once keep the lanes' depths changing while each request picks the shallowest:
    // every read is answered and the server stays up.
    void aBurstOfReadsFromManyClientsIsAnswered()
    {
        const TestUser user = signUpUser(randomEmail());
        std::atomic<int> answered{0}, refused{0};
        QElapsedTimer clock;
        clock.start();
        std::vector<std::thread> clients;
        for (int c = 0; c < 16; ++c)
            clients.emplace_back([&] {
                while (clock.elapsed() < 2000) {
                    const HttpResult r =
                        request("GET", "/rest/v1/tasks?select=id&limit=1", apiHeaders(user.accessToken));
                    ++(r.status == 200 ? answered : refused);
                }
            });
        for (std::thread &client : clients)
            client.join();
        QCOMPARE(refused.load(), 0);
        QVERIFY(answered > 0);
        QCOMPARE(request("GET", "/rest/v1/tasks?select=id&limit=1", apiHeaders(user.accessToken)).status,
                 200);
    }

    // A pipelined database connection lost with transactions in flight. A second server pinned to one core
    // has one such connection for reads; a read at its head waits for a lock the test holds, reads of two
    // users queue behind it, and the test ends the connection's backend. The read PostgreSQL had begun
    // answering fails with 503; those queued behind run again on a new connection, each getting its own
    // caller's rows, and the server serves on. Writes sent meanwhile have connections of their own: they
    // are answered while the reads wait, each stored once. Queuing needs the requests within 50 ms of the
    // head: a loaded machine may miss that, so a round that queued none is tried again.
    void aLostLaneAnswersEveryWaitingRequest()
    {
        constexpr qint64 gateKey = 727001;
        psql(QStringLiteral("create or replace view public.lane_gate as select pg_backend_pid() as pid "
                            "from pg_advisory_xact_lock_shared(%1)")
                 .arg(gateKey));
        const auto dropGate = qScopeGuard([] { psql("drop view if exists public.lane_gate"); });
        const SecondServer server(VELORIA_SERVER_PATH, {"--source", VELORIA_SOURCE_DIR}, firstUsableCpu());
        QVERIFY(!server.url.isEmpty());
        const TestUser a = signUpUser(randomEmail());
        const TestUser b = signUpUser(randomEmail());
        addOwnTask(a);
        addOwnTask(b);
        const QString gate = "/rest/v1/lane_gate?select=pid";
        const QString read = "/rest/v1/tasks?select=title,user_id";
        const auto insert = [](const QString &title) {
            return QJsonDocument(
                       QJsonObject{{"title", title}, {"task_date", "2031-05-07"}, {"is_done", false}})
                .toJson(QJsonDocument::Compact);
        };
        const auto storedCount = [](const QString &title) {
            return psql(QStringLiteral("select count(*) from tasks where title = '%1'").arg(title)).toInt();
        };
        const QString insertPath = "/rest/v1/tasks?select=user_id";
        Headers writeHeaders = jsonHeaders(a.accessToken);
        writeHeaders.emplace_back("Prefer", "return=representation");
        // Only statements known to be quick queue behind each other: the server learns these are (it keeps
        // a moving average per statement, and a first run may be slow).
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(requestAt(server.url, "GET", gate, apiHeaders()).status, 200);
            QCOMPARE(requestAt(server.url, "GET", read, apiHeaders(a.accessToken)).status, 200);
            QCOMPARE(requestAt(server.url, "POST", insertPath, writeHeaders, insert("Lane warm-up")).status,
                     201);
        }
        const QString waitingForGate =
            QStringLiteral("from pg_locks where locktype = 'advisory' and objid = %1 and not granted")
                .arg(gateKey);

        bool queued = false;
        for (int round = 0; round < 5 && !queued; ++round) {
            // [0] the gate, then reads and writes of both users by turns.
            QList<QByteArray> requests{rawRequest("GET", gate, readStack().anonKey)};
            QList<const TestUser *> callers{nullptr};
            QStringList titles{QString()};
            for (int i = 0; i < 6; ++i) {
                const TestUser &user = i % 2 ? a : b;
                const QString title =
                    i % 4 < 2 ? QString()
                              : QStringLiteral("After a lost lane %1-%2 %3").arg(round).arg(i).arg(user.id);
                requests << (title.isEmpty()
                                 ? rawRequest("GET", read, user.accessToken)
                                 : rawRequest("POST", insertPath, user.accessToken, insert(title)));
                callers << &user;
                titles << title;
            }
            LockHolder lock(gateKey);
            QVERIFY(lock.held);
            Burst burst(server.url, requests);
            QTRY_COMPARE_WITH_TIMEOUT(psql("select count(*) " + waitingForGate), QByteArray("1"), 10000);
            for (qsizetype i = 1; i < requests.size(); ++i)
                if (!titles[i].isEmpty())
                    // Well within the gate's 3 s statement timeout (anon), which would also free them.
                    QTRY_VERIFY2_WITH_TIMEOUT(burst.answered(i), "a write waited behind the reads", 2000);
            QTest::qWait(300); // reads not queued behind the gate are answered meanwhile
            int waiting = 0;
            for (qsizetype i = 1; i < requests.size(); ++i)
                waiting += burst.answered(i) ? 0 : 1;
            queued = waiting > 0;
            QCOMPARE(psql("select count(pg_terminate_backend(pid)) " + waitingForGate), QByteArray("1"));
            lock.release();
            const QList<HttpResult> results = burst.results(20000);

            // The gate read ran on the lane (503) or, when it did not fit there, on a request thread,
            // which sends it again (200 once the lock is gone).
            const HttpResult &head = results[0];
            QVERIFY2((head.status == 503 && head.object()["code"] == QLatin1String("08006")) ||
                         (!queued && head.status == 200),
                     head.body.constData());
            for (qsizetype i = 1; i < results.size(); ++i) {
                const HttpResult &r = results[i];
                const QString &title = titles[i];
                if (title.isEmpty())
                    QVERIFY2(r.status == 200 && ownerOfTasks(r.array()) == callers[i]->id,
                             r.body.constData());
                else
                    QVERIFY2(r.status == 201 && r.array().at(0)["user_id"] == callers[i]->id &&
                                 storedCount(title) == 1,
                             qPrintable(title + ": " + QString::number(r.status) + " " + r.body));
            }
        }
        QVERIFY2(queued, "no round had requests queued behind the gate");

        // The lane serves on: one by one, and many at once.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(requestAt(server.url, "GET", gate, apiHeaders()).status, 200);
        QList<QByteArray> after;
        for (int i = 0; i < 8; ++i)
            after << rawRequest("GET", read, a.accessToken);
        Burst again(server.url, after);
        for (const HttpResult &r : again.results(10000))
            QVERIFY2(r.status == 200 && ownerOfTasks(r.array()) == a.id, r.body.constData());
    }
};

QTEST_GUILESS_MAIN(HttpCoreTest)
#include "http_core_test.moc"
