// The HTTP front of veloria-server: framing, limits, CORS and the files a start leaves behind.

#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>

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
};

QTEST_GUILESS_MAIN(HttpCoreTest)
#include "http_core_test.moc"
