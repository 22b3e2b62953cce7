// Reading community rows and the age labels of posts, comments and activity entries.
#include "core/clock.h"
#include "core/errors.h"
#include "models/activity_notification_model.h"
#include "models/comment_model.h"
#include "models/post_model.h"

#include <QJsonDocument>
#include <QtTest>

using namespace veloria;

namespace {

// Invalid JSON or a top-level array gives an empty QJsonObject here, so broken text reaches
// fromMap as {}.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class CommunityModelsTest : public QObject
{
    Q_OBJECT

    const QDateTime now{QDate(2025, 6, 10), QTime(12, 0)};

private slots:
    // Resets the Clock after each test, so a time fixed by Clock::set in one test does not leak
    // into the next.
    void cleanup() { Clock::reset(); }

    void ages_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("post");
        QTest::addColumn<QString>("activity");
        // The rows sit on each unit's edges: 59 s is still "now", 60 s is 1m, 3599 s is 59m and
        // 86399 s is 23h, so each label is floored, never rounded. A negative age reads as now,
        // and only the activity label adds " ago" or "Just now".
        QTest::newRow("in the future") << qint64(-3600) << "now"
                                       << "Just now";
        QTest::newRow("59 seconds") << qint64(59) << "now"
                                    << "Just now";
        QTest::newRow("one minute") << qint64(60) << "1m"
                                    << "1m ago";
        QTest::newRow("59 minutes 59") << qint64(3599) << "59m"
                                       << "59m ago";
        QTest::newRow("61 minutes") << qint64(61 * 60) << "1h"
                                    << "1h ago";
        QTest::newRow("23 hours 59") << qint64(86399) << "23h"
                                     << "23h ago";
        QTest::newRow("25 hours") << qint64(25 * 3600) << "1d"
                                  << "1d ago";
        QTest::newRow("ten days") << qint64(10 * 86400 + 5) << "10d"
                                  << "10d ago";
    }

