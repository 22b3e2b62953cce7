// FaithActivityService and StreakService against the fixture stack.

#include "activity_test_support.h"
#include "core/clock.h"
#include "core/store/preference_store.h"
#include "services/faith_activity_service.h"
#include "services/streak_service.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace veloria;
using namespace veloria::test;

namespace veloria::test {

// Forwards TCP connections to target. While holding, a request whose first bytes start with holdPrefix
// waits (with everything after it on that connection) until release().
class HoldingRelay : public QObject
{
    Q_OBJECT
public:
    // Listening on port 0 lets the system pick a free local port. Each accepted connection gets
    // its own upstream socket to host and port.
    HoldingRelay(QString host, quint16 port) : host(std::move(host)), port(port)
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several connections, so all pending ones are
            // drained.
            while (QTcpSocket *client = server.nextPendingConnection())
                attach(client);
        });
    }
    quint16 listenPort() const { return server.serverPort(); }
    // Applies to bytes read after the call. A connection already waiting stays held until
    // release().
    void hold(QByteArray prefix) { holdPrefix = std::move(prefix); }
    int heldCount() const { return held; }
    void release()
    {
        // The prefix is cleared first so no new hold starts. The signal then lets every waiting
        // connection send its buffered bytes.
        holdPrefix.clear();
        emit released();
    }

signals:
    void released();
    void holding();

private:
    // upstream is parented to client, so it goes with it. pending buffers bytes until they can be
    // sent, and waiting marks a held connection. Both live on the heap so every lambda can share
    // them, and they are freed when client is destroyed.
    void attach(QTcpSocket *client)
    {
        auto *upstream = new QTcpSocket(client);
        auto *pending = new QByteArray;
        auto *waiting = new bool(false);
        connect(client, &QObject::destroyed, [pending, waiting] {
            delete pending;
            delete waiting;
        });
        // Bytes go upstream only when the connection is not held, upstream is connected and
        // something is buffered; otherwise they wait for the next call.
        const auto flush = [=] {
            if (!*waiting && upstream->state() == QAbstractSocket::ConnectedState && !pending->isEmpty()) {
                upstream->write(*pending);
                pending->clear();
            }
        };
        // Bytes read before the upstream connection is up are sent as soon as it connects.
        connect(upstream, &QTcpSocket::connected, client, flush);
        connect(client, &QTcpSocket::readyRead, client, [=] {
            const QByteArray bytes = client->readAll();
            // Only a chunk starting with the prefix starts a hold. Later chunks on that connection
            // are buffered behind it, so they cannot overtake the held request.
            if (!*waiting && !holdPrefix.isEmpty() && bytes.startsWith(holdPrefix)) {
                *waiting = true;
                ++held;
                emit holding();
            }
            pending->append(bytes);
            flush();
        });
        // With client as context, this connection ends when client is destroyed, so no released()
        // reaches freed state.
        connect(this, &HoldingRelay::released, client, [=] {
            *waiting = false;
            flush();
        });
        // Responses flow back to the client unheld.
        connect(upstream, &QTcpSocket::readyRead, client, [=] { client->write(upstream->readAll()); });
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, client, [=] {
            upstream->disconnectFromHost();
            // deleteLater, because the socket is still emitting the signal being handled.
            client->deleteLater();
        });
        upstream->connectToHost(host, port);
    }

    QTcpServer server;
    QString host;
    quint16 port;
    QByteArray holdPrefix;
    int held = 0;
};

} // namespace veloria::test

