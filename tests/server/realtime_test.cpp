// The realtime endpoint against the fixture stack: two users on their own sockets, the app's three kinds
// of channel, and what the endpoint does with bad input.

#include "test_support.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>
#include <functional>
#include <memory>

using namespace veloria::test;

namespace {

// Holds one frame from the server. The refs stay QJsonValue so that a null ref can be told apart
// from a text one.
struct Msg
{
    QJsonValue joinRef, ref;
    QString topic, event;
    QJsonObject payload;
};

// A Phoenix client over a raw QWebSocket, so the tests see every frame the server sends.
class Client
{
public:
    // v2 selects array frames and vsn 2.0.0; otherwise the client uses object frames and 1.0.0.
    // Every incoming text frame is decoded into the inbox in arrival order, and a disconnect sets
    // closed so that waits end early.
    explicit Client(bool v2 = true) : v2(v2)
    {
        QObject::connect(&ws, &QWebSocket::textMessageReceived, [this](const QString &text) {
            const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
            if (doc.isArray()) {
                const QJsonArray a = doc.array();
                // Array frames are read by position: join ref, ref, topic, event, payload.
                inbox.append({a[0], a[1], a[2].toString(), a[3].toString(), a[4].toObject()});
            } else {
                const QJsonObject o = doc.object();
                inbox.append({o.value("join_ref"), o.value("ref"), o.value("topic").toString(),
                              o.value("event").toString(), o.value("payload").toObject()});
            }
        });
        QObject::connect(&ws, &QWebSocket::disconnected, [this] { closed = true; });
    }

    // Builds the websocket URL from the stack's URL with the scheme switched to ws, and passes the
    // API key and serializer version as query items. It polls every 5 ms for up to 5 s and returns
    // false on timeout or when the server closed the socket first.
    bool open(const QByteArray &apiKey = readStack().anonKey)
    {
        QUrl url(readStack().url + "/realtime/v1/websocket");
        url.setScheme("ws");
        QUrlQuery q;
        q.addQueryItem("apikey", QString::fromUtf8(apiKey));
        q.addQueryItem("vsn", v2 ? "2.0.0" : "1.0.0");
        url.setQuery(q);
        ws.open(url);
        QDeadlineTimer deadline(5000);
        while (ws.state() != QAbstractSocket::ConnectedState && !closed && !deadline.hasExpired())
            QTest::qWait(5);
        return ws.state() == QAbstractSocket::ConnectedState;
    }

    QString push(const QString &topic, const QString &event, const QJsonObject &payload,
                 const QJsonValue &joinRef = QJsonValue::Null)
    {
        // Refs count up from 1 per client and are returned as text so that reply() can match the
        // answer.
        const QString ref = QString::number(nextRef++);
        QByteArray frame;
        // The same five fields go out as an array for V2 or as named keys for V1.
        if (v2)
            frame =
                QJsonDocument(QJsonArray{joinRef, ref, topic, event, payload}).toJson(QJsonDocument::Compact);
        else
            frame = QJsonDocument(QJsonObject{{"join_ref", joinRef},
                                              {"ref", ref},
                                              {"topic", topic},
                                              {"event", event},
                                              {"payload", payload}})
                        .toJson(QJsonDocument::Compact);
        ws.sendTextMessage(QString::fromUtf8(frame));
        return ref;
    }

    std::optional<Msg> waitFor(const std::function<bool(const Msg &)> &wanted, int timeoutMs = 5000)
    {
        // Scans the inbox oldest first and removes the first match, so messages this wait does not
        // want stay queued for later waits. The scan runs before the deadline and closed checks,
        // so a frame that arrived before the socket closed is still found.
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            for (qsizetype i = 0; i < inbox.size(); ++i)
                if (wanted(inbox[i]))
                    return inbox.takeAt(i);
            if (deadline.hasExpired() || closed)
                return std::nullopt;
            QTest::qWait(2);
        }
    }

    std::optional<Msg> reply(const QString &ref)
    {
        // Replies are matched by ref only, whatever their topic or status.
        return waitFor([&](const Msg &m) { return m.event == "phx_reply" && m.ref.toString() == ref; });
    }