    void ages()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, post);
        QFETCH(QString, activity);
        // created is now minus the age; for example, 3599 s gives 11:00:01, which must read 59m
        // and not 1h.
        const QDateTime created = now.addSecs(-secondsAgo);
        QCOMPARE(shortAge(created, now), post);
        QCOMPARE(ActivityNotificationModel::timeAgo(created, now), activity);
    }

    void backendTimestampsKeepTheirInstant()
    {
        // The database's form: microseconds and an offset; also the short "+00" and a space for the T.
        const QDateTime expected = QDateTime(QDate(2025, 6, 10), QTime(9, 30, 5, 123), Qt::UTC);
        for (const char *text :
             {"2025-06-10T09:30:05.123456+00:00", "2025-06-10 11:30:05.123+02", "2025-06-10T09:30:05.123Z"}) {
            // All three texts name the same instant: 11:30 at +02 is 09:30 UTC, and the fraction
            // .123456 keeps only milliseconds.
            const auto parsed = parseTimestamp(QString::fromLatin1(text));
            QVERIFY2(parsed, text);
            // The comparison runs in UTC, so it checks the instant and not the offset each parse
            // keeps.
            QCOMPARE(parsed->toUTC(), expected);
        }
        // Unparsable or empty text yields an empty optional, not an invalid date.
        QVERIFY(!parseTimestamp("yesterday"));
        QVERIFY(!parseTimestamp(""));
    }

    void countsReadWholeNumbersOnly_data()
    {
        QTest::addColumn<QString>("value"); // JSON text; empty: the key is missing
        QTest::addColumn<int>("count");
        QTest::newRow("number") << "12" << 12;
        QTest::newRow("text of a number") << "\"12\"" << 12;
        // Qt's JSON reader stores 12.0 as the integer 12, so only a true fraction is told apart.
        QTest::newRow("fraction") << "12.5" << 0;
        QTest::newRow("word") << "\"twelve\"" << 0;
        QTest::newRow("null") << "null" << 0;
        QTest::newRow("missing") << "" << 0;
    }

    void countsReadWholeNumbersOnly()
    {
        QFETCH(QString, value);
        QFETCH(int, count);
        // An empty value leaves both count keys out of the object. Otherwise the same JSON text
        // goes into likes_count and comments_count; for example, "12.5" gives {"likes_count":
        // 12.5, "comments_count": 12.5}.
        const QByteArray text = value.isEmpty() ? QByteArray("{}")
                                                : "{\"likes_count\": " + value.toUtf8() +
                                                      ", \"comments_count\": " + value.toUtf8() + "}";
        const PostModel post = PostModel::fromMap(json(text));
        QCOMPARE(post.likesCount, count);
        QCOMPARE(post.commentsCount, count);
    }

    void postDefaultsAndAuthor()
    {
        Clock::set(now);
        const PostModel bare =
            PostModel::fromMap(json(R"({"profiles": null, "created_at": "soon", "updated_at": 5})"));
        QCOMPARE(bare.username, QString("User"));
        QCOMPARE(bare.type, QString("general"));
        QCOMPARE(bare.visibility, QString("public"));
        // This holds only because Clock::set(now) above fixes the fallback time.
        QCOMPARE(bare.createdAt, now);
        QVERIFY(!bare.updatedAt);
        QVERIFY(!bare.isLiked && !bare.isDeleted && !bare.isPrivate());

        const PostModel full = PostModel::fromMap(json(R"({"id": "p1", "user_id": "u1", "content": "Grace",
            "type": "prayer", "visibility": "private", "profiles": {"username": "Ruth"}, "isLiked": true,
            "created_at": "2025-06-10T09:00:00+00:00", "updated_at": "2025-06-10T10:00:00"})"));
        QCOMPARE(full.username, QString("Ruth"));
        QVERIFY(full.isPrivate() && full.isLiked);
        // An updated_at with no offset still parses, and its wall-clock time of 10:00 is checked.
        QCOMPARE(full.updatedAt->time(), QTime(10, 0));
        // What toMap writes reads back the same.
        const PostModel again = PostModel::fromMap(full.toMap());
        // Both sides are compared as maps, so the round trip through toMap and fromMap is checked
        // field by field.
        QCOMPARE(again.toMap(), full.toMap());
        // Only the likes count and liked flag are expected to change; content is checked to carry
        // over.
        const PostModel changed = full.copyWith(3, std::nullopt, false);
        QCOMPARE(changed.likesCount, 3);
        QVERIFY(!changed.isLiked);
        QCOMPARE(changed.content, full.content);
    }

    void malformedRowsFail_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("isComment");
        // Unlike the lenient fallbacks above, a field that is present but has the wrong JSON type
        // makes fromMap throw NetworkError. A comment also throws when created_at is missing or
        // unparsable, whereas a post falls back to the Clock.
        QTest::newRow("post id a number") << QByteArray(R"({"id": 7})") << false;
        QTest::newRow("post user_id an object") << QByteArray(R"({"user_id": {}})") << false;
        QTest::newRow("post content a number") << QByteArray(R"({"content": 1})") << false;
        QTest::newRow("post type a boolean") << QByteArray(R"({"type": true})") << false;
        QTest::newRow("post visibility a list") << QByteArray(R"({"visibility": []})") << false;
        QTest::newRow("post author name a number") << QByteArray(R"({"profiles": {"username": 3}})") << false;
        QTest::newRow("post is_deleted as text") << QByteArray(R"({"is_deleted": "false"})") << false;
        QTest::newRow("post isLiked a number") << QByteArray(R"({"isLiked": 1})") << false;
        QTest::newRow("comment without created_at") << QByteArray(R"({"id": "c"})") << true;
        QTest::newRow("comment with a bad created_at") << QByteArray(R"({"created_at": "someday"})") << true;
        QTest::newRow("comment post_id a number")
            << QByteArray(R"({"post_id": 4, "created_at": "2025-06-10T09:00:00Z"})") << true;
    }

    void malformedRowsFail()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, isComment);
        if (isComment)
            QVERIFY_THROWS_EXCEPTION(NetworkError, CommentModel::fromMap(json(row)));
        else
            QVERIFY_THROWS_EXCEPTION(NetworkError, PostModel::fromMap(json(row)));
    }

    void commentEditMark()
    {
        const CommentModel plain =
            CommentModel::fromMap(json(R"({"id": "c1", "post_id": "p1", "content": "Amen",
            "created_at": "2025-06-10T09:00:00Z", "profiles": {"username": "Lydia"}})"));
        QVERIFY(!plain.isEdited());
        QCOMPARE(plain.username, QString("Lydia"));
        // With no profiles the name falls back to "User", and an updated_at later than created_at
        // marks the comment as edited.
        const CommentModel edited = CommentModel::fromMap(json(R"({"created_at": "2025-06-10T09:00:00Z",
            "updated_at": "2025-06-11T08:00:00.000001"})"));
        QVERIFY(edited.isEdited());
        QCOMPARE(edited.username, QString("User"));
        const CommentModel garbled = CommentModel::fromMap(json(R"({"created_at": "2025-06-10T09:00:00Z",
            "updated_at": "later"})"));
        // An unparsable updated_at counts as no edit rather than throwing.
        QVERIFY(!garbled.isEdited());
    }

    void activityReadsLeniently()
    {
        Clock::set(now);
        // An empty map gives defaults: type "comment", a stock message, unread, and createdAt at
        // the Clock's time.
        const auto bare = ActivityNotificationModel::fromMap({});
        QCOMPARE(bare.type, QString("comment"));
        QCOMPARE(bare.message, QString("New community activity"));
        QVERIFY(!bare.isRead && !bare.isNewPost() && !bare.isLike());
        QCOMPARE(bare.createdAt, now);

        // Only JSON true counts as read; null, the string "true" and 1 all stay unread, and none
        // of them throws.
        for (const char *unread : {R"({"is_read": null})", R"({"is_read": "true"})", R"({"is_read": 1})"})
            QVERIFY2(!ActivityNotificationModel::fromMap(json(unread)).isRead, unread);
        const auto read = ActivityNotificationModel::fromMap(json(R"({"is_read": true, "type": "new_post",
            "message": 42, "created_at": "2025-06-10T11:00:00"})"));
        QVERIFY(read.isRead && read.isNewPost());
        // A numeric message becomes its text, which is more lenient than posts, where numeric
        // content throws.
        QCOMPARE(read.message, QString("42"));
        // created_at 11:00 against now 12:00 is 3600 s, which reads "1h ago".
        QCOMPARE(ActivityNotificationModel::timeAgo(read.createdAt, now), QString("1h ago"));
    }
};

QTEST_GUILESS_MAIN(CommunityModelsTest)
#include "community_models_test.moc"
