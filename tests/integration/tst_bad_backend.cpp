// A backend that answers HTML or garbage, never answers, or hangs up: every operation raises the error its
// caller expects and the client stays usable.

#include "client_test_support.h"
#include "core/backend/auth_client.h"
#include "core/backend/query_builder.h"
#include "core/backend/storage_client.h"
#include "core/errors.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <future>
#include <thread>

using namespace veloria;
using namespace veloria::test;

namespace {

// Answers every connection with the same bytes (or nothing, or a hang-up).
class BrokenServer : public QTcpServer
{
public:
    // Reply writes the fixed bytes and closes. Silent reads the request and never answers. HangUp
    // aborts the connection as soon as the request arrives.
    enum class Mode
    {
        Reply,
        Silent,
        HangUp
    };
    BrokenServer(Mode mode, QByteArray reply = {}) : mode(mode), reply(std::move(reply))
    {
        // Listens on any free loopback port, which url() reports.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                // Each socket deletes itself once the client side is gone.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The request is read and discarded: the same bytes are sent whatever was
                    // asked.
                    socket->readAll();
                    if (this->mode == Mode::Reply) {
                        socket->write(this->reply);
                        socket->disconnectFromHost();
                    } else if (this->mode == Mode::HangUp) {
                        socket->abort();
                    }
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }

private:
    Mode mode;
    QByteArray reply;
};

// Answers every request at once from a thread of its own, so answers arrive while the test's thread is busy.
class AnsweringThread
{
public:
    // The promise carries the port out of the worker. ready.get() blocks until the worker listens,
    // so url() is valid once the constructor returns.
    explicit AnsweringThread(QByteArray reply)
    {
        std::promise<quint16> port;
        auto ready = port.get_future();
        worker = std::thread([this, reply = std::move(reply), &port] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost);
            port.set_value(server.serverPort());
            // The 20 ms wait lets the loop see stopping soon after the destructor sets it.
            while (!stopping) {
                if (!server.waitForNewConnection(20))
                    continue;
                while (QTcpSocket *socket = server.nextPendingConnection()) {
                    // Blocking waits are fine here because this thread has no event loop to
                    // starve. A request not received within 1000 ms is closed unanswered.
                    if (socket->waitForReadyRead(1000)) {
                        socket->readAll();
                        socket->write(reply);
                        socket->waitForBytesWritten(1000);
                    }
                    socket->disconnectFromHost();
                    delete socket;
                }
            }
        });
        serverPort = ready.get();
    }
    // Sets the flag, then joins, so the worker's server is gone before the object is.
    ~AnsweringThread()
    {
        stopping = true;
        worker.join();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort)); }

private:
    std::atomic<bool> stopping = false;
    quint16 serverPort = 0;
    std::thread worker;
};

QByteArray httpReply(const QByteArray &status, const QByteArray &contentType, const QByteArray &body)
{
    // Content-Length and "Connection: close" let the client read exactly the body and expect no
    // second response on the connection.
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

BackendConfig configFor(const QUrl &url)
{
    BackendConfig config;
    config.url = url;
    config.anonKey = QStringLiteral("anon");
    config.secretService = uniqueName(QStringLiteral("test-"));
    // 700 ms keeps the silent case short. The unique secret service name means no stored session
    // from elsewhere is restored.
    config.requestTimeout = std::chrono::milliseconds(700);
    return config;
}

} // namespace