    // Joins and returns the reply's payload; the join ref is the push ref.
    QJsonObject join(const QString &name, const QJsonArray &bindings, const QByteArray &token = {})
    {
        // The bindings go under config.postgres_changes. The access token is added only when one
        // is given, so an empty token sends no access_token field.
        QJsonObject payload{{"config", QJsonObject{{"postgres_changes", bindings}}}};
        if (!token.isEmpty())
            payload.insert("access_token", QString::fromUtf8(token));
        const QString topic = "realtime:" + name;
        // Records nextRef before push takes it, which makes the stored join ref equal to this
        // push's ref. A rejoin of the same topic overwrites the stored value.
        joinRefs[topic] = QString::number(nextRef);
        const QString ref = push(topic, "phx_join", payload, joinRefs[topic]);
        const auto r = reply(ref);
        // Without a reply it returns a placeholder status of "no reply", so status checks fail
        // showing that text instead of an empty value.
        return r ? r->payload : QJsonObject{{"status", "no reply"}};
    }

    // Every postgres_changes message that arrived for a topic so far, taken from the inbox.
    QList<Msg> changesOn(const QString &name)
    {
        QList<Msg> out;
        // The index advances only when nothing was taken, because takeAt shifts the later messages
        // down.
        for (qsizetype i = 0; i < inbox.size();)
            if (inbox[i].topic == "realtime:" + name && inbox[i].event == "postgres_changes")
                out.append(inbox.takeAt(i));
            else
                ++i;
        return out;
    }

    QWebSocket ws;
    // Frames received and not yet taken by waitFor or changesOn.
    QList<Msg> inbox;
    // The last join ref sent for each full topic name; pushes and leaves on a joined channel reuse
    // it.
    QHash<QString, QString> joinRefs;
    bool closed = false;
    bool v2;
    int nextRef = 1;
};

// Every binding is for the public schema. The filter key is added only when the filter is
// non-empty, so a binding without one covers the whole table.
QJsonObject binding(const QString &event, const QString &table, const QString &filter = {})
{
    QJsonObject b{{"event", event}, {"schema", "public"}, {"table", table}};
    if (!filter.isEmpty())
        b.insert("filter", filter);
    return b;
}

// The Prefer header makes the REST endpoint answer with the inserted rows. The first of them is
// returned so tests can read the stored row, including its id. A failed insert is only logged.
QJsonObject insertRow(const TestUser &user, const QString &table, const QJsonObject &row)
{
    Headers h = jsonHeaders(user.accessToken);
    h.append(std::pair<QByteArray, QByteArray>("Prefer", "return=representation"));
    const HttpResult r = request("POST", "/rest/v1/" + table, h, QJsonDocument(row).toJson());
    if (r.status != 201)
        qWarning() << "insert into" << table << "failed:" << r.status << r.body;
    return r.array().first().toObject();
}

// Returns the HTTP status; callers accept any 2xx by dividing by 100.
int patchRow(const TestUser &user, const QString &table, const QString &id, const QJsonObject &change)
{
    return request("PATCH", "/rest/v1/" + table + "?id=eq." + id, jsonHeaders(user.accessToken),
                   QJsonDocument(change).toJson())
        .status;
}

// Signs up a fresh user and inserts their profile, with a username built from the first six
// characters of the id.
TestUser communityUser()
{
    TestUser user = signUpUser(randomEmail());
    insertRow(user, "profiles", {{"id", user.id}, {"username", "user-" + user.id.left(6)}});
    return user;
}

// A token signed with the stack's own secret, for expiry cases the auth service never issues.
QByteArray mintToken(const QString &userId, qint64 expiresAt)
{
    // Signs with HS256 and the stack's secret. expiresAt is in seconds since the epoch, so a past
    // value gives a token that is already expired when it arrives.
    return makeToken(
        QJsonObject{{"alg", "HS256"}, {"typ", "JWT"}},
        QJsonObject{{"sub", userId}, {"role", "authenticated"}, {"aud", "authenticated"}, {"exp", expiresAt}},
        stackSecret());
}

// Every change committed before this call has been sent out once the marker post arrives on the
// client's fence channel: changes go out in commit order.
bool fence(Client &client, const TestUser &user)
{
    // The UUID makes the marker unique, so only this call's post matches the channel's content
    // filter, even while other tests post at the same time.
    const QString marker = "fence-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString name = "fence-" + marker;
    // Returns false at once when the fence channel cannot be joined.
    if (client.join(name, {binding("INSERT", "posts", "content=eq." + marker)}, user.accessToken)
            .value("status") != "ok")
        return false;
    // The marker post is private; the user's own channel still receives it.
    insertRow(user, "posts", {{"content", marker}, {"visibility", "private"}});
    const bool arrived = client
                             .waitFor([&](const Msg &m) {
                                 return m.topic == "realtime:" + name && m.event == "postgres_changes";
                             })
                             .has_value();
    // Leaves the fence channel again. Its leave reply is not awaited and stays in the inbox.
    client.push("realtime:" + name, "phx_leave", {}, client.joinRefs["realtime:" + name]);
    return arrived;
}

