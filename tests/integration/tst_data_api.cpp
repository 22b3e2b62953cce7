// The data API builder, realtime channels and storage of the backend client against the fixture stack.

#include "client_test_support.h"
#include "core/backend/auth_client.h"
#include "core/backend/query_builder.h"
#include "core/backend/realtime_client.h"
#include "core/backend/storage_client.h"
#include "core/errors.h"

#include <QJsonArray>
#include <QNetworkReply>
#include <QtTest>

using namespace veloria;
using namespace veloria::test;

namespace {

// Collects each row's "title" in array order. A row without a title adds an empty string, so the
// list comparisons still see that row.
QStringList titles(const QJsonValue &rows)
{
    QStringList list;
    for (const auto &row : rows.toArray())
        list << row.toObject().value(QStringLiteral("title")).toString();
    return list;
}

// Priority defaults to JSON null, so rows built without it are stored with a null priority. The
// null-ordering, neq and is-null cases rely on that row.
QJsonObject task(const QString &title, const QString &date, const QJsonValue &priority = QJsonValue::Null)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("task_date"), date},
            {QStringLiteral("priority"), priority}};
}

// Private, so the shared stack's other tests, which reason about the public feed, never see these.
QJsonObject privatePost(const QString &content)
{
    // Only content and visibility are sent, yet later checks find the signed-in user as the post's
    // user_id. So that column is filled on the backend side.
    return {{QStringLiteral("content"), content}, {QStringLiteral("visibility"), QStringLiteral("private")}};
}

} // namespace

// One client and one signed-up user are shared by every slot. initTestCase seeds the profile and
// four tasks that the read cases expect, so it must run first. No later case may alter those four
// rows; writesAndTheirErrors removes the row it adds.
class DataApiTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackendClient> client;
    // Id of the user signed up in initTestCase. It is the profile key, the realtime filter value
    // and the storage folder prefix.
    QString userId;

