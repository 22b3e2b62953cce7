// Rows one user writes cannot get in another's way or be read where they should not: activity ids that
// collide across users, and deleted posts.

#include "test_support.h"

#include <QJsonDocument>
#include <QTest>

using namespace veloria::test;

namespace {

// Serialises an array, or otherwise an object, as compact JSON. Any other value goes through
// toObject and becomes {}.
QByteArray json(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// Asks for the written rows back. With upsert it also asks for duplicates to be merged, so a POST
// on an existing key updates that row instead of failing.
Headers writeHeaders(const QByteArray &token, bool upsert = true)
{
    Headers h = jsonHeaders(token);
    h.append(std::pair<QByteArray, QByteArray>(
        "Prefer", upsert ? "resolution=merge-duplicates,return=representation" : "return=representation"));
    return h;
}

} // namespace

class RowOwnershipTest : public QObject
{
    Q_OBJECT
private slots:
    // Activity ids are predictable; a row another user wrote first under one's id must not block one's
    // own upsert of it.
    void activityIdsAreKeptPerUser()
    {
        const TestUser anna = signUpUser(randomEmail());
        const TestUser ben = signUpUser(randomEmail());
        // The id is built from anna's user id, so ben writing it first is exactly the collision
        // under test.
        const QString id = anna.id + "-check_in-daily-check-in-2025-03-04";
        const auto row = [&](const TestUser &user, const QString &kind) {
            return QJsonArray{QJsonObject{{"id", id},
                                          {"user_id", user.id},
                                          {"kind", kind},
                                          {"amount", 1},
                                          {"activity_date", "2025-03-04"}}};
        };
        // ben's row with anna's id goes in first and must be created.
        QCOMPARE(
            request("POST", "/rest/v1/faith_activity", writeHeaders(ben.accessToken), json(row(ben, "bible")))
                .status,
            201);
        const HttpResult mine = request("POST", "/rest/v1/faith_activity", writeHeaders(anna.accessToken),
                                        json(row(anna, "check_in")));
        // anna's write of the same id may be reported as created or merged, so either status is
        // accepted, and the body is shown on failure.
        QVERIFY2(mine.status == 201 || mine.status == 200, mine.body.constData());
        // Upserted again (the app syncs the whole list), still fine.
        QCOMPARE(request("POST", "/rest/v1/faith_activity", writeHeaders(anna.accessToken),
                         json(row(anna, "check_in")))
                     .status,
                 201);
        // Each user reading that id sees only their own kind, proving both rows exist side by side
        // and neither write replaced the other.
        for (const auto &[user, kind] :
             {std::pair{anna, QString("check_in")}, std::pair{ben, QString("bible")}}) {
            const HttpResult read =
                request("GET", "/rest/v1/faith_activity?select=kind&id=eq." + QUrl::toPercentEncoding(id),
                        apiHeaders(user.accessToken));
            const QJsonArray expected{QJsonObject{{"kind", kind}}};
            QCOMPARE(read.array(), expected);
        }
    }

    // A deleted post is readable by its author only, at the policy level: other users and the anon key
    // see nothing of it.
    void deletedPostsAreTheAuthorsAlone()
    {
        const TestUser author = signUpUser(randomEmail());
        const TestUser reader = signUpUser(randomEmail());
        QCOMPARE(request("POST", "/rest/v1/profiles", jsonHeaders(author.accessToken),
                         json(QJsonObject{{"id", author.id}, {"username", "Author"}}))
                     .status,
                 201);
        const HttpResult created = request(
            "POST", "/rest/v1/posts", writeHeaders(author.accessToken, false),
            json(QJsonObject{{"user_id", author.id}, {"content", "Soon gone"}, {"visibility", "public"}}));
        QCOMPARE(created.status, 201);
        const QString postId = created.array().first().toObject().value("id").toString();
        const QString path = "/rest/v1/posts?select=id&id=eq." + postId;
        // Before deletion the public post is visible to the other user, so the empty result later
        // is caused by is_deleted, not by visibility.
        QCOMPARE(request("GET", path, apiHeaders(reader.accessToken)).array().size(), 1);

        // Without a return preference in the headers, the update reports 204 with no body.
        QCOMPARE(request("PATCH", "/rest/v1/posts?id=eq." + postId, jsonHeaders(author.accessToken),
                         json(QJsonObject{{"is_deleted", true}}))
                     .status,
                 204);
        struct Case
        {
            const char *who;
            QByteArray token;
            qsizetype rows;
        };
        // The empty token is the anon case. Every read must still answer 200; only the row count
        // differs, and who labels any failure.
        for (const Case &c : {Case{"reader", reader.accessToken, 0}, Case{"anon", QByteArray(), 0},
                              Case{"author", author.accessToken, 1}}) {
            const HttpResult read = request("GET", path, apiHeaders(c.token));
            QVERIFY2(read.status == 200, c.who);
            QVERIFY2(read.array().size() == c.rows, c.who);
        }
    }
};

QTEST_GUILESS_MAIN(RowOwnershipTest)
#include "row_ownership_test.moc"
