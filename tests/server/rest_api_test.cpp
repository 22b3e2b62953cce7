// The data API over HTTP against the fixture stack: reads, embeds, filters, paging, single objects,
// writes and upserts, row-level security and bad input.
#include "test_support.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>
#include <QUrl>

using namespace veloria::test;

namespace {

// Serializes a JSON value to compact bytes. An array stays an array; anything else goes through
// toObject, so a scalar or null comes out as "{}". The result serves both as a request body and,
// at the end of schemaChangesAreServedAtOnce, as the exact bytes an answer is compared against.
QByteArray compact(const QJsonValue &v)
{
    return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

// Sends one data API request under /rest/v1/. It uses jsonHeaders only when there is a body, so
// GET, HEAD and body-less DELETE go out with apiHeaders. Tests pass an empty token (QByteArray()
// or {}) to ask as an anonymous client.
HttpResult rest(const QByteArray &method, const QString &pathAndQuery, const QByteArray &token,
                const QByteArray &body = {}, const Headers &extra = {})
{
    Headers h = body.isEmpty() ? apiHeaders(token) : jsonHeaders(token);
    // The caller's extra headers go after the base ones; this is how Prefer, Range and Accept
    // reach single requests.
    h += extra;
    return request(method, "/rest/v1/" + pathAndQuery, h, body);
}

// Overload for JSON bodies. A QJsonObject or QJsonArray argument picks this one and a QByteArray
// picks the other. An empty JSON array still compacts to "[]", which is not empty, so it goes out
// with jsonHeaders.
HttpResult rest(const QByteArray &method, const QString &pathAndQuery, const QByteArray &token,
                const QJsonValue &body, const Headers &extra = {})
{
    return rest(method, pathAndQuery, token, compact(body), extra);
}

// Asks for the written rows back in the answer; the initTestCase posts rely on it to learn their
// new ids.
const Headers representation{{"Prefer", "return=representation"}};
// Asks for one object instead of an array; singleObject also combines it with representation
// through Headers' operator+.
const Headers objectAccept{{"Accept", "application/vnd.pgrst.object+json"}};

// The values of one key over an array answer, in order.
QStringList column(const HttpResult &r, const QString &key)
{
    // Turns every row's value into a string, so numbers compare as text: a JSON 2 becomes "2". A
    // key the row lacks is Undefined rather than null, so it becomes an empty string, not "null".
    QStringList out;
    for (const QJsonValue &row : r.array()) {
        const QJsonValue v = row.toObject().value(key);
        out << (v.isNull() ? QStringLiteral("null") : v.toVariant().toString());
    }
    return out;
}

// Status plus at most the first 400 bytes of the body, so a failure message stays readable even
// for large answers.
QString describe(const HttpResult &r)
{
    return QString::number(r.status) + u' ' + QString::fromUtf8(r.body.left(400));
}

// A signed-up user together with the unique username written to that user's profile.
struct Person
{
    TestUser user;
    QString name;
};

Person newPerson(const QString &name)
{
    // The profile is upserted on id with merge-duplicates, so it ends as this name whether or not
    // a row for the id already exists; return=minimal makes the expected answer 201 with no body.
    Person p{signUpUser(randomEmail()), name};
    // Every person has a profile with a unique name, so tests can embed and filter on it.
    const HttpResult r = rest("POST", "profiles?on_conflict=id", p.user.accessToken,
                              QJsonObject{{"id", p.user.id}, {"username", name}},
                              {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
    // qFail only records the failure and does not leave this helper, so initTestCase still gets a
    // Person back and carries on.
    if (r.status != 201)
        QTest::qFail(qPrintable("profile: " + describe(r)), __FILE__, __LINE__);
    return p;
}

QString unique(const QString &stem)
{
    // A random 32-bit suffix keeps names from colliding across runs against the same stack; a
    // repeat is unlikely but not ruled out.
    return stem + u'-' + QString::number(QRandomGenerator::global()->generate());
}

} // namespace

// Qt runs the slots in declaration order, all sharing the fixture built in initTestCase. Later
// slots depend on Alice's four tasks staying unchanged: rowLevelSecurity re-reads them and
// survivesBadInput expects "a pray" first. So any slot that writes to tasks must leave those rows
// as they are.
class RestApiTest : public QObject
{
    Q_OBJECT

    Person alice, bob;
    // bobPost is created without a visibility field, so its visibility is whatever the table gives
    // it by default.
    QString alicePost, bobPost; // public posts
    QString taskDate = QStringLiteral("2031-05-0");

private slots:
    void initTestCase()
    {
        // Called before any sign-up, so every request below runs against a stack that has already
        // been read.
        readStack();
        alice = newPerson(unique("alice"));
        bob = newPerson(unique("bob"));
        // Alice's tasks: a small table to filter and sort. Priority is null on one of them.
        const QJsonArray tasks{
            QJsonObject{
                {"title", "a pray"}, {"task_date", "2031-05-01"}, {"priority", "high"}, {"is_done", true}},
            QJsonObject{
                {"title", "b read"}, {"task_date", "2031-05-02"}, {"priority", "low"}, {"is_done", false}},
            QJsonObject{{"title", "c walk, then rest"},
                        {"task_date", "2031-05-03"},
                        {"priority", QJsonValue()},
                        {"is_done", false}},
            QJsonObject{{"title", "d write"},
                        {"task_date", "2031-05-04"},
                        {"priority", "medium"},
                        {"is_done", false}}};
        const HttpResult t = rest("POST", "tasks", alice.user.accessToken, tasks);
        // No Prefer header, so a successful bulk insert answers 201 with an empty body.
        QVERIFY2(t.status == 201 && t.body.isEmpty(), qPrintable(describe(t)));

        HttpResult p =
            rest("POST", "posts", alice.user.accessToken,
                 QJsonObject{{"content", "alice says hi"}, {"visibility", "public"}}, representation);
        // With return=representation the new row comes back inside an array, hence array().at(0)
        // to read its id.
        QCOMPARE(p.status, 201);
        alicePost = p.array().at(0)["id"].toString();
        p = rest("POST", "posts", bob.user.accessToken, QJsonObject{{"content", "bob says hi"}},
                 representation);
        bobPost = p.array().at(0)["id"].toString();
        // Bob's comment on Alice's post is the only comment in the fixture. selectAliasesAndEmbeds
        // relies on it to expect exactly one comment by Bob, and !inner relies on it to keep
        // alicePost and drop bobPost.
        const HttpResult c = rest("POST", "comments", bob.user.accessToken,
                                  QJsonObject{{"post_id", alicePost}, {"content", "amen"}});
        QVERIFY2(c.status == 201, qPrintable(describe(c)));
    }

    void filtersAndOrder_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("titles");
        // Each row pairs a query with the titles expected in order. Every filter row builds on
        // this base with order=title.asc, so a set-valued result still compares as a fixed list.
        const QString all = "select=title&order=title.asc";
        QTest::newRow("all, ascending")
            << all << QStringList{"a pray", "b read", "c walk, then rest", "d write"};
        QTest::newRow("descending") << "select=title&order=title.desc"
                                    << QStringList{"d write", "c walk, then rest", "b read", "a pray"};
        QTest::newRow("eq") << all + "&priority=eq.low" << QStringList{"b read"};
        // Only a (high) and d (medium) come back; c has a null priority, and a comparison with
        // null is never true.
        QTest::newRow("neq leaves out null") << all + "&priority=neq.low" << QStringList{"a pray", "d write"};
        QTest::newRow("lt on a date") << all + "&task_date=lt.2031-05-02" << QStringList{"a pray"};
        QTest::newRow("gte and lte together") << all + "&task_date=gte.2031-05-02&task_date=lte.2031-05-03"
                                              << QStringList{"b read", "c walk, then rest"};
        QTest::newRow("is null") << all + "&priority=is.null" << QStringList{"c walk, then rest"};
        QTest::newRow("not is null") << all + "&priority=not.is.null"
                                     << QStringList{"a pray", "b read", "d write"};
        QTest::newRow("is true") << all + "&is_done=is.true" << QStringList{"a pray"};
        // %22 is a double quote, so the comma inside "c walk, then rest" stays part of one value
        // instead of splitting the list.
        QTest::newRow("in with a quoted comma") << all + "&title=in.(%22c walk, then rest%22,d write)"
                                                << QStringList{"c walk, then rest", "d write"};
        // An empty list matches no row rather than failing.
        QTest::newRow("empty in") << all + "&title=in.()" << QStringList{};
        // * is the wildcard, and every title contains an r (pray, read, rest, write), so all four
        // match.
        QTest::newRow("like") << all + "&title=like.*r*"
                              << QStringList{"a pray", "b read", "c walk, then rest", "d write"};
        QTest::newRow("ilike") << all + "&title=ilike.B*" << QStringList{"b read"};
        QTest::newRow("or") << all + "&or=(priority.eq.high,task_date.gt.2031-05-03)"
                            << QStringList{"a pray", "d write"};
        // Null priority gives c; not done and medium gives d; a matches neither branch.
        QTest::newRow("or with nested and")
            << all + "&or=(priority.is.null,and(is_done.is.false,priority.eq.medium))"
            << QStringList{"c walk, then rest", "d write"};
        // Negating the or drops a (high) and c (null), which leaves b and d.
        QTest::newRow("not.or") << all + "&not.or=(priority.eq.high,priority.is.null)"
                                << QStringList{"b read", "d write"};
        // With nulls first c leads, and then the expected list runs medium, low, high, which is d,
        // b, a.
        QTest::newRow("nulls first") << "select=title&order=priority.desc.nullsfirst"
                                     << QStringList{"c walk, then rest", "d write", "b read", "a pray"};
        // Ascending gives high, low, medium (a, b, d) and the null goes last (c). title.desc would
        // only break ties, and there are none.
        QTest::newRow("nulls last, two columns")
            << "select=title&order=priority.asc.nullslast,title.desc"
            << QStringList{"a pray", "b read", "d write", "c walk, then rest"};
        // offset=1 skips "a pray" and limit=2 keeps the next two.
        QTest::newRow("limit and offset")
            << all + "&limit=2&offset=1" << QStringList{"b read", "c walk, then rest"};
        // The whole text after eq. is compared as a single title, which no row has, so the answer
        // is empty rather than every row.
        QTest::newRow("value injection is only a value")
            << all + "&title=eq.a pray' or '1'='1" << QStringList{};
    }
    void filtersAndOrder()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, titles);
        const HttpResult r = rest("GET", "tasks?" + query, alice.user.accessToken);
        QVERIFY2(r.status == 200, qPrintable(describe(r)));
        // Compared as ordered lists, so a wrong order fails just like a wrong row.
        QCOMPARE(column(r, "title"), titles);
    }