// Error replies carry their reason under response.reason.
QString reasonOf(const QJsonObject &reply)
{
    return reply.value("response").toObject().value("reason").toString();
}
QString reasonOf(const std::optional<Msg> &reply)
{
    // A missing reply reads as "no reply", so a failing comparison shows why it failed.
    return reply ? reasonOf(reply->payload) : "no reply";
}
QString statusOf(const std::optional<Msg> &reply)
{
    return reply ? reply->payload.value("status").toString() : "no reply";
}

} // namespace

// Runs against the fixture stack over real sockets. Rows written by other tests can arrive too, so
// most waits pick messages by a row id created in the same test.
class RealtimeTest : public QObject
{
    Q_OBJECT
private slots:
    void twoUsersSeeExactlyWhatRowSecurityAllows()
    {
        // Two fresh users, each with a profile, on separate sockets.
        const TestUser alice = communityUser(), bob = communityUser();
        Client a, b;
        QVERIFY(a.open());
        QVERIFY(b.open());
        // The feed binds every event on posts, likes and comments, without filters.
        const QJsonArray feed{binding("*", "posts"), binding("*", "likes"), binding("*", "comments")};
        QCOMPARE(a.join("activity-" + alice.id,
                        {binding("INSERT", "activity_notifications", "user_id=eq." + alice.id)},
                        alice.accessToken)
                     .value("status"),
                 "ok");
        QCOMPARE(a.join("community-feed", feed, alice.accessToken).value("status"), "ok");
        QCOMPARE(b.join("activity-" + bob.id,
                        {binding("INSERT", "activity_notifications", "user_id=eq." + bob.id)},
                        bob.accessToken)
                     .value("status"),
                 "ok");
        // Bob asks for Alice's notifications: the filter matches, row-level security must not.
        QCOMPARE(
            b.join("spy", {binding("*", "activity_notifications", "user_id=eq." + alice.id)}, bob.accessToken)
                .value("status"),
            "ok");
        // Bob's feed reply is kept in full because it lists one entry per binding. Each entry has
        // the id that later change messages quote in ids.
        const QJsonObject bobFeed = b.join("community-feed", feed, bob.accessToken);
        QCOMPARE(bobFeed.value("status"), "ok");
        const QJsonArray bobIds = bobFeed.value("response").toObject().value("postgres_changes").toArray();
        QCOMPARE(bobIds.size(), 3);

        // The first post uses the table's default visibility, which Bob's feed is expected to
        // show; the second post is private.
        const QJsonObject shared = insertRow(alice, "posts", {{"content", "Grace"}});
        const QJsonObject hidden =
            insertRow(alice, "posts", {{"content", "Private"}, {"visibility", "private"}});
        // Bob's like on Alice's post is what produces Alice's activity notification checked below.
        const QJsonObject like = insertRow(bob, "likes", {{"post_id", shared.value("id")}});
        QVERIFY(!like.isEmpty());

        // Alice's activity channel gets the like's notification, addressed to her.
        const auto notice = a.waitFor([&](const Msg &m) {
            return m.topic == "realtime:activity-" + alice.id && m.event == "postgres_changes";
        });
        QVERIFY(notice);
        const QJsonObject data = notice->payload.value("data").toObject();
        QCOMPARE(data.value("type"), "INSERT");
        QCOMPARE(data.value("table"), "activity_notifications");
        QCOMPARE(data.value("record").toObject().value("user_id").toString(), alice.id);
        QCOMPARE(data.value("record").toObject().value("type"), "like");
        QVERIFY(!data.value("commit_timestamp").toString().isEmpty());
        // Each change lists its columns with their names and types.
        QVERIFY(data.value("columns").toArray().contains(QJsonObject{{"name", "user_id"}, {"type", "uuid"}}));

        // Both feeds get the like; only Alice's feed gets her private post.
        QVERIFY(a.waitFor([&](const Msg &m) {
            return m.event == "postgres_changes" && m.payload["data"]["record"]["id"] == like.value("id");
        }));
        // Fencing both sockets ensures every change above has been delivered before changesOn
        // drains Bob's feed, so a missing change really was withheld.
        QVERIFY(fence(a, alice));
        QVERIFY(fence(b, bob));
        QList<Msg> seen = b.changesOn("community-feed");
        QStringList bobSaw;
        for (const Msg &m : seen) {
            bobSaw << m.payload["data"]["table"].toString() + ":" +
                          m.payload["data"]["record"]["id"].toString();
            // Ids name the binding the change matched, as the join reply gave them.
            const QJsonValue id = m.payload["ids"].toArray().first();
            QVERIFY(std::any_of(bobIds.begin(), bobIds.end(),
                                [&](const QJsonValue &x) { return x["id"] == id; }));
        }
        QVERIFY2(bobSaw.contains("posts:" + shared.value("id").toString()), qPrintable(bobSaw.join(' ')));
        QVERIFY2(bobSaw.contains("likes:" + like.value("id").toString()), qPrintable(bobSaw.join(' ')));
        QVERIFY2(!bobSaw.contains("posts:" + hidden.value("id").toString()), qPrintable(bobSaw.join(' ')));
        // Checks that Alice's private post reached her, searching her whole remaining inbox.
        QVERIFY(std::any_of(a.inbox.begin(), a.inbox.end(), [&](const Msg &m) {
            return m.payload["data"]["record"]["id"] == hidden.value("id");
        }));
        // The spy channel's filter names Alice, yet Bob receives none of her notifications on it.
        QCOMPARE(b.changesOn("activity-" + bob.id).size(), 0);
        QCOMPARE(b.changesOn("spy").size(), 0);

        // Unliking is a delete: it reaches the feed with the key of the old row only.
        QCOMPARE(request("DELETE", "/rest/v1/likes?id=eq." + like.value("id").toString(),
                         apiHeaders(bob.accessToken))
                         .status /
                     100,
                 2);
        // The delete is recognised by the id in old_record, because a delete carries no record.
        const auto unliked = a.waitFor([&](const Msg &m) {
            return m.payload["data"]["type"] == "DELETE" &&
                   m.payload["data"]["old_record"]["id"] == like.value("id");
        });
        QVERIFY(unliked);
        const QJsonObject likeKey{{"id", like.value("id")}};
        QCOMPARE(unliked->payload["data"]["old_record"].toObject(), likeKey);
        QVERIFY(!unliked->payload["data"].toObject().contains("record"));
    }