private slots:
    void initTestCase()
    {
        client = newClient(stackConfig());
        // A random address gives each run a new user, with no rows left from an earlier run.
        userId = await(client->auth().signUp(randomEmailAddress(), QStringLiteral("pass word"), {})).user->id;
        // Upsert on "id" leaves a profile named Phoebe whether or not one already existed;
        // embedsFollowTheForeignKey reads that name back.
        await(client->from(QStringLiteral("profiles"))
                  .upsert(QJsonObject{{QStringLiteral("id"), userId},
                                      {QStringLiteral("username"), QStringLiteral("Phoebe")}},
                          QStringLiteral("id")));
        // Four tasks on consecutive days: two high, one low and one null priority. The comma and
        // parentheses in "Read, (then) rest" test quoting in in().
        const QJsonArray rows{
            task(QStringLiteral("Pray"), QStringLiteral("2026-03-01"), QStringLiteral("high")),
            task(QStringLiteral("Read, (then) rest"), QStringLiteral("2026-03-02"), QStringLiteral("low")),
            task(QStringLiteral("Call mum"), QStringLiteral("2026-03-03")),
            task(QStringLiteral("Walk"), QStringLiteral("2026-03-04"), QStringLiteral("high"))};
        // select() asks for the inserted rows back, so a count of 4 shows all were written.
        const auto inserted = await(client->from(QStringLiteral("tasks")).insert(rows).select().execute());
        QCOMPARE(inserted.toArray().size(), 4);
    }

    // Each row pairs a builder mutation with the titles it must yield from the four seeded tasks.
    void filtersOrderAndPaging_data()
    {
        QTest::addColumn<std::function<void(QueryBuilder &)>>("build");
        QTest::addColumn<QStringList>("expected");
        using B = QueryBuilder &;
        const QString day = QStringLiteral("task_date");
        // With the ascending flag omitted, order() sorts descending, so 4 March comes first.
        QTest::newRow("order descending by default")
            << std::function<void(B)>([=](B q) { q.order(day); })
            << QStringList{"Walk", "Call mum", "Read, (then) rest", "Pray"};
        QTest::newRow("ascending") << std::function<void(B)>([=](B q) { q.order(day, true); })
                                   << QStringList{"Pray", "Read, (then) rest", "Call mum", "Walk"};
        // Ascending on text puts "high" before "low" and the null priority after both. The two
        // high rows are then split by date: Pray (1 March) before Walk (4 March).
        QTest::newRow("nulls last either way") << std::function<void(B)>([=](B q) {
            q.order(QStringLiteral("priority"), true).order(day, true);
        }) << QStringList{"Pray", "Walk", "Read, (then) rest", "Call mum"};
        QTest::newRow("eq") << std::function<void(B)>([](B q) {
            q.eq(QStringLiteral("priority"), "high").order(QStringLiteral("task_date"), true);
        }) << QStringList{"Pray", "Walk"};
        // Only the low row is left. The null-priority "Call mum" is excluded because a comparison
        // with null is not true in SQL.
        QTest::newRow("neq drops nulls")
            << std::function<void(B)>([](B q) { q.neq(QStringLiteral("priority"), "high"); })
            << QStringList{"Read, (then) rest"};
        // gte is inclusive and lt exclusive, so 2 to 4 March keeps the rows of 2 and 3 March.
        QTest::newRow("lt gte") << std::function<void(B)>([=](B q) {
            q.gte(day, "2026-03-02").lt(day, "2026-03-04").order(day, true);
        }) << QStringList{"Read, (then) rest", "Call mum"};
        // gt 1 March drops Pray and lte 2 March keeps Read, leaving one row.
        QTest::newRow("lte gt") << std::function<void(B)>([=](B q) {
            q.gt(day, "2026-03-01").lte(day, "2026-03-02");
        }) << QStringList{"Read, (then) rest"};
        // An invalid QVariant stands for null in is().
        QTest::newRow("is null") << std::function<void(B)>([](B q) {
            q.is(QStringLiteral("priority"), QVariant());
        }) << QStringList{"Call mum"};
        // The comma and parentheses must be quoted inside the in() list. Otherwise the list would
        // split into more values and match neither title.
        QTest::newRow("in with punctuation") << std::function<void(B)>([=](B q) {
            q.in(QStringLiteral("title"), {"Read, (then) rest", "Walk"}).order(day, true);
        }) << QStringList{"Read, (then) rest", "Walk"};
        // The string is sent as written: comma-separated column.operator.value terms, and a row
        // matching any term is returned.
        QTest::newRow("or") << std::function<void(B)>([=](B q) {
            q.orFilter(QStringLiteral("priority.eq.low,title.eq.Pray")).order(day, true);
        }) << QStringList{"Pray", "Read, (then) rest"};
        QTest::newRow("limit") << std::function<void(B)>([=](B q) { q.order(day, true).limit(2); })
                               << QStringList{"Pray", "Read, (then) rest"};
        // range(1, 2) is zero-based and inclusive at both ends. It returns indices 1 and 2 of the
        // ascending list, the second and third days.
        QTest::newRow("range") << std::function<void(B)>([=](B q) { q.order(day, true).range(1, 2); })
                               << QStringList{"Read, (then) rest", "Call mum"};
        // offset(3) skips the first three rows of the ascending list, leaving only the fourth.
        QTest::newRow("offset") << std::function<void(B)>([=](B q) { q.order(day, true).offset(3); })
                                << QStringList{"Walk"};
    }

    void filtersOrderAndPaging()
    {
        QFETCH(std::function<void(QueryBuilder &)>, build);
        QFETCH(QStringList, expected);
        // Each data row starts from a fresh builder. The column list is set before build adds its
        // filters.
        auto query = client->from(QStringLiteral("tasks"));
        query.select(QStringLiteral("title, task_date, priority"));
        build(query);
        const auto rows = await(query.execute());
        // Without an order= parameter the backend's row order is not fixed, so multi-row results
        // are compared as sets. Ordered queries and one-row results are compared as lists.
        if (expected.size() > 1 && !query.pathAndQuery().contains(QStringLiteral("order=")))
            QCOMPARE(QSet<QString>(titles(rows).cbegin(), titles(rows).cend()),
                     QSet<QString>(expected.cbegin(), expected.cend()));
        else
            QCOMPARE(titles(rows), expected);
    }

    void singleAndMaybeSingle()
    {
        // Each call returns a new builder, so every request starts without the previous one's
        // filters.
        auto tasks = [&] { return client->from(QStringLiteral("tasks")); };
        const auto one = await(tasks().select().eq(QStringLiteral("title"), "Pray").single().execute());
        QCOMPARE(one.toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Pray"));

        // single() on zero rows fails with HTTP 406 and PGRST116.
        const auto none = awaitError<BackendError>(
            tasks().select().eq(QStringLiteral("title"), "Nothing").single().execute());
        QCOMPARE(none.status, 406);
        QCOMPARE(none.code, QStringLiteral("PGRST116"));
        // maybeSingle() tolerates zero rows but not several. The two high tasks give the same
        // PGRST116 error.
        const auto many = awaitError<BackendError>(
            tasks().select().eq(QStringLiteral("priority"), "high").maybeSingle().execute());
        QCOMPARE(many.code, QStringLiteral("PGRST116"));

        // With maybeSingle, zero rows give a JSON null instead of an error, and one row gives the
        // object.
        QVERIFY(
            await(tasks().select().eq(QStringLiteral("title"), "Nothing").maybeSingle().execute()).isNull());
        QVERIFY(
            await(tasks().select().eq(QStringLiteral("title"), "Walk").maybeSingle().execute()).isObject());
    }

    void embedsFollowTheForeignKey()
    {
        // Only the new post's id is read back; it keys the embed lookup below.
        const auto post = await(client->from(QStringLiteral("posts"))
                                    .insert(privatePost(QStringLiteral("Grace and peace")))
                                    .select(QStringLiteral("id"))
                                    .single()
                                    .execute());
        // The "!posts_user_id_fkey" hint picks which foreign key links posts to profiles. The
        // embedded row then appears under the "profiles" key.
        const auto row =
            await(client->from(QStringLiteral("posts"))
                      .select(QStringLiteral("content, profiles!posts_user_id_fkey(username)"))
                      .eq(QStringLiteral("id"), post.toObject().value(QStringLiteral("id")).toString())
                      .single()
                      .execute());
        // Phoebe is the username upserted in initTestCase, so the embed reached the signed-in
        // user's profile.
        QCOMPARE(row.toObject()
                     .value(QStringLiteral("profiles"))
                     .toObject()
                     .value(QStringLiteral("username"))
                     .toString(),
                 QStringLiteral("Phoebe"));
    }

    void writesAndTheirErrors()
    {
        auto tasks = [&] { return client->from(QStringLiteral("tasks")); };
        // A separate row, so the four seeded tasks stay as the read cases expect.
        const auto added = await(tasks()
                                     .insert(task(QStringLiteral("Temporary"), QStringLiteral("2026-04-01")))
                                     .select()
                                     .single()
                                     .execute());
        const QString id = added.toObject().value(QStringLiteral("id")).toString();

        // select() makes the update return the changed rows, so is_done can be read from the first
        // one.
        const auto updated = await(tasks()
                                       .update({{QStringLiteral("is_done"), true}})
                                       .eq(QStringLiteral("id"), id)
                                       .select()
                                       .execute());
        QCOMPARE(updated.toArray().first().toObject().value(QStringLiteral("is_done")), QJsonValue(true));

        // Upsert merges into the row with the same key and keeps the columns it does not name.
        await(tasks().upsert(QJsonObject{{QStringLiteral("id"), id},
                                         {QStringLiteral("title"), QStringLiteral("Renamed")},
                                         {QStringLiteral("task_date"), QStringLiteral("2026-04-01")}},
                             QStringLiteral("id")));
        // The row must show the new title and still carry the is_done set by the earlier update.
        const auto merged =
            await(tasks().select().eq(QStringLiteral("id"), id).single().execute()).toObject();
        QCOMPARE(merged.value(QStringLiteral("title")).toString(), QStringLiteral("Renamed"));
        QCOMPARE(merged.value(QStringLiteral("is_done")), QJsonValue(true));

        // The follow-up maybeSingle returning null confirms the row is gone.
        await(tasks().remove().eq(QStringLiteral("id"), id));
        QVERIFY(await(tasks().select().eq(QStringLiteral("id"), id).maybeSingle().execute()).isNull());

        // Row-level security, a missing column and a broken value each come back with their code.
        const auto foreign = awaitError<BackendError>(
            client->from(QStringLiteral("profiles"))
                .insert(QJsonObject{
                    {QStringLiteral("id"), QStringLiteral("00000000-0000-4000-8000-000000000001")}})
                .execute());
        // 42501 is the SQLSTATE for insufficient privilege, returned here because the inserted id
        // differs from userId.
        QCOMPARE(foreign.code, QStringLiteral("42501"));
        const auto column = awaitError<BackendError>(
            tasks().insert(QJsonObject{{QStringLiteral("no_such_column"), 1}}).execute());
        // The unknown column is reported with the API's own PGRST204 code, unlike the SQLSTATE
        // codes of the other two cases.
        QCOMPARE(column.code, QStringLiteral("PGRST204"));
        const auto date = awaitError<BackendError>(
            tasks().insert(task(QStringLiteral("x"), QStringLiteral("not a date"))).execute());
        // 22007 is the SQLSTATE for an invalid date or time format. The message must also carry
        // text a caller can show.
        QCOMPARE(date.code, QStringLiteral("22007"));
        QVERIFY(!date.message().isEmpty());
    }

    void realtimeDeliversRowsAndSurvivesADroppedSocket()
    {
        // The owner lives for the whole test, so the channel stays in place through the drop, the
        // token refresh and the heartbeat check.
        QObject owner;
        QList<RealtimeChange> received;
        auto *channel = client->channel(QStringLiteral("community-feed"), &owner);
        // Only INSERTs on public.posts with this user's user_id reach the callback. Posts made by
        // other tests on the shared stack are left out.
        channel->onPostgresChanges(QStringLiteral("INSERT"), QStringLiteral("public"),
                                   QStringLiteral("posts"), QStringLiteral("user_id=eq.") + userId,
                                   [&](const RealtimeChange &change) { received << change; });
        // The spy exists before subscribe() so it cannot miss the first join. The same spy later
        // sees the rejoin.
        QSignalSpy subscribed(channel, &RealtimeChannel::subscribed);
        channel->subscribe();
        QVERIFY(subscribed.wait(10000));

        // The insert is awaited, but its change arrives later over the socket, hence the QTRY
        // waits.
        auto post = [&](const QString &content) {
            await(client->from(QStringLiteral("posts")).insert(privatePost(content)));
        };
        post(QStringLiteral("First light"));
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 10000);
        QCOMPARE(received.first().eventType, QStringLiteral("INSERT"));
        QCOMPARE(received.first().newRow.value(QStringLiteral("content")).toString(),
                 QStringLiteral("First light"));
        QCOMPARE(received.first().newRow.value(QStringLiteral("user_id")).toString(), userId);

        // The connection drops: the client reconnects, joins again and keeps delivering.
        client->realtime().dropConnection();
        // wait() returns on a new emission only, so this passes once the channel has joined again
        // after reconnecting.
        QVERIFY(subscribed.wait(15000));
        post(QStringLiteral("After the storm"));
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 10000);
        QCOMPARE(received.last().newRow.value(QStringLiteral("content")).toString(),
                 QStringLiteral("After the storm"));

        // A refreshed token is pushed to the joined channel, which keeps delivering.
        const Session refreshed = await(client->auth().refreshSession());
        // The stored session must hold the new refresh token, showing refreshSession replaced it.
        QCOMPARE(client->auth().currentSession()->refreshToken, refreshed.refreshToken);
        post(QStringLiteral("New token"));
        // A third delivery shows the channel still receives changes after the token change.
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 3, 10000);

        // Answered heartbeats keep the connection; an unanswered one would drop it.
        QSignalSpy dropped(&client->realtime(), &RealtimeClient::disconnected);
        // At 100 ms, about ten heartbeats go out during the one-second wait. Any that went
        // unanswered would emit disconnected.
        client->realtime().setHeartbeatInterval(std::chrono::milliseconds(100));
        QTest::qWait(1000);
        // The longer interval is restored before the spy is checked, so the test does not keep the
        // short interval.
        client->realtime().setHeartbeatInterval(std::chrono::seconds(25));
        QCOMPARE(dropped.count(), 0);
    }

    // The owner is scoped to the inner block. Destroying it must take the channel with it, so the
    // insert afterwards reaches no callback, though "*" with no filter would match it.
    void channelLeavesWithItsOwner()
    {
        QList<RealtimeChange> received;
        {
            QObject owner;
            auto *channel = client->channel(QStringLiteral("comments-realtime-x"), &owner);
            channel->onPostgresChanges(QStringLiteral("*"), QStringLiteral("public"), QStringLiteral("posts"),
                                       {}, [&](const RealtimeChange &change) { received << change; });
            QSignalSpy subscribed(channel, &RealtimeChannel::subscribed);
            channel->subscribe();
            QVERIFY(subscribed.wait(10000));
        }
        await(client->from(QStringLiteral("posts")).insert(privatePost(QStringLiteral("Unheard"))));
        // Absence cannot be polled for, so a fixed 500 ms gives a delivery time to arrive if the
        // channel were still joined.
        QTest::qWait(500);
        QVERIFY(received.isEmpty());
    }

    void storageUploadAndPublicUrl()
    {
        // The image bytes are uploaded and later expected back unchanged from the public URL.
        const QByteArray png = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQV"
                                                      "R42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
        // The first path segment is userId, the folder this user may write. The upload below into
        // a folder named for another id is refused.
        const QString path = userId + QStringLiteral("/avatar_1.png");
        await(client->storage().upload(QStringLiteral("avatars"), path, png, QStringLiteral("image/png")));
        // Replacing needs upsert; without it the second upload is refused.
        awaitError<BackendError>(
            client->storage().upload(QStringLiteral("avatars"), path, png, QStringLiteral("image/png")));
        // The trailing true asks for upsert, which replaces the existing object instead of being
        // refused.
        await(client->storage().upload(QStringLiteral("avatars"), path, png, QStringLiteral("image/png"),
                                       true));
        // Another user's folder is not ours to write.
        awaitError<BackendError>(client->storage().upload(
            QStringLiteral("avatars"), QStringLiteral("00000000-0000-4000-8000-000000000001/a.png"), png,
            QStringLiteral("image/png")));

        // The check pins the URL's path shape: bucket then object path under the public object
        // route.
        const QUrl url = client->storage().publicUrl(QStringLiteral("avatars"), path);
        QVERIFY(url.toString().endsWith(QStringLiteral("/storage/v1/object/public/avatars/") + path));
        // A plain network manager sends no session, so the download succeeds only because the
        // bucket serves public reads.
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(url));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        // Reading after finished returns the whole body, which must equal the uploaded bytes.
        QCOMPARE(reply->readAll(), png);
        delete reply;
    }
};

QTEST_GUILESS_MAIN(DataApiTest)
#include "tst_data_api.moc"