    void selectAliasesAndEmbeds()
    {
        // To-one embeds give an object, to-many an array; by constraint name or, when unambiguous, by table.
        HttpResult r = rest("GET",
                            "posts?select=id,text:content,author:profiles!posts_user_id_fkey(username),"
                            "profiles(username),comments(content,profiles(username))&id=eq." +
                                alicePost,
                            bob.user.accessToken);
        QVERIFY2(r.status == 200, qPrintable(describe(r)));
        QCOMPARE(r.array().size(), 1);
        const QJsonObject post = r.array().at(0).toObject();
        // QJsonObject::keys() returns keys sorted, so this list is alphabetical and not in select
        // order. The aliases text and author replace content and the hinted embed.
        QCOMPARE(post.keys(), (QStringList{"author", "comments", "id", "profiles", "text"}));
        QCOMPARE(post["text"].toString(), QStringLiteral("alice says hi"));
        QCOMPARE(post["author"].toObject()["username"].toString(), alice.name);
        QCOMPARE(post["profiles"].toObject()["username"].toString(), alice.name);
        const QJsonArray comments = post["comments"].toArray();
        QCOMPARE(comments.size(), 1);
        QCOMPARE(comments[0]["profiles"]["username"].toString(), bob.name);

        // The reverse direction: a profile's posts, empty array when there are none.
        r = rest("GET",
                 "profiles?select=username,posts!posts_user_id_fkey(content),comments(content)&id=eq." +
                     alice.user.id,
                 alice.user.accessToken);
        QVERIFY2(r.status == 200, qPrintable(describe(r)));
        QCOMPARE(r.array().at(0)["posts"].toArray().at(0)["content"].toString(),
                 QStringLiteral("alice says hi"));
        // Alice has written no comments, so the to-many embed must be an empty array, not null or
        // missing.
        QCOMPARE(r.array().at(0)["comments"].toArray(), QJsonArray());

        // !inner keeps only rows with a match; a cast turns a column into text.
        r = rest("GET", "posts?select=id,comments!inner(content)&id=in.(" + alicePost + ',' + bobPost + ')',
                 alice.user.accessToken);
        QCOMPARE(column(r, "id"), QStringList{alicePost});
        r = rest("GET", "tasks?select=title,is_done::text&title=eq.a pray", alice.user.accessToken);
        // The cast keeps the key is_done but turns the boolean into the string "true".
        QCOMPARE(r.array().at(0)["is_done"], QJsonValue("true"));
    }