    void commentChangesReachOnlyTheirPost()
    {
        // Bob comments on Alice's posts while Alice listens on one channel per post, each filtered
        // by post_id.
        const TestUser alice = communityUser(), bob = communityUser();
        const QString first = insertRow(alice, "posts", {{"content", "first"}}).value("id").toString();
        const QString second = insertRow(alice, "posts", {{"content", "second"}}).value("id").toString();
        Client a;
        QVERIFY(a.open());
        for (const QString &post : {first, second})
            QCOMPARE(a.join("comments-realtime-" + post, {binding("*", "comments", "post_id=eq." + post)},
                            alice.accessToken)
                         .value("status"),
                     "ok");

        // The order is a comment on the second post, then a comment on the first, then an edit of
        // the first.
        const QString onSecond =
            insertRow(bob, "comments", {{"post_id", second}, {"content", "amen"}}).value("id").toString();
        const QString onFirst =
            insertRow(bob, "comments", {{"post_id", first}, {"content", "praying"}}).value("id").toString();
        QCOMPARE(patchRow(bob, "comments", onFirst, {{"content", "praying for you"}}) / 100, 2);
        // After the fence, all three of those changes have arrived.
        QVERIFY(fence(a, alice));

        const QList<Msg> firstChanges = a.changesOn("comments-realtime-" + first);
        const QList<Msg> secondChanges = a.changesOn("comments-realtime-" + second);
        // The first post's channel gets the insert and then the update, in commit order; the
        // second post's channel gets only its insert.
        QCOMPARE(firstChanges.size(), 2);
        QCOMPARE(firstChanges[0].payload["data"]["record"]["id"].toString(), onFirst);
        QCOMPARE(firstChanges[1].payload["data"]["type"], "UPDATE");
        QCOMPARE(firstChanges[1].payload["data"]["record"]["content"], "praying for you");
        const QJsonObject commentKey{{"id", onFirst}};
        // The update's old_record holds only the key, not the old content.
        QCOMPARE(firstChanges[1].payload["data"]["old_record"].toObject(), commentKey);
        QCOMPARE(secondChanges.size(), 1);
        QCOMPARE(secondChanges[0].payload["data"]["record"]["id"].toString(), onSecond);
    }

