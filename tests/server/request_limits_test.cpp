// What keeps one client from hurting the others: bounded query cost, a worker pool that slow requests
// cannot use up, time limits on half-sent requests, body size and type limits on the data API, and access
// tokens of ended sessions refused everywhere they are accepted.

#include "test_support.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>
#include <QWebSocket>

#include <thread>
#include <vector>

using namespace veloria::test;

namespace {

// Runs each call on its own thread at once and returns their results in order.
template <typename T> std::vector<T> together(const std::vector<std::function<T()>> &calls)
{
    std::vector<T> results(calls.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < calls.size(); ++i)
        threads.emplace_back([&, i] { results[i] = calls[i](); });
    for (auto &t : threads)
        t.join();
    return results;
}

// A call's result and how long it took.
struct Timed
{
    HttpResult result;
    qint64 ms = 0;
};
std::function<Timed()> timed(const std::function<HttpResult()> &call)
{
    return [call] {
        QElapsedTimer t;
        t.start();
        HttpResult r = call();
        return Timed{r, t.elapsed()};
    };
}

// The reply to a realtime join with this access token: "ok" or "error".
QString realtimeJoinStatus(const QByteArray &token)
{
    QWebSocket ws;
    QString status;
    QObject::connect(&ws, &QWebSocket::textMessageReceived, [&](const QString &text) {
        const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
        if (o.value("event") == QLatin1String("phx_reply") && o.value("ref") == QLatin1String("1"))
            status = o.value("payload").toObject().value("status").toString();
    });
    QUrl url(readStack().url + "/realtime/v1/websocket");
    url.setScheme("ws");
    url.setQuery(QUrlQuery{{"apikey", QString::fromUtf8(readStack().anonKey)}, {"vsn", "1.0.0"}});
    ws.open(url);
    QDeadlineTimer deadline(5000);
    while (ws.state() != QAbstractSocket::ConnectedState && !deadline.hasExpired())
        QTest::qWait(5);
    const QJsonObject join{
        {"topic", "realtime:limits"},
        {"event", "phx_join"},
        {"ref", "1"},
        {"join_ref", "1"},
        {"payload", QJsonObject{{"config", QJsonObject{{"postgres_changes", QJsonArray{}}}},
                                {"access_token", QString::fromUtf8(token)}}}};
    ws.sendTextMessage(QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));
    while (status.isEmpty() && !deadline.hasExpired())
        QTest::qWait(5);
    return status;
}

// A view that takes 30 s to read, so the role's statement timeout decides when it ends.
const QString slowView = QStringLiteral("limits_slow_probe");
// A view whose read goes on for 5 s after it is cancelled: only the server's own watch can end its request.
const QString stubbornView = QStringLiteral("limits_stubborn_probe");

} // namespace

class RequestLimitsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        psql(QStringLiteral("create or replace view public.%1 as select 1 as id from pg_sleep(30)")
                 .arg(slowView));
        psql(QStringLiteral(R"(
            create or replace function public.%1_sleep() returns int language plpgsql as $$
            begin
              perform pg_sleep(30);
              return 1;
            exception when query_canceled then
              perform pg_sleep(5);
              return 2;
            end $$;
            create or replace view public.%1 as select public.%1_sleep() as id;)")
                 .arg(stubbornView));
    }
    void cleanupTestCase()
    {
        psql(QStringLiteral("drop view if exists public.%1; drop view if exists public.%2; "
                            "drop function if exists public.%2_sleep()")
                 .arg(slowView, stubbornView));
    }

    void deepEmbedsAreRefused()
    {
        const QString ok = "id,comments(id,posts(id,comments(id,posts(id,comments(id)))))"; // 5 levels
        const QString deep = "id,comments(id,posts(id,comments(id,posts(id,comments(id,posts(id))))))";
        QCOMPARE(request("GET", "/rest/v1/posts?limit=1&select=" + ok, apiHeaders()).status, 200);
        const HttpResult r = request("GET", "/rest/v1/posts?limit=1&select=" + deep, apiHeaders());
        QCOMPARE(r.status, 400);
        QVERIFY2(r.object().value("details").toString().contains("nested deeper than 5"), r.body.constData());
    }

    // Each role's statement timeout ends a slow read, and while they run the server keeps answering
    // everything else at once. There are more of them than the server has request threads (one per core,
    // at most 32), so some start only on threads the slow ones lend.
    void slowQueriesEndAtTheRoleTimeoutWithoutBlockingOthers()
    {
        const int slowSignedIn = std::min(2 * int(std::thread::hardware_concurrency()), 32) + 4;
        const TestUser user = signUpUser(randomEmail());
        const QString path = "/rest/v1/" + slowView + "?select=id";
        std::vector<std::function<Timed()>> calls;
        calls.push_back(timed([=] { return request("GET", path, apiHeaders()); }));
        for (int i = 0; i < slowSignedIn; ++i)
            calls.push_back(timed([=] { return request("GET", path, apiHeaders(user.accessToken)); }));
        // Started once the slow ones hold their threads.
        for (const char *quick : {"/auth/v1/health", "/rest/v1/tasks?select=id&limit=1"})
            calls.push_back(timed([=] {
                QThread::msleep(1000);
                return request("GET", quick, apiHeaders(user.accessToken));
            }));
        const std::vector<Timed> done = together(calls);

        QCOMPARE(done[0].result.status, 500);
        QCOMPARE(done[0].result.object().value("code").toString(), QString("57014"));
        QVERIFY2(done[0].ms >= 2900 && done[0].ms < 6000, QByteArray::number(done[0].ms));
        for (int i = 1; i <= slowSignedIn; ++i) {
            QCOMPARE(done[i].result.object().value("code").toString(), QString("57014"));
            QVERIFY2(done[i].ms >= 7900 && done[i].ms < 12000, QByteArray::number(done[i].ms));
        }
        for (size_t i = size_t(slowSignedIn) + 1; i < done.size(); ++i) {
            QCOMPARE(done[i].result.status, 200);
            // Answered well before the quickest slow one ends (3 s), so it waited behind none of them;
            // the margin covers a thread still being lent on a loaded machine.
            QVERIFY2(done[i].ms < 1000 + 1500, QByteArray::number(done[i].ms));
        }
    }

    // Data API reads still running at the request timeout (10 s; the service role has no statement
    // timeout): the statement is cancelled and its client gets 500 with 57014; a statement that carries on
    // after the cancel gets its client 504 a second later. Once it ends at last, every database
    // connection of the data API serves on.
    void readsEndAtTheRequestTimeout()
    {
        const QByteArray serviceKey = readStack().serviceKey;
        const std::vector<Timed> done = together<Timed>({
            timed([&] {
                return request("GET", "/rest/v1/" + slowView + "?select=id", apiHeaders(serviceKey));
            }),
            timed([&] {
                return request("GET", "/rest/v1/" + stubbornView + "?select=id", apiHeaders(serviceKey));
            }),
        });
        // Bounds: the watch runs every 50 ms; the rest is slack for a loaded machine. The stubborn read
        // ends at 15 s, so a 504 before that came from the watch.
        QCOMPARE(done[0].result.status, 500);
        QCOMPARE(done[0].result.object().value("code").toString(), QString("57014"));
        QVERIFY2(done[0].ms >= 9900 && done[0].ms < 13000, QByteArray::number(done[0].ms));
        QCOMPARE(done[1].result.status, 504);
        QCOMPARE(done[1].result.object().value("message").toString(), QString("Request timed out"));
        QVERIFY2(done[1].ms >= 10900 && done[1].ms < 14500, QByteArray::number(done[1].ms));

        QTRY_COMPARE_WITH_TIMEOUT(
            psql(QStringLiteral("select count(*) from pg_stat_activity where state = 'active' and query like "
                                "'%%1%' and pid <> pg_backend_pid()")
                     .arg(stubbornView)),
            QByteArray("0"), 10000);
        const TestUser user = signUpUser(randomEmail());
        std::vector<std::function<HttpResult()>> reads(2 * std::thread::hardware_concurrency(), [&] {
            return request("GET", "/rest/v1/tasks?select=id&limit=1", apiHeaders(user.accessToken));
        });
        for (const HttpResult &r : together(reads))
            QCOMPARE(r.status, 200);
    }

    // A request that does not arrive whole in time is answered 408 and closed; one whose lines end in
    // a bare LF is malformed.
    void halfSentAndMalformedRequestsEnd()
    {
        const QByteArray partialHead = "GET /auth/v1/health HTTP/1.1\r\nHost: x\r\n";
        const QByteArray shortBody =
            "POST /rest/v1/tasks HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{}";
        const QByteArray bareLf = "GET /auth/v1/health HTTP/1.1\nHost: x\n\n";
        QElapsedTimer t;
        t.start();
        const std::vector<QByteArray> answers = together<QByteArray>({
            [&] { return rawExchange(partialHead, 15000); },
            [&] { return rawExchange(shortBody, 15000); },
            [&] { return rawExchange(bareLf, 15000); },
        });
        QVERIFY2(answers[0].startsWith("HTTP/1.1 408"), answers[0].constData());
        QVERIFY2(answers[1].startsWith("HTTP/1.1 408"), answers[1].constData());
        QVERIFY2(answers[2].startsWith("HTTP/1.1 400"), answers[2].constData());
        for (const QByteArray &a : answers)
            QVERIFY(QJsonDocument::fromJson(a.mid(a.indexOf("\r\n\r\n") + 4)).isObject());
        QVERIFY2(t.elapsed() < 14000, QByteArray::number(t.elapsed()));
    }

    void dataBodiesAreLimitedInSizeAndType_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray row = R"({"title":"Limits","task_date":"2031-03-03","is_done":false})";
        const QByteArray big =
            "{\"title\":\"" + QByteArray(1024 * 1024, 'x') + "\",\"task_date\":\"2031-03-03\"}";
        QTest::newRow("json") << QByteArray("application/json") << row << 201;
        QTest::newRow("json with charset") << QByteArray("application/json; charset=utf-8") << row << 201;
        QTest::newRow("over 1 MiB") << QByteArray("application/json") << big << 413;
        QTest::newRow("plain text") << QByteArray("text/plain") << row << 415;
        QTest::newRow("form") << QByteArray("application/x-www-form-urlencoded") << QByteArray("title=x")
                              << 415;
    }
    void dataBodiesAreLimitedInSizeAndType()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        static const TestUser user = signUpUser(randomEmail());
        Headers headers = apiHeaders(user.accessToken);
        headers.emplace_back("Content-Type", contentType);
        const HttpResult r = request("POST", "/rest/v1/tasks", headers, body);
        QCOMPARE(r.status, status);
        if (status >= 400)
            QVERIFY2(!r.object().value("message").toString().isEmpty(), r.body.constData());
        const QByteArray stored = psql(QStringLiteral("select count(*) from tasks where user_id = '%1' and "
                                                      "length(title) > 1000")
                                           .arg(user.id));
        QCOMPARE(stored, QByteArray("0"));
    }

    // After sign-out (each scope) or deletion of the account, the tokens of the ended sessions stop
    // working within a second; the others keep working.
    void endedSessionsTokensAreRefused_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("thisSessionLives");
        QTest::addColumn<bool>("otherSessionLives");
        QTest::newRow("sign-out, local") << "local" << false << true;
        QTest::newRow("sign-out, others") << "others" << true << false;
        QTest::newRow("sign-out, global") << "global" << false << false;
        QTest::newRow("account deleted") << "delete" << false << false;
    }
    void endedSessionsTokensAreRefused()
    {
        QFETCH(QString, ending);
        QFETCH(bool, thisSessionLives);
        QFETCH(bool, otherSessionLives);
        const TestUser user = signUpUser(randomEmail());
        const HttpResult second = request(
            "POST", "/auth/v1/token?grant_type=password", jsonHeaders(),
            QJsonDocument(QJsonObject{{"email", user.email}, {"password", "correct horse 1"}}).toJson());
        QCOMPARE(second.status, 200);
        const QByteArray other = second.object().value("access_token").toString().toUtf8();
        const QString readPath = QStringLiteral("/rest/v1/tasks?select=id&limit=1");
        // Both tokens were seen (and cached as open) just before the session ends.
        QCOMPARE(request("GET", readPath, apiHeaders(user.accessToken)).status, 200);
        QCOMPARE(request("GET", readPath, apiHeaders(other)).status, 200);

        if (ending == "delete")
            psql(QStringLiteral("delete from auth.users where id = '%1'").arg(user.id));
        else
            QCOMPARE(request("POST", "/auth/v1/logout?scope=" + ending, apiHeaders(user.accessToken)).status,
                     204);
        QTest::qWait(1000);

        for (const auto &[token, lives] :
             {std::pair{user.accessToken, thisSessionLives}, {other, otherSessionLives}}) {
            QCOMPARE(request("GET", readPath, apiHeaders(token)).status, lives ? 200 : 401);
            Headers upload = apiHeaders(token);
            upload.emplace_back("Content-Type", "image/png");
            const HttpResult stored =
                request("POST", "/storage/v1/object/avatars/" + user.id + "/limits.png", upload, "png");
            QCOMPARE(stored.status == 200, lives);
            QCOMPARE(realtimeJoinStatus(token), lives ? QString("ok") : QString("error"));
            if (lives)
                request("DELETE", "/storage/v1/object/avatars/" + user.id + "/limits.png", apiHeaders(token));
        }
    }
};

QTEST_GUILESS_MAIN(RequestLimitsTest)
#include "request_limits_test.moc"