    void rangesAndCounts()
    {
        const QString q = "tasks?select=title&order=title";
        // Range 1-2 is zero-based and inclusive: rows 1 and 2 are b and c. Without a count the
        // total shows as *.
        HttpResult r = rest("GET", q, alice.user.accessToken, QByteArray(), {{"Range", "1-2"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.header("content-range"), QByteArray("1-2/*"));
        QCOMPARE(column(r, "title"), (QStringList{"b read", "c walk, then rest"}));

        r = rest("GET", q + "&limit=2", alice.user.accessToken, QByteArray(), {{"Prefer", "count=exact"}});
        // limit=2 out of 4 counted rows is a partial answer, hence 206 and 0-1/4; the next request
        // returns all four and so gets 200.
        QCOMPARE(r.status, 206);
        QCOMPARE(r.header("content-range"), QByteArray("0-1/4"));

        r = rest("GET", q, alice.user.accessToken, QByteArray(), {{"Prefer", "count=exact"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.header("content-range"), QByteArray("0-3/4"));

        r = rest("GET", q + "&title=eq.none", alice.user.accessToken);
        // An empty result has no range to report, so both sides are *.
        QCOMPARE(r.header("content-range"), QByteArray("*/*"));
        QCOMPARE(r.body, QByteArray("[]"));

        // offset=1 with Range 0-1 yields only row 1, so the window is the overlap of the two,
        // reported as 1-1.
        r = rest("GET", q + "&offset=1", alice.user.accessToken, QByteArray(), {{"Range", "0-1"}});
        QCOMPARE(column(r, "title"), QStringList{"b read"});
        QCOMPARE(r.header("content-range"), QByteArray("1-1/*"));
        r = rest("GET", q + "&offset=4", alice.user.accessToken, QByteArray(), {{"Prefer", "count=exact"}});
        QCOMPARE(r.status, 206);
        QCOMPARE(r.header("content-range"), QByteArray("*/4"));
        r = rest("GET", q + "&offset=10", alice.user.accessToken, QByteArray(), {{"Prefer", "count=exact"}});
        QCOMPARE(r.status, 416);
        QCOMPARE(r.object()["code"].toString(), QStringLiteral("PGRST103"));

        // HEAD carries the same count header as GET but no body.
        r = rest("HEAD", q, alice.user.accessToken, QByteArray(), {{"Prefer", "count=exact"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.header("content-range"), QByteArray("0-3/4"));
        QVERIFY(r.body.isEmpty());
    }

    void singleObject()
    {
        const QByteArray token = alice.user.accessToken;
        HttpResult r = rest("GET", "tasks?select=title,priority&title=eq.c walk, then rest", token,
                            QByteArray(), objectAccept);
        QCOMPARE(r.status, 200);
        QVERIFY(r.header("content-type").startsWith("application/vnd.pgrst.object+json"));
        // In the default object form a null priority stays as a JSON null key.
        QCOMPARE(r.object(), (QJsonObject{{"title", "c walk, then rest"}, {"priority", QJsonValue()}}));

        r = rest("GET", "tasks?select=title,priority&title=eq.c walk, then rest", token, QByteArray(),
                 {{"Accept", "application/vnd.pgrst.object+json;nulls=stripped"}});
        QCOMPARE(r.object(), (QJsonObject{{"title", "c walk, then rest"}}));

        // Both zero rows and several rows are refused. After the loop r holds the is_done=is.false
        // answer, which has b, c and d, hence the detail about 3 rows.
        for (const QString &filter : {QStringLiteral("title=eq.none"), QStringLiteral("is_done=is.false")}) {
            r = rest("GET", "tasks?" + filter, token, QByteArray(), objectAccept);
            QCOMPARE(r.status, 406);
            QCOMPARE(r.object()["code"].toString(), QStringLiteral("PGRST116"));
        }
        QCOMPARE(r.object()["details"].toString(), QStringLiteral("The result contains 3 rows"));

        // A single-object write that would touch several rows changes nothing.
        r = rest("PATCH", "tasks?is_done=is.false", token, QJsonObject{{"priority", "changed"}},
                 objectAccept + representation);
        QCOMPARE(r.status, 406);
        // The PATCH matched three undone rows and was refused; no row having the new value shows
        // that the change was rolled back, not partly applied.
        r = rest("GET", "tasks?priority=eq.changed", token);
        QCOMPARE(r.array().size(), 0);
    }

    void writes()
    {
        const QByteArray token = alice.user.accessToken;
        // Bulk insert: the columns are the union of the keys; a key a row leaves out is null (here refused
        // by NOT NULL), or the column default with missing=default.
        const QString w = unique("w");
        // Every id starts with this run's prefix w, so the run's rows can be found with like w*. A
        // nullopt amount leaves the key out of the row entirely.
        const auto activity = [&](int n, std::optional<int> amount) {
            QJsonObject o{{"id", w + QString::number(n)}, {"kind", "bible"}, {"activity_date", "2031-01-01"}};
            if (amount)
                o["amount"] = *amount;
            return o;
        };
        // Row 2 has no amount, so the key union gives it null and the whole request fails. The
        // later 201 for ids w1 and w2 shows the failed request left no row behind.
        HttpResult r = rest("POST", "faith_activity", token, QJsonArray{activity(1, 2), activity(2, {})});
        QCOMPARE(r.status, 400);
        QCOMPARE(r.object()["code"].toString(), QStringLiteral("23502"));
        r = rest("POST", "faith_activity?select=id,amount", token,
                 QJsonArray{activity(1, 2), activity(2, {}), activity(3, 5), activity(4, {})},
                 {{"Prefer", "return=representation,missing=default"}});
        QVERIFY2(r.status == 201, qPrintable(describe(r)));
        // The omitted amounts come back as "1", the value the test expects from the column default
        // under missing=default.
        QCOMPARE(column(r, "amount"), (QStringList{"2", "1", "5", "1"}));

        // Upsert on the conflict columns: merge replaces, ignore keeps the first.
        const QString checkIn = "faith_check_ins?on_conflict=user_id,check_in_date&select=mood";
        // Every call uses the same user and date, so every call after the first hits the
        // on_conflict columns.
        const auto upsert = [&](const QString &mood, const QByteArray &resolution) {
            return rest(
                "POST", checkIn, token,
                QJsonObject{{"user_id", alice.user.id}, {"check_in_date", "2031-02-02"}, {"mood", mood}},
                {{"Prefer", "return=representation,resolution=" + resolution}});
        };
        // The first call inserts "tired"; the second, with merge-duplicates, replaces it and still
        // answers 201.
        QCOMPARE(column(upsert("tired", "merge-duplicates"), "mood"), QStringList{"tired"});
        r = upsert("grateful", "merge-duplicates");
        QCOMPARE(r.status, 201);
        QCOMPARE(column(r, "mood"), QStringList{"grateful"});
        // ignore-duplicates writes nothing, so no row comes back, and the read that follows still
        // finds "grateful".
        QCOMPARE(column(upsert("anxious", "ignore-duplicates"), "mood"), QStringList{});
        r = rest("GET", "faith_check_ins?select=mood&check_in_date=eq.2031-02-02", token);
        QCOMPARE(column(r, "mood"), QStringList{"grateful"});

        // A plain insert of the same key is a conflict.
        r = rest("POST", "faith_check_ins", token,
                 QJsonObject{{"user_id", alice.user.id}, {"check_in_date", "2031-02-02"}, {"mood", "tired"}});
        QCOMPARE(r.status, 409);
        QCOMPARE(r.object()["code"].toString(), QStringLiteral("23505"));

        // PATCH and DELETE touch exactly the filtered rows; minimal answers have no body.
        r = rest("PATCH", "faith_activity?id=in.(" + w + "1," + w + "2)&select=id,amount", token,
                 QJsonObject{{"amount", 9}}, representation);
        QVERIFY2(r.status == 200, qPrintable(describe(r)));
        QCOMPARE(column(r, "amount"), (QStringList{"9", "9"}));
        r = rest("PATCH", "faith_activity?id=eq." + w + "3", token, QJsonObject{{"amount", 7}});
        QCOMPARE(r.status, 204);
        QVERIFY(r.body.isEmpty());
        // Deletes w1 (9) and w3 (7); sorting gives "7","9" whatever order the rows come back in.
        r = rest("DELETE", "faith_activity?id=in.(" + w + "1," + w + "3)&select=amount", token, QByteArray(),
                 representation);
        QCOMPARE(r.status, 200);
        QStringList deleted = column(r, "amount"); // a write returns its rows in no set order
        deleted.sort();
        QCOMPARE(deleted, (QStringList{"7", "9"}));
        r = rest("DELETE", "faith_activity?id=eq." + w + "2", token);
        QCOMPARE(r.status, 204);
        // w1, w2 and w3 are gone, so w4 is left alone.
        r = rest("GET", "faith_activity?select=id&id=like." + w + "*", token);
        QCOMPARE(column(r, "id"), QStringList{w + "4"});

        // Limited writes touch only the ordered window.
        r = rest("POST", "faith_activity", token, QJsonArray{activity(5, 1), activity(6, 1), activity(7, 1)});
        QCOMPARE(r.status, 201);
        // The ids compare as text, and with single-digit suffixes text order matches number order:
        // desc with limit 1 takes w7. Then asc with limit 2 takes w4 and w5.
        r = rest("DELETE", "faith_activity?id=like." + w + "*&order=id.desc&limit=1&select=id", token,
                 QByteArray(), representation);
        QCOMPARE(column(r, "id"), QStringList{w + "7"});
        r = rest("PATCH", "faith_activity?id=like." + w + "*&order=id.asc&limit=2&select=id", token,
                 QJsonObject{{"amount", 3}}, representation);
        QCOMPARE(column(r, "id"), (QStringList{w + "4", w + "5"}));

        // A foreign key that points nowhere is a conflict too (as the service role, past the policies).
        r = rest("POST", "comments", readStack().serviceKey,
                 QJsonObject{{"post_id", "00000000-0000-0000-0000-000000000000"},
                             {"content", "x"},
                             {"user_id", alice.user.id}});
        QCOMPARE(r.status, 409);
        QCOMPARE(r.object()["code"].toString(), QStringLiteral("23503"));
    }

    void halfWrittenBulkRollsBack()
    {
        const QByteArray token = alice.user.accessToken;
        // The second row has an unparseable date, so the whole insert fails; the later read checks
        // that "bulk ok" was not kept either.
        const QJsonArray rows{QJsonObject{{"title", "bulk ok"}, {"task_date", "2031-07-01"}},
                              QJsonObject{{"title", "bulk bad"}, {"task_date", "not a date"}}};
        HttpResult r = rest("POST", "tasks", token, rows);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.object()["code"].toString(), QStringLiteral("22007"));
        // Two identical names in a single request conflict with each other; the read at the end
        // checks that neither was stored.
        const QJsonArray dup{QJsonObject{{"name", "Notebook X"}}, QJsonObject{{"name", "Notebook X"}}};
        r = rest("POST", "journal_notebooks", token, dup);
        QCOMPARE(r.status, 409);
        r = rest("GET", "tasks?title=like.bulk*", token);
        QCOMPARE(r.array().size(), 0);
        r = rest("GET", "journal_notebooks?name=eq.Notebook X", token);
        QCOMPARE(r.array().size(), 0);
    }

    void rowLevelSecurity()
    {
        // Bob sees none of Alice's tasks, and his writes to them touch nothing.
        HttpResult r = rest("GET", "tasks?user_id=eq." + alice.user.id, bob.user.accessToken);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.array().size(), 0);
        // His PATCH and DELETE match no visible row, so the representation is an empty array and
        // nothing changes, as Alice's own read then confirms.
        r = rest("PATCH", "tasks?title=eq.a pray", bob.user.accessToken, QJsonObject{{"title", "hacked"}},
                 representation);
        QCOMPARE(r.body, QByteArray("[]"));
        r = rest("DELETE", "tasks?title=eq.b read", bob.user.accessToken, QByteArray(), representation);
        QCOMPARE(r.body, QByteArray("[]"));
        r = rest("GET", "tasks?select=title&order=title", alice.user.accessToken);
        QCOMPARE(column(r, "title"), (QStringList{"a pray", "b read", "c walk, then rest", "d write"}));

        // Embedded rows pass the same policies: Bob sees Alice's public post but not her private one.
        r = rest("POST", "posts", alice.user.accessToken,
                 QJsonObject{{"content", "alice only"}, {"visibility", "private"}});
        QCOMPARE(r.status, 201);
        r = rest("GET", "profiles?select=posts!posts_user_id_fkey(content)&id=eq." + alice.user.id,
                 bob.user.accessToken);
        QCOMPARE(r.array().at(0)["posts"].toArray(), (QJsonArray{QJsonObject{{"content", "alice says hi"}}}));

        // Writing as someone else is refused: 403 signed in, 401 anonymous.
        r = rest("POST", "tasks", bob.user.accessToken,
                 QJsonObject{{"user_id", alice.user.id}, {"title", "x"}, {"task_date", "2031-01-01"}});
        QCOMPARE(r.status, 403);
        QCOMPARE(r.object()["code"].toString(), QStringLiteral("42501"));
        r = rest("POST", "tasks", QByteArray(),
                 QJsonObject{{"user_id", alice.user.id}, {"title", "x"}, {"task_date", "2031-01-01"}});
        QCOMPARE(r.status, 401);
        QCOMPARE(r.object()["code"].toString(), QStringLiteral("42501"));
        // For an anonymous read of tasks, either a refusal or an empty list is accepted.
        r = rest("GET", "tasks", QByteArray());
        QVERIFY(r.status == 401 || r.array().isEmpty());

        // Reports are insert-only: allowed with return=minimal, refused when the row must come back.
        const QJsonObject report{{"target_type", "post"}, {"target_id", bobPost}, {"reason", "spam"}};
        r = rest("POST", "reports", alice.user.accessToken, report);
        QVERIFY2(r.status == 201, qPrintable(describe(r)));
        // The same insert fails once the row has to be read back, so the second report is not
        // stored.
        r = rest("POST", "reports", alice.user.accessToken, report, representation);
        QVERIFY2(r.status == 403 || r.status == 401, qPrintable(describe(r)));
    }

    void badInput_data()
    {
        // Each row gives method, path, body, expected status and the expected error code.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const QByteArray none;
        QTest::newRow("unknown table") << QByteArray("GET") << "nosuch" << none << 404 << "PGRST205";
        QTest::newRow("table outside public")
            << QByteArray("GET") << "auth.users" << none << 404 << "PGRST205";
        QTest::newRow("table name injection")
            << QByteArray("GET") << "tasks;drop table tasks" << none << 404 << "PGRST205";
        QTest::newRow("unknown column in select")
            << QByteArray("GET") << "tasks?select=nope" << none << 400 << "42703";
        QTest::newRow("select injection")
            << QByteArray("GET") << "tasks?select=id,(select 1)" << none << 400 << "PGRST100";
        QTest::newRow("quoted select injection")
            << QByteArray("GET") << "tasks?select=%22id%22%22;drop table tasks;--%22" << none << 400
            << "42703";
        QTest::newRow("cast injection")
            << QByteArray("GET") << "tasks?select=id::text)--" << none << 400 << "PGRST100";
        QTest::newRow("filter column injection")
            << QByteArray("GET") << "tasks?%22id%22)or(true=eq.1" << none << 400 << "42703";
        QTest::newRow("order injection")
            << QByteArray("GET") << "tasks?order=id;drop table tasks" << none << 400 << "42703";
        // 3000 nested or( groups must be refused with a parse error, not cause a failure deeper in
        // the server.
        QTest::newRow("logic nested too deep")
            << QByteArray("GET")
            << "tasks?or=" + QString("(or").repeated(3000) + "(id.eq.1)" + QString(")").repeated(3000) << none
            << 400 << "PGRST100";
        QTest::newRow("unknown operator")
            << QByteArray("GET") << "tasks?id=sql.1" << none << 400 << "PGRST100";
        QTest::newRow("value of the wrong type")
            << QByteArray("GET") << "tasks?id=eq.42" << none << 400 << "22P02";
        QTest::newRow("no relationship")
            << QByteArray("GET") << "tasks?select=*,posts(*)" << none << 400 << "PGRST200";
        QTest::newRow("wrong constraint hint")
            << QByteArray("GET") << "posts?select=*,profiles!nosuch_fkey(*)" << none << 400 << "PGRST200";
        QTest::newRow("malformed json")
            << QByteArray("POST") << "tasks" << QByteArray("{\"title\": ") << 400 << "PGRST102";
        QTest::newRow("array of scalars")
            << QByteArray("POST") << "tasks" << QByteArray("[1,2]") << 400 << "PGRST102";
        QTest::newRow("patch with an array")
            << QByteArray("PATCH") << "tasks?id=eq.x" << QByteArray("[{}]") << 400 << "PGRST102";
        QTest::newRow("unknown column in body")
            << QByteArray("POST") << "tasks" << QByteArray("{\"title\":\"t\",\"nope\":1}") << 400
            << "PGRST204";
        QTest::newRow("column name injection in body")
            << QByteArray("POST") << "tasks" << QByteArray("{\"title\\\") values ('x'); --\":1}") << 400
            << "PGRST204";
        QTest::newRow("unknown conflict column") << QByteArray("POST") << "tasks?on_conflict=nope"
                                                 << QByteArray("{\"title\":\"t\"}") << 400 << "42703";
    }
    void badInput()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        Headers extra;
        // Only the on_conflict row gets merge-duplicates, so that request reaches the
        // conflict-column check.
        if (path.contains("on_conflict"))
            extra << std::pair<QByteArray, QByteArray>("Prefer", "resolution=merge-duplicates");
        // Percent-encodes the path while keeping the query syntax characters literal. % is kept so
        // that a %22 already in the path is not encoded twice; spaces, semicolons and the like are
        // encoded.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(path, "?&=%,()*!:.\"'"));
        const HttpResult r = rest(method, encoded, alice.user.accessToken, body, extra);
        QVERIFY2(r.status == status, qPrintable(describe(r)));
        QCOMPARE(r.object()["code"].toString(), code);
        // Every error answer must carry all four keys, even when some of them are empty.
        QVERIFY(r.object().contains("message") && r.object().contains("details") &&
                r.object().contains("hint"));
    }

    // A migration applied while the server runs is served at once: its tables and columns are known to
    // the next requests, not only after the next reload of an unknown name.
    void schemaChangesAreServedAtOnce()
    {
        const QString table = "schema_probe_" + QString::number(QRandomGenerator::global()->generate());
        // The grant to anon lets the requests below, sent with an empty token, read the table.
        psql("create table public." + table + " (id int primary key); grant select on public." + table +
             " to anon, authenticated; insert into public." + table + " values (1)");
        // Known (and so not reloaded on a miss) before the column arrives.
        QCOMPARE(rest("GET", table + "?select=id", {}).status, 200);
        // The column has a default, so the row inserted earlier reads back as "new".
        psql("alter table public." + table + " add column note text default 'new'");
        HttpResult r;
        // At most 20 tries 10 ms apart; the loop stops at the first 200.
        for (int attempt = 0; attempt < 20; ++attempt) { // the announcement arrives within milliseconds
            r = rest("GET", table + "?select=note", {});
            if (r.status == 200)
                break;
            QTest::qWait(10);
        }
        // The table is dropped before the checks, because a failing QCOMPARE returns from the slot
        // and would otherwise leave the table behind.
        psql("drop table public." + table);
        QCOMPARE(r.status, 200);
        QCOMPARE(compact(r.json), QByteArray(R"([{"note":"new"}])"));
    }

    void survivesBadInput()
    {
        // Oversized bodies are refused before parsing; the server and the table are still there.
        const QByteArray head =
            "POST /rest/v1/tasks HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + readStack().anonKey +
            "\r\nContent-Type: application/json\r\nContent-Length: 104857600\r\n\r\n[";
        const QByteArray answer = rawExchange(head);
        QVERIFY2(answer.startsWith("HTTP/1.1 413"), answer.constData());
        // A normal read afterwards still returns "a pray" first, so the server kept serving and
        // the table survived.
        const HttpResult r = rest("GET", "tasks?select=title&order=title&limit=1", alice.user.accessToken);
        QCOMPARE(column(r, "title"), QStringList{"a pray"});
    }
};

// Runs the suite without a GUI application; the .moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(RestApiTest)
#include "rest_api_test.moc"