namespace {

BackendClient &backend()
{
    return BackendClient::instance();
}

// One overload takes cached or loaded rows and the other takes raw query results. Both keep row
// order, so id lists can be compared directly.
QStringList ids(const QList<QJsonObject> &rows)
{
    QStringList out;
    for (const QJsonObject &row : rows)
        out.append(row.value(QStringLiteral("id")).toString());
    return out;
}

QStringList ids(const QJsonArray &rows)
{
    QStringList out;
    for (const QJsonValue &row : rows)
        out.append(row.toObject().value(QStringLiteral("id")).toString());
    return out;
}

// Waits until no sync of the current user runs: a load() joins a running one, so two in a row settle it.
void settle()
{
    await(FaithActivityService::load());
    await(FaithActivityService::load());
}

// Counts the activity upserts (POST /rest/v1/faith_activity) the client sends.
struct UploadCounter
{
    int count = 0;
    QMetaObject::Connection connection;
    UploadCounter()
    {
        // Counts every reply from the client's own network manager, whichever service sent the
        // request.
        connection = QObject::connect(
            &backend().network(), &QNetworkAccessManager::finished, [this](QNetworkReply *reply) {
                // A POST sent through a custom verb reports CustomOperation, so the verb is read
                // from the request to count it too.
                const QByteArray verb =
                    reply->operation() == QNetworkAccessManager::CustomOperation
                        ? reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray()
                        : QByteArray();
                if ((reply->operation() == QNetworkAccessManager::PostOperation || verb == "POST") &&
                    reply->url().path().endsWith(QStringLiteral("/rest/v1/faith_activity")))
                    ++count;
            });
    }
    // Disconnecting stops the lambda from writing into a counter that has gone.
    ~UploadCounter() { QObject::disconnect(connection); }
};

} // namespace

