// The HTTP front of veloria-server: framing, limits, CORS and the files a start leaves behind.

#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUuid>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace veloria::test;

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
        for (const TestUser &user : {a, b}) {
            const QJsonObject task{
                {"title", "Own task of " + user.id}, {"task_date", "2031-05-05"}, {"is_done", false}};
            QCOMPARE(request("POST", "/rest/v1/tasks", jsonHeaders(user.accessToken),
                             QJsonDocument(task).toJson(QJsonDocument::Compact))
                         .status,
                     201);
        }
        const QString read = "/rest/v1/tasks?select=title,user_id&title=neq.Written%20alongside";
        const QString failing = "/rest/v1/tasks?select=id&id=eq.not-a-uuid"; // 22P02 in PostgreSQL
        // Whose rows an answer holds; empty when they are not all one user's or lack their own task.
        const auto owner = [](const HttpResult &r) {
            QString who;
            bool ownTask = false;
            for (const QJsonValue &row : r.array()) {
                const QString id = row["user_id"].toString();
                if (!who.isEmpty() && id != who)
                    return QString();
                who = id;
                ownTask = ownTask || row["title"].toString() == "Own task of " + id;
            }
            return ownTask ? who : QString();
        };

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
                        if (r.status != 200 || owner(r) != user.id)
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
};

QTEST_GUILESS_MAIN(HttpCoreTest)
#include "http_core_test.moc"