    // Each binding of one channel tries one operator on the new post; the event names the bindings that
    // matched it.
    void filtersCompareWithEveryOperator()
    {
        const TestUser alice = communityUser();
        // One minute before now, so the new post's created_at is later: gt matches and lte does
        // not.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
        // A unique content, so the eq and in cases can match only this post.
        const QString content = "Hope " + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Each case pairs a filter with whether the new post must match it. Appending "~" gives a
        // longer string that begins with the content, and a string sorts before any longer string
        // it begins, so lt matches. The likes_count cases expect a new post to start at 0.
        const QList<std::pair<QString, bool>> cases{
            {"content=eq." + content, true},
            {"content=neq." + content, false},
            {"content=lt." + content + "~", true},
            {"content=lte." + content, true},
            {"content=gt." + content, false},
            {"content=gte." + content, true},
            {"content=in.(a, \"" + content + "\", b)", true},
            {"content=in.(a,b)", false},
            {"likes_count=lt.10", true}, // numbers compare as numbers: 0 < 10, though "0" > "10"
            {"likes_count=gt.0", false},
            {"likes_count=in.(0,1)", true},
            {"created_at=gt." + before.toString(Qt::ISODate), true},
            {"created_at=lte." + before.toString(Qt::ISODate), false},
        };
        QJsonArray bindings;
        for (const auto &c : cases)
            bindings.append(binding("INSERT", "posts", c.first));
        Client a;
        QVERIFY(a.open());
        const QJsonObject joined = a.join("operators", bindings, alice.accessToken);
        QCOMPARE(joined.value("status"), "ok");
        // The reply lists the bindings in the order they were sent, so bound[i] belongs to
        // cases[i].
        const QJsonArray bound = joined["response"]["postgres_changes"].toArray();
        QCOMPARE(bound.size(), cases.size());

        const QJsonObject post = insertRow(alice, "posts", {{"content", content}});
        const auto change = a.waitFor([&](const Msg &m) {
            return m.event == "postgres_changes" && m.payload["data"]["record"]["id"] == post["id"];
        });
        QVERIFY(change);
        // Each binding's id must be in the change's ids exactly when its case expects a match.
        const QJsonArray ids = change->payload["ids"].toArray();
        for (qsizetype i = 0; i < cases.size(); ++i)
            QVERIFY2(ids.contains(bound[i]["id"]) == cases[i].second, qPrintable(cases[i].first));
    }

    // Who removed a like must not show: a delete reaches every delete binding of the table whatever its
    // filter on other columns says, carrying the key only; a filter on the key still applies.
    void deletesRevealOnlyTheKey()
    {
        // Alice likes her own private post, and Bob subscribes to deletes on likes with four
        // filters.
        const TestUser alice = communityUser(), bob = communityUser();
        const QJsonObject post = insertRow(alice, "posts", {{"content", "Mercy"}, {"visibility", "private"}});
        const QJsonObject like = insertRow(alice, "likes", {{"post_id", post["id"]}});
        const QString likeId = like["id"].toString();
        // The filters are on Alice's user_id, on Bob's user_id, on the like's id, and on a random
        // id that matches nothing.
        const QStringList filters{"user_id=eq." + alice.id, "user_id=eq." + bob.id, "id=eq." + likeId,
                                  "id=eq." + QUuid::createUuid().toString(QUuid::WithoutBraces)};
        // Bob's user_id filter matches even though the like was Alice's; only the random id fails.
        const QList<bool> expected{true, true, true, false};
        QJsonArray bindings;
        for (const QString &filter : filters)
            bindings.append(binding("DELETE", "likes", filter));
        Client b;
        QVERIFY(b.open());
        const QJsonObject joined = b.join("unlikes", bindings, bob.accessToken);
        QCOMPARE(joined.value("status"), "ok");
        const QJsonArray bound = joined["response"]["postgres_changes"].toArray();

        // Alice removes the like.
        QCOMPARE(request("DELETE", "/rest/v1/likes?id=eq." + likeId, apiHeaders(alice.accessToken)).status /
                     100,
                 2);
        const auto removed = b.waitFor([&](const Msg &m) {
            return m.event == "postgres_changes" && m.payload["data"]["old_record"]["id"] == likeId;
        });
        QVERIFY(removed);
        const QJsonObject data = removed->payload["data"].toObject();
        // The old record holds the id and nothing else, not even user_id.
        QCOMPARE(data["old_record"].toObject(), (QJsonObject{{"id", likeId}}));
        QVERIFY(!data.contains("record"));
        const QJsonArray ids = removed->payload["ids"].toArray();
        for (qsizetype i = 0; i < filters.size(); ++i)
            QVERIFY2(ids.contains(bound[i]["id"]) == expected[i], qPrintable(filters[i]));
    }