// Each test signs up a new user, so rows of different tests never mix. cleanup resets the clock
// and signs out, which noUserMeansNothing relies on to start with no user.
class FaithActivityTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initClient(); }

    void cleanup()
    {
        Clock::reset();
        await(backend().auth().signOut());
    }

    void recordingIdentityAndDays()
    {
        const QString user = signUpFresh();
        Clock::set(QDateTime(QDate(2025, 3, 4), QTime(9, 0)));
        QSignalSpy changes(&FaithActivityService::changes(), &Notifier::changed);

        // Three check-ins share a key and a day, so they make one row; the two bible records have
        // no key and stay two. With word_focus and the next day's check-in, that gives 5.
        for (int i = 0; i < 3; ++i)
            await(FaithActivityService::record(QStringLiteral("check_in"), 1,
                                               QStringLiteral("daily-check-in")));
        await(FaithActivityService::record(QStringLiteral("bible")));
        await(FaithActivityService::record(QStringLiteral("bible")));
        await(FaithActivityService::record(QStringLiteral("word_focus"), 25,
                                           QStringLiteral("2025-03-04T08:30:00")));
        Clock::advance(std::chrono::hours(24));
        await(FaithActivityService::record(QStringLiteral("check_in"), 1, QStringLiteral("daily-check-in")));

        const QList<QJsonObject> device = FaithActivityService::cached();
        QCOMPARE(device.size(), 5);
        QCOMPARE(changes.count() >= 5, true);
        // The id joins user, kind, key and day, so a repeat on the same day replaces the same row.
        QCOMPARE(device[0].value(QStringLiteral("id")).toString(),
                 user + QStringLiteral("-check_in-daily-check-in-2025-03-04"));
        QCOMPARE(device[0].value(QStringLiteral("activity_date")).toString(), QStringLiteral("2025-03-04"));
        // created_at is stored in UTC, marked by the trailing Z.
        QVERIFY(device[0].value(QStringLiteral("created_at")).toString().endsWith(QLatin1Char('Z')));
        QVERIFY(device[1].value(QStringLiteral("id")).toString() !=
                device[2].value(QStringLiteral("id")).toString());
        // The amount passed to record is kept as given.
        QCOMPARE(device[3].value(QStringLiteral("amount")).toInt(), 25);
        QCOMPARE(device[4].value(QStringLiteral("activity_date")).toString(), QStringLiteral("2025-03-05"));

        // The records started a background sync; settle waits for it before the backend is
        // counted.
        settle();
        QCOMPARE(selectAll(QStringLiteral("faith_activity"), user).size(), 5);
        const StreakSummary summary = await(StreakService::getSummary());
        // The first two values behave as current and longest streak, as the legacy test shows; two
        // days in a row give 2 and 2.
        QCOMPARE(summary, (StreakSummary{2, 2, true}));
    }

    void pagedDownloadMergesIntoTheDevice()
    {
        const QString user = signUpFresh();
        // 1203 rows already in the backend (another device), one of them also on this device with other data.
        QJsonArray rows;
        for (int i = 0; i < 1203; ++i)
            rows.append(QJsonObject{
                {QStringLiteral("id"), user + QStringLiteral("-%1").arg(i, 5, 10, QLatin1Char('0'))},
                {QStringLiteral("user_id"), user},
                {QStringLiteral("kind"), QStringLiteral("bible")},
                {QStringLiteral("amount"), 1},
                {QStringLiteral("activity_date"), QStringLiteral("2025-01-01")},
                {QStringLiteral("created_at"), QStringLiteral("2025-01-01T10:00:00Z")}});
        await(backend().from(QStringLiteral("faith_activity")).insert(rows).execute());

        Clock::set(QDateTime(QDate(2025, 3, 4), QTime(9, 0)));
        const QString shared = user + QStringLiteral("-00007");
        const QJsonObject local{{QStringLiteral("id"), shared},
                                {QStringLiteral("user_id"), user},
                                {QStringLiteral("kind"), QStringLiteral("journal")},
                                {QStringLiteral("amount"), 1},
                                {QStringLiteral("activity_date"), QStringLiteral("2025-03-04")},
                                {QStringLiteral("created_at"), QStringLiteral("2025-03-04T14:00:00.000Z")}};
        // The device list is seeded directly under the per-user key, one JSON document per string.
        PreferenceStore::instance().setStringList(QStringLiteral("faith_activity_") + user,
                                                  {QString::fromUtf8(QJsonDocument(local).toJson())});

        QSignalSpy changes(&FaithActivityService::changes(), &Notifier::changed);
        const QList<QJsonObject> merged = await(FaithActivityService::load());
        QCOMPARE(merged.size(), 1203);
        // Remote order (id descending); the device's copy replaced its remote row in place.
        QCOMPARE(merged.first().value(QStringLiteral("id")).toString(), user + QStringLiteral("-01202"));
        QCOMPARE(merged.last().value(QStringLiteral("id")).toString(), user + QStringLiteral("-00000"));
        const qsizetype at = ids(merged).indexOf(shared);
        // In descending order, -00007 sits at index 1202 - 7 = 1195.
        QCOMPARE(at, 1202 - 7);
        QCOMPARE(merged[at].value(QStringLiteral("kind")).toString(), QStringLiteral("journal"));
        QCOMPARE(ids(FaithActivityService::cached()), ids(merged));
        // The whole merge raises exactly one change, not one per row or page.
        QCOMPARE(changes.count(), 1);

        // The device copy went up first, so the backend now has it too.
        const QJsonObject remote = await(backend()
                                             .from(QStringLiteral("faith_activity"))
                                             .select()
                                             .eq(QStringLiteral("id"), shared)
                                             .single()
                                             .execute())
                                       .toObject();
        QCOMPARE(remote.value(QStringLiteral("kind")).toString(), QStringLiteral("journal"));

        // A second sync with nothing new changes nothing.
        changes.clear();
        QCOMPARE(await(FaithActivityService::load()).size(), 1203);
        // A sync that brings nothing new raises no change.
        QCOMPARE(changes.count(), 0);
    }

    // A row the backend refuses does not hold the others back: the sync skips it and says so once, keeps it
    // on the device, and does not send it again on every later sync.
    void aRefusedRowIsSkippedAndReported()
    {
        const QString user = signUpFresh();
        QStringList device;
        for (int i = 0; i < 6; ++i) {
            const QJsonObject row{{QStringLiteral("id"), user + QStringLiteral("-row-%1").arg(i)},
                                  {QStringLiteral("user_id"), user},
                                  {QStringLiteral("kind"), QStringLiteral("bible")},
                                  {QStringLiteral("amount"), 1},
                                  {QStringLiteral("activity_date"),
                                   i == 4 ? QStringLiteral("not a day") : QStringLiteral("2025-03-04")},
                                  {QStringLiteral("created_at"), QStringLiteral("2025-03-04T10:00:00Z")}};
            device << QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact));
        }
        PreferenceStore::instance().setStringList(QStringLiteral("faith_activity_") + user, device);

        // The handler must be a plain function pointer, which cannot capture, so the report list
        // and previous handler are static. The previous handler forwards other messages and is
        // restored on scope exit.
        static QStringList reports;
        reports.clear();
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                if (text.startsWith(QStringLiteral("Activity sync")))
                    reports << text;
                else if (previous)
                    previous(type, context, text);
            });
        // The guard restores the handler even when a failing check returns early.
        auto uninstall = qScopeGuard([] { qInstallMessageHandler(previous); });

        const QList<QJsonObject> merged = await(FaithActivityService::load());
        // Row 4 has an invalid date: it alone is reported, and the other five reach the backend.
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.first().startsWith(QStringLiteral("Activity sync skipped ") + user +
                                            QStringLiteral("-row-4: ")),
                 qPrintable(reports.first()));
        QCOMPARE(selectAll(QStringLiteral("faith_activity"), user).size(), 5);
        QCOMPARE(merged.size(), 6); // still on the device

        // A second sync does not send the refused row again, so no new report appears.
        QCOMPARE(await(FaithActivityService::load()).size(), 6);
        QCOMPARE(reports.size(), 1);
    }

    void recordDuringSyncGivesExactlyOneFollowUp()
    {
        const QString user = signUpFresh();
        // Installed before the first record so that record's upload is counted.
        UploadCounter uploads;
        // The first record starts a sync and returns while its upload is on the way.
        await(FaithActivityService::record(QStringLiteral("bible")));
        auto running = FaithActivityService::load(); // joins that sync
        for (int i = 0; i < 3; ++i)
            await(FaithActivityService::record(QStringLiteral("journal"), 1,
                                               QStringLiteral("entry-%1").arg(i)));
        // The three records made during the running sync have not sent an upload of their own.
        QCOMPARE(uploads.count, 0);
        await(std::move(running));
        await(FaithActivityService::load()); // joins the follow-up, which started as the first sync ended
        QTest::qWait(300);                   // and nothing starts after it
        // Two uploads: the first sync's, and a single follow-up carrying all three journal rows.
        QCOMPARE(uploads.count, 2);
        QCOMPARE(selectAll(QStringLiteral("faith_activity"), user).size(), 4);
        QCOMPARE(FaithActivityService::cached().size(), 4);
    }

    void concurrentLoadsShareOneSync()
    {
        signUpFresh();
        await(FaithActivityService::record(QStringLiteral("bible")));
        settle();
        UploadCounter uploads;
        // Three loads started before any is awaited share one sync, so only one upload goes out.
        auto a = FaithActivityService::load();
        auto b = FaithActivityService::load();
        auto c = FaithActivityService::load();
        QCOMPARE(await(std::move(a)).size(), 1);
        QCOMPARE(await(std::move(b)).size(), 1);
        QCOMPARE(await(std::move(c)).size(), 1);
        QCOMPARE(uploads.count, 1);
    }

    void accountSwitchMidSyncTouchesNothingOfTheOtherUser()
    {
        // Through a relay that can hold the page download while the account changes.
        const QUrl stack = backend().config().url;
        HoldingRelay relay(stack.host(), quint16(stack.port()));
        BackendConfig config = stackConfig();
        config.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(relay.listenPort()));
        // The client is rebuilt to reach the stack through the relay, so requests can be held.
        initClient(config);

        QString otherEmail;
        // The other user gets one planner row; its device list is kept to check that nothing
        // touches it later.
        const QString other = signUpFresh(&otherEmail);
        await(FaithActivityService::record(QStringLiteral("planner"), 1, QStringLiteral("task-1")));
        settle();
        const QStringList otherDevice =
            PreferenceStore::instance().getStringList(QStringLiteral("faith_activity_") + other).value();
        await(backend().auth().signOut());

        const QString user = signUpFresh();
        QJsonArray rows;
        for (int i = 0; i < 700; ++i)
            rows.append(QJsonObject{{QStringLiteral("id"), user + QStringLiteral("-r%1").arg(i)},
                                    {QStringLiteral("kind"), QStringLiteral("bible")},
                                    {QStringLiteral("activity_date"), QStringLiteral("2025-01-01")}});
        await(backend().from(QStringLiteral("faith_activity")).insert(rows).execute());
        await(FaithActivityService::record(QStringLiteral("bible"))); // its sync runs to the end
        settle();
        const QString deviceKey = QStringLiteral("faith_activity_") + user;
        QCOMPARE(FaithActivityService::cached().size(), 701);
        // Leave one row on the device: a sync that ran to its end would merge all 701 back in.
        const QStringList before{PreferenceStore::instance().getStringList(deviceKey).value().first()};
        // Only the first stored row is kept on the device.
        PreferenceStore::instance().setStringList(deviceKey, before);

        // Holds the next request on a connection that starts as a GET of faith_activity, the page
        // download.
        relay.hold("GET /rest/v1/faith_activity");
        QSignalSpy holding(&relay, &HoldingRelay::holding);
        auto sync = FaithActivityService::load();
        QVERIFY(holding.wait(5000)); // the first page is on hold
        // The account changes while the page is held, before release lets the sync go on.
        await(backend().auth().signInWithPassword(otherEmail, password));
        relay.release();
        const QList<QJsonObject> result = await(std::move(sync));

        // The sync stopped: the first user's device list is returned unchanged, the other user's untouched.
        QCOMPARE(result.size(), before.size());
        QCOMPARE(PreferenceStore::instance().getStringList(deviceKey).value(), before);
        QCOMPARE(PreferenceStore::instance().getStringList(QStringLiteral("faith_activity_") + other).value(),
                 otherDevice);
        QCOMPARE(FaithActivityService::cached().size(), otherDevice.size());
        QCOMPARE(selectAll(QStringLiteral("faith_activity"), other).size(), 1);
        initClient(); // back to the stack itself for the other tests
    }

    void legacyStreakIsFetchedAndUsedNextTime()
    {
        const QString user = signUpFresh();
        // bible_streaks is read-only for users: the service key writes the old row.
        const QByteArray service = readStack().serviceKey;
        // Sent straight over HTTP with the service key, bypassing the client's user session.
        const HttpResult inserted = request(
            "POST", QStringLiteral("/rest/v1/bible_streaks"), jsonHeaders(service),
            QJsonDocument(QJsonObject{{QStringLiteral("user_id"), user},
                                      {QStringLiteral("last_read_date"), QStringLiteral("2025-03-03")},
                                      {QStringLiteral("current_streak"), 3},
                                      {QStringLiteral("longest_streak"), 10}})
                .toJson());
        QVERIFY2(inserted.status == 201, inserted.body.constData());

        // 4 March is the day after the legacy last_read_date, so reading extends that streak: 3 +
        // 1 = 4, and the longest stays 10.
        Clock::set(QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
        await(FaithActivityService::record(QStringLiteral("bible")));
        QSignalSpy changes(&FaithActivityService::changes(), &Notifier::changed);
        // The first summary has no stored legacy row yet; the fetch it starts raises changes.
        QCOMPARE(await(StreakService::getSummary()), (StreakSummary{1, 1, true}));
        QVERIFY(changes.wait(5000));
        QCOMPARE(await(StreakService::getSummary()), (StreakSummary{4, 10, true}));
        // Absence of a signal cannot be polled, so fixed waits bracket the third summary.
        QTest::qWait(300);
        changes.clear();
        await(StreakService::getSummary()); // same row again: no change
        QTest::qWait(300);
        QCOMPARE(changes.count(), 0);
    }

    void noUserMeansNothing()
    {
        // cleanup of the previous test signed out, so no user is current here.
        QCOMPARE(backend().currentUserId(), QString());
        await(FaithActivityService::record(QStringLiteral("bible")));
        QCOMPARE(await(FaithActivityService::load()).size(), 0);
        QCOMPARE(FaithActivityService::cached().size(), 0);
        // With no user, the summary is the default-constructed one.
        QCOMPARE(await(StreakService::getSummary()), StreakSummary{});
    }
};

QTEST_GUILESS_MAIN(FaithActivityTest)
#include "tst_faith_activity.moc"