class BadBackendTest : public QObject
{
    Q_OBJECT

private slots:
    void everyOperationRaisesTheExpectedError_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");
        using M = BrokenServer::Mode;
        const QByteArray page = "<!doctype html><html><body>Bad gateway</body></html>";
        QTest::newRow("HTML page with 200")
            << int(M::Reply) << httpReply("200 OK", "text/html", page) << "network";
        QTest::newRow("HTML page with 502")
            << int(M::Reply) << httpReply("502 Bad Gateway", "text/html", page) << "network";
        QTest::newRow("garbage JSON")
            << int(M::Reply) << httpReply("200 OK", "application/json", "{\"access_tok") << "network";
        // The explicit length of 15 is needed because the bytes start with a NUL, where a plain C
        // string would end.
        QTest::newRow("not HTTP at all")
            << int(M::Reply) << QByteArray("\x00\x01garbage\r\n\r\n", 15) << "network";
        QTest::newRow("hang-up") << int(M::HangUp) << QByteArray() << "network";
        // Only silence ends in a timeout. Every answer that is broken, or a hang-up, ends as a
        // network error.
        QTest::newRow("no answer") << int(M::Silent) << QByteArray() << "timeout";
    }

    void everyOperationRaisesTheExpectedError()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        BrokenServer server(BrokenServer::Mode(mode), reply);
        auto client = newClient(configFor(server.url()));

        // Maps each outcome to a label. Any other exception yields its what() text, so a wrong
        // error type shows up in the comparison failure.
        auto kind = [](auto &&task) -> QString {
            try {
                await(std::move(task));
            } catch (const TimeoutError &) {
                return QStringLiteral("timeout");
            } catch (const NetworkError &) {
                return QStringLiteral("network");
            } catch (const std::exception &error) {
                return QString::fromUtf8(error.what());
            }
            return QStringLiteral("no error");
        };
        QCOMPARE(kind(client->auth().signInWithPassword(QStringLiteral("a@b.test"), QStringLiteral("pw"))),
                 expected);
        QCOMPARE(kind(client->auth().signUp(QStringLiteral("a@b.test"), QStringLiteral("pw"), {})), expected);
        QCOMPARE(kind(client->from(QStringLiteral("tasks")).select().execute()), expected);
        QCOMPARE(kind(client->from(QStringLiteral("tasks"))
                          .insert(QJsonObject{{QStringLiteral("title"), 1}})
                          .execute()),
                 expected);
        QCOMPARE(kind(client->storage().upload(QStringLiteral("avatars"), QStringLiteral("a/b.png"), "x",
                                               QStringLiteral("image/png"))),
                 expected);
        // None of the failed sign-ins or sign-ups leaves a user behind.
        QVERIFY(!client->auth().currentUser());
    }

    // The answer and the time limit both pending when the thread gets back to its event loop (a starved UI
    // thread): each request ends with its answer or a timeout, and nothing touches a finished wait.
    void answerAndLimitPendingTogether()
    {
        AnsweringThread server(httpReply("200 OK", "application/json", "[]"));
        for (int round = 0; round < 10; ++round) {
            auto config = configFor(server.url());
            config.requestTimeout = std::chrono::milliseconds(40);
            auto client = newClient(config);
            // All six requests are started before any is awaited, so they are pending together.
            std::vector<QCoro::Task<QJsonValue>> requests;
            for (int i = 0; i < 6; ++i)
                requests.push_back(client->from(QStringLiteral("tasks")).select().execute());
            QTest::qWait(15); // the requests go out
            // msleep blocks this thread for 120 ms, three times the 40 ms limit. When the loop
            // runs again, both the answer and the timer are already due.
            QThread::msleep(120);
            for (auto &request : requests) {
                try {
                    // Either ending is accepted: the empty array, or a TimeoutError.
                    QCOMPARE(await(std::move(request)), QJsonValue(QJsonArray()));
                } catch (const TimeoutError &) {
                }
            }
            QTest::qWait(20); // late queued events, if any, run now
        }
    }

    void unreachableBackend()
    {
        QTcpServer closed;
        // Binds a free loopback port, then closes it, so nothing listens there any more and each
        // connection fails.
        closed.listen(QHostAddress::LocalHost);
        const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        auto client = newClient(configFor(url));
        awaitError<NetworkError>(
            client->auth().signInWithPassword(QStringLiteral("a@b.test"), QStringLiteral("pw")));
        awaitError<NetworkError>(client->from(QStringLiteral("tasks")).select().execute());
    }
};

// The GUI-less main gives the QCoreApplication event loop that the sockets and await need.
QTEST_GUILESS_MAIN(BadBackendTest)
#include "tst_bad_backend.moc"