    void rowsTooLargeForANotificationAreReadBack()
    {
        const TestUser alice = communityUser();
        Client a;
        QVERIFY(a.open());
        QCOMPARE(a.join("community-feed", {binding("INSERT", "posts")}, alice.accessToken).value("status"),
                 "ok");
        // The content is 20000 characters; the change must still deliver all of it.
        const QString content(20000, QLatin1Char('x'));
        const QJsonObject post = insertRow(alice, "posts", {{"content", content}});
        const auto change =
            a.waitFor([&](const Msg &m) { return m.payload["data"]["record"]["id"] == post["id"]; });
        QVERIFY(change);
        QCOMPARE(change->payload["data"]["record"]["content"].toString(), content);
    }

    void speaksBothSerializers_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::newRow("2.0.0 arrays") << true;
        QTest::newRow("1.0.0 objects") << false;
    }
    // One pass per serializer covering heartbeat, join, change and leave.
    void speaksBothSerializers()
    {
        QFETCH(bool, v2);
        const TestUser alice = communityUser();
        Client c(v2);
        QVERIFY(c.open());
        // Heartbeats go to the "phoenix" topic without a join ref.
        const QString beat = c.push("phoenix", "heartbeat", {});
        const auto pong = c.reply(beat);
        QVERIFY(pong);
        QCOMPARE(statusOf(pong), "ok");

        const QJsonObject joined = c.join("community-feed", {binding("*", "posts")}, alice.accessToken);
        QCOMPARE(joined.value("status"), "ok");
        const QJsonObject bound = joined["response"]["postgres_changes"][0].toObject();
        QCOMPARE(bound.value("table"), "posts");
        QCOMPARE(bound.value("event"), "*");
        // Binding ids come back as JSON numbers.
        QVERIFY(bound.value("id").isDouble());
        // After the join, the server also sends a system message with status ok on the channel.
        const auto system = c.waitFor([](const Msg &m) { return m.event == "system"; });
        QVERIFY(system);
        QCOMPARE(system->payload.value("status"), "ok");

        // Other tests post at the same time: wait for this test's own row.
        const QString post = insertRow(alice, "posts", {{"content", "hello"}}).value("id").toString();
        const auto change = c.waitFor([&post](const Msg &m) {
            return m.event == "postgres_changes" && m.payload["data"]["record"]["id"].toString() == post;
        });
        QVERIFY(change);
        // The change carries the channel's join ref, which is the ref of the join push.
        QCOMPARE(change->joinRef.toString(), c.joinRefs["realtime:community-feed"]);
        QCOMPARE(change->payload["data"]["record"]["id"].toString(), post);

        // Leaving is answered, then the channel is closed and gets nothing more.
        const QString leave =
            c.push("realtime:community-feed", "phx_leave", {}, c.joinRefs["realtime:community-feed"]);
        QCOMPARE(statusOf(c.reply(leave)), "ok");
        // After answering the leave, the server closes the channel with phx_close.
        QVERIFY(c.waitFor([](const Msg &m) { return m.event == "phx_close"; }));
        // The topic is gone after the close, so an access_token push to it is refused.
        const QString stray = c.push("realtime:community-feed", "access_token", {{"access_token", "x"}});
        QCOMPARE(reasonOf(c.reply(stray)), "unmatched topic");
    }

    void badJoinsGetErrorReplies_data()
    {
        QTest::addColumn<QJsonArray>("bindings");
        QTest::addColumn<int>("tokenKind"); // 0 the user's, 1 forged, 2 expired
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown table")
            << QJsonArray{binding("*", "no_such_table")} << 0 << "Unable to subscribe";
        QTest::newRow("table outside the publication")
            << QJsonArray{binding("*", "journals")} << 0 << "Unable to subscribe";
        QTest::newRow("unknown filter column")
            << QJsonArray{binding("*", "comments", "nope=eq.1")} << 0 << "column \"nope\" does not exist";
        QTest::newRow("unknown operator")
            << QJsonArray{binding("*", "comments", "post_id=like.1")} << 0 << "must be one of eq, neq";
        QTest::newRow("bad event") << QJsonArray{binding("TRUNCATE", "comments")} << 0 << "event must be";
        QJsonArray flood;
        // 101 copies of the same binding in one join.
        for (int i = 0; i < 101; ++i)
            flood.append(binding("*", "posts"));
        QTest::newRow("too many bindings") << flood << 0 << "Too many postgres_changes bindings";
        QTest::newRow("forged token") << QJsonArray{binding("*", "posts")} << 1 << "Invalid token";
        QTest::newRow("expired token") << QJsonArray{binding("*", "posts")} << 2 << "Token has expired";
    }
    void badJoinsGetErrorReplies()
    {
        QFETCH(QJsonArray, bindings);
        QFETCH(int, tokenKind);
        QFETCH(QString, reason);
        // A fresh user for each row.
        const TestUser user = signUpUser(randomEmail());
        QByteArray token = user.accessToken;
        // Keeps the header and claims and replaces the signature after the last dot with "AAAA",
        // so only the signature check can reject this token.
        if (tokenKind == 1)
            token = token.left(token.lastIndexOf('.') + 1) + "AAAA";
        // A token that expired 30 seconds ago.
        if (tokenKind == 2)
            token = mintToken(user.id, QDateTime::currentSecsSinceEpoch() - 30);
        Client c;
        QVERIFY(c.open());
        const QJsonObject reply = c.join("bad", bindings, token);
        // Each failure must come back as an error reply, not as a closed socket.
        QCOMPARE(reply.value("status"), "error");
        QVERIFY2(reasonOf(reply).contains(reason), qPrintable(reasonOf(reply)));
        // The socket stays usable.
        QCOMPARE(statusOf(c.reply(c.push("phoenix", "heartbeat", {}))), "ok");
    }

    void expiredTokensCloseTheChannel()
    {
        const TestUser user = signUpUser(randomEmail());
        Client c;
        QVERIFY(c.open());
        // Expires 2 s from now. The join succeeds because the token is still valid when it is
        // checked.
        const QByteArray shortLived = mintToken(user.id, QDateTime::currentSecsSinceEpoch() + 2);
        QCOMPARE(c.join("short", {binding("*", "posts")}, shortLived).value("status"), "ok");
        // A second channel with the user's normal token, which must outlive the first.
        QCOMPARE(c.join("swapped", {binding("*", "posts")}, user.accessToken).value("status"), "ok");

        // Waits up to 6 s, longer than the token's 2 s lifetime, for the expiry notice on the
        // short channel only.
        const auto notice = c.waitFor(
            [](const Msg &m) {
                return m.topic == "realtime:short" && m.event == "system" &&
                       m.payload.value("status") == "error";
            },
            6000);
        QVERIFY(notice);
        QVERIFY(notice->payload.value("message").toString().startsWith("Token has expired"));
        // The expiry notice is followed by phx_close for that channel.
        QVERIFY(
            c.waitFor([](const Msg &m) { return m.topic == "realtime:short" && m.event == "phx_close"; }));

        // A refreshed token keeps a channel; a bad one closes it.
        const QString ok =
            c.push("realtime:swapped", "access_token",
                   {{"access_token", QString::fromUtf8(user.accessToken)}}, c.joinRefs["realtime:swapped"]);
        // A valid refresh is acknowledged with ok.
        QCOMPARE(statusOf(c.reply(ok)), "ok");
        // No reply is awaited for the invalid token, only the channel's close.
        c.push("realtime:swapped", "access_token", {{"access_token", "not-a-token"}},
               c.joinRefs["realtime:swapped"]);
        QVERIFY(
            c.waitFor([](const Msg &m) { return m.topic == "realtime:swapped" && m.event == "phx_close"; }));
    }

    // The expected codes are the standard WebSocket close codes for invalid payload data (1007),
    // unsupported data (1003) and a message too big (1009).
    void malformedFramesCloseTheSocket_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("binary");
        QTest::addColumn<int>("code");
        QTest::newRow("not json") << QByteArray("{{{") << false << 1007;
        QTest::newRow("wrong shape") << QByteArray(R"({"topic":"phoenix"})") << false << 1007;
        QTest::newRow("binary") << QByteArray("\x01\x02", 2) << true << 1003;
        // 2 MiB of spaces.
        QTest::newRow("oversized") << QByteArray(2 * 1024 * 1024, ' ') << false << 1009;
    }
    // Frames go straight onto the socket, bypassing push, so even invalid shapes reach the server.
    void malformedFramesCloseTheSocket()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, binary);
        QFETCH(int, code);
        Client c;
        QVERIFY(c.open());
        if (binary)
            c.ws.sendBinaryMessage(frame);
        else
            c.ws.sendTextMessage(QString::fromUtf8(frame));
        // Polls until the disconnected signal has set closed.
        QTRY_VERIFY_WITH_TIMEOUT(c.closed, 5000);
        QCOMPARE(int(c.ws.closeCode()), code);
        // The server is unharmed.
        Client next;
        QVERIFY(next.open());
        QCOMPARE(statusOf(next.reply(next.push("phoenix", "heartbeat", {}))), "ok");
    }

    void socketsWithoutAValidApiKeyAreClosed()
    {
        Client c;
        // The result of open is not checked; the test only requires that the socket ends up closed
        // with 1008, the policy-violation code.
        c.open("not-a-key");
        QTRY_VERIFY_WITH_TIMEOUT(c.closed, 5000);
        QCOMPARE(int(c.ws.closeCode()), 1008);
    }

    void bindingsAreCappedPerConnection()
    {
        const TestUser user = signUpUser(randomEmail());
        // Builds count bindings, each with a distinct post_id filter.
        auto many = [](int count) {
            QJsonArray bindings;
            for (int i = 0; i < count; ++i)
                bindings.append(binding("*", "comments", "post_id=eq." + QString::number(i)));
            return bindings;
        };
        Client c;
        QVERIFY(c.open());
        // 60 + 41 = 101 bindings on one socket is refused, while 60 + 40 = 100 is accepted.
        QCOMPARE(c.join("first", many(60), user.accessToken).value("status"), "ok");
        const QJsonObject over = c.join("second", many(41), user.accessToken);
        QCOMPARE(over.value("status"), "error");
        QVERIFY2(reasonOf(over).contains("Too many postgres_changes bindings on this connection"),
                 qPrintable(reasonOf(over)));
        QCOMPARE(c.join("second", many(40), user.accessToken).value("status"), "ok");
        // Rejoining a topic gives its bindings back first.
        QCOMPARE(c.join("first", many(60), user.accessToken).value("status"), "ok");
    }

    // Join checks run away from the HTTP front: while sockets flood the endpoint with joins of many
    // bindings each, the cheapest route keeps answering.
    void httpKeepsAnsweringDuringAJoinStorm()
    {
        // Each join asks for 100 filtered bindings on comments.
        const TestUser user = signUpUser(randomEmail());
        QJsonArray bindings;
        for (int i = 0; i < 100; ++i)
            bindings.append(binding("*", "comments", "post_id=eq." + QString::number(i)));
        const QJsonObject payload{{"access_token", QString::fromUtf8(user.accessToken)},
                                  {"config", QJsonObject{{"postgres_changes", bindings}}}};
        std::vector<std::unique_ptr<Client>> storm;
        // Five sockets, each pushing 100 joins on distinct topics: 500 joins of 100 bindings each.
        for (int s = 0; s < 5; ++s) {
            storm.push_back(std::make_unique<Client>());
            QVERIFY(storm.back()->open());
        }
        for (auto &client : storm)
            for (int j = 0; j < 100; ++j)
                client->push("realtime:storm-" + QString::number(j), "phx_join", payload, QString::number(j));

        QElapsedTimer clock;
        clock.start();
        qint64 slowest = 0;
        int answered = 0;
        // Sends health checks one after another for 2 s, recording the slowest answer.
        while (clock.elapsed() < 2000) {
            QElapsedTimer one;
            one.start();
            QCOMPARE(request("GET", "/auth/v1/health").status, 200);
            slowest = std::max(slowest, one.elapsed());
            ++answered;
        }
        // Every check must answer in under 500 ms, and more than 10 must finish within the 2 s.
        QVERIFY2(slowest < 500, qPrintable(QStringLiteral("slowest health answer %1 ms").arg(slowest)));
        QVERIFY(answered > 10);
        // The storm was answered too, without harm to the endpoint.
        QVERIFY(storm.front()->waitFor([](const Msg &m) { return m.event == "phx_reply"; }));
        QCOMPARE(statusOf(storm.front()->reply(storm.front()->push("phoenix", "heartbeat", {}))), "ok");
    }

    void floodsOfJoinsAreLimited()
    {
        Client c;
        QVERIFY(c.open());
        // Joins without bindings cost the server nothing but the count.
        for (int i = 0; i < 100; ++i)
            c.push("realtime:flood-" + QString::number(i), "phx_join", {}, QString::number(i));
        // The 100 joins above carry no bindings and are not awaited. This 101st join within the
        // same second is refused on rate.
        const QString tooFast = c.push("realtime:flood-x", "phx_join", {}, "x");
        QCOMPARE(reasonOf(c.reply(tooFast)), "Too many joins per second");
        // Waits past one second so the rate limit no longer applies; the earlier joins now trip
        // the channel count instead.
        QTest::qWait(1100);
        const QString tooMany = c.push("realtime:flood-y", "phx_join", {}, "y");
        QCOMPARE(reasonOf(c.reply(tooMany)), "Too many channels");
        // Rejoining a topic it already has replaces that channel, within the limit.
        const QString again = c.push("realtime:flood-0", "phx_join", {}, "z");
        // A rejoin of flood-0 replaces the existing channel rather than adding one, so it succeeds
        // at the limit.
        QCOMPARE(statusOf(c.reply(again)), "ok");
    }
};

// Runs the slots without a GUI application; the .moc include supplies the meta-object code for the
// Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(RealtimeTest)
#include "realtime_test.moc"
