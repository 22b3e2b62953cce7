/*
 * Seeds large bench accounts into a stack along two paths: journal entries go through the app's
 * own data API in batches that are awaited one at a time, while member profiles, feed posts,
 * likes, comments, activity and tasks are written straight into the database with psql as its
 * owner. words() supplies repeatable text, so the same seed always yields the same sentence.
 * signUpMembers has to come before seedFeed, whose SQL indexes the returned ids as a uuid array.
 * seedFeed chains its three statements with &&, so the first refusal stops the rest, and its later
 * statements find the posts by the tag that ends their content.
 */
#include "bench_accounts.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "task_wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QUuid>
#include <cstdio>

namespace veloria::bench {

using veloria::test::await;

// -X skips any psqlrc, and ON_ERROR_STOP=1 turns a failing statement into a non-zero exit code
// that the check below reports; the host is the stack's run folder, and the ten-minute wait leaves
// room for large inserts.
bool psql(const BenchStack &stack, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("psql"), {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", stack.dataDir() + "/run",
                                     "-U", "postgres", "-d", "veloria", "-c", sql});
    p.waitForFinished(600000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "bench: psql: %s\n", p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The index mixes seed and position, e.g. seed 0: i=0 gives 0, "grace" (capitalised to "Grace"),
// i=1 gives 13, "field", i=5 gives 65+1=66, 66 % 14 = 10, "peace".
QString words(int n, int seed)
{
    static const QStringList vocabulary{"grace", "still",   "water", "light", "mercy", "bread", "hope",
                                        "psalm", "morning", "quiet", "peace", "river", "stone", "field"};
    // Sentences as people write them: a capital first, a full stop every dozen words. (All lower-case text
    // would let the search index share the entries' own strings and flatter the memory figures.)
    QString out;
    for (int i = 0; i < n; ++i) {
        QString word = vocabulary[(seed * 7 + i * 13 + i / 5) % vocabulary.size()];
        if (i % 12 == 0)
            word[0] = word[0].toUpper();
        out += word;
        // Only words between others get a separator, so the text never ends in a space or a full
        // stop.
        if (i + 1 < n)
            out += (i % 12 == 11) ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    return out;
}

// Ids are made on the client, and rows go out 500 at a time: 1,200 entries become inserts of 500,
// 500 and 200; the content opens with three bold words, then 120 plain ones.
void seedJournal(const QString &userId, int entries, int notebooks)
{
    BackendClient &client = BackendClient::instance();
    constexpr int batchSize = 500;
    for (int from = 0; from < entries; from += batchSize) {
        QJsonArray rows;
        for (int i = from; i < std::min(entries, from + batchSize); ++i)
            rows.append(
                QJsonObject{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                            {QStringLiteral("user_id"), userId},
                            {QStringLiteral("title"), words(5, i)},
                            {QStringLiteral("content"),
                             QStringLiteral("**") + words(3, i + 1) + QStringLiteral("** ") + words(120, i)},
                            {QStringLiteral("category"), QStringLiteral("Reflection")},
                            {QStringLiteral("folder"), QStringLiteral("Notebook %1").arg(i % notebooks)}});
        QueryBuilder insert = client.from(QStringLiteral("journals"));
        insert.insert(rows);
        await(insert.execute()); // throws when refused
    }
}

// Accounts are signed up one after another, then all profiles are named in one statement.
QStringList signUpMembers(const BenchStack &stack, const QString &tag, int count, const QJsonObject &metadata)
{
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        const auto signedUp = await(BackendClient::instance().auth().signUp(
            QStringLiteral("bench-%1-%2@example.test").arg(tag).arg(i), QStringLiteral("bench pass"),
            metadata));
        ids << signedUp.user->id;
    }
    // WITH ORDINALITY numbers from 1, so ids[0] becomes "Member 1"; existing profile rows are left
    // as they are.
    const bool named =
        psql(stack, QStringLiteral("insert into profiles (id, username) select id, 'Member ' || n "
                                   "from unnest(array['%1']::uuid[]) with ordinality u(id, n) "
                                   "on conflict (id) do nothing")
                        .arg(ids.join(QStringLiteral("','"))));
    // A failed naming statement gives an empty list, even though the accounts were already
    // created.
    return named ? ids : QStringList();
}

bool seedFeed(const BenchStack &stack, const QStringList &members, const QString &tag, int posts,
              int likesPerPost, int commentsPerPost)
{
    // SQL arrays start at 1, hence the "1 + n % size" indexes below.
    const QString idArray = "array['" + members.join("','") + "']::uuid[]";
    // For example, 100 posts with 5 comments each: 500 counted comments plus 50 deleted ones.
    const int comments = posts * commentsPerPost, deletedComments = comments / 10;
    // Numbers this tag's posts 1.. in id order, so likes and comments can address them by r.
    const QString benchPosts = QStringLiteral("(select id, row_number() over (order by id) r from posts "
                                              "where content like '% %1')")
                                   .arg(tag);
    // Post n (1..posts) is by member n % size and is dated n minutes ago, e.g. with 3 members post
    // 4 is by members[1].
    return psql(stack, QStringLiteral(
                           "insert into posts (user_id, content, type, created_at) select (%1)[1 + n % %2], "
                           "'Bench post ' || n || ' %3', 'general', now() - n * interval '1 minute' "
                           "from generate_series(1, %4) n")
                           .arg(idArray)
                           .arg(members.size())
                           .arg(tag)
                           .arg(posts)) &&
           // Post r is liked by the members from r on (wrapping round).
           psql(stack,
                QStringLiteral("insert into likes (post_id, user_id) select p.id, (%1)[1 + (p.r + k) % %2] "
                               "from %3 p cross join generate_series(0, %4) k")
                    .arg(idArray)
                    .arg(members.size())
                    .arg(benchPosts)
                    .arg(likesPerPost - 1)) &&
           psql(stack, QStringLiteral("insert into comments (post_id, user_id, content, is_deleted) "
                                      "select p.id, (%1)[1 + c % %2], 'Bench comment', c > %3 from %4 p "
                                      "join generate_series(1, %5) c on p.r = 1 + c % %6")
                           .arg(idArray)
                           .arg(members.size())
                           .arg(comments)
                           .arg(benchPosts)
                           .arg(comments + deletedComments)
                           .arg(posts));
}

// Rows n = 0..rows-1 go back n * days / rows days with integer division, e.g. 730 rows over 365
// days: two a day, the oldest 364 days ago; ids "<user>-bench-n" and the kind cycles bible,
// journal, prayer.
bool seedActivity(const BenchStack &stack, const QString &userId, int rows, int days)
{
    return psql(stack, QStringLiteral(
                           "insert into faith_activity (id, user_id, kind, amount, activity_date) "
                           "select '%1-bench-' || n, '%1', (array['bible','journal','prayer'])[1 + n % 3], "
                           "1, current_date - (n * %2 / %3) from generate_series(0, %3 - 1) n")
                           .arg(userId)
                           .arg(days)
                           .arg(rows));
}

// For example, 300 tasks cover 30 days, from 14 days ago to 15 days ahead, and the tasks with n %
// 3 = 0 are done: 100 of them.
bool seedTasks(const BenchStack &stack, const QString &userId, int tasks)
{
    // Ten a day, from two weeks ago on.
    return psql(stack, QStringLiteral("insert into tasks (user_id, title, task_date, is_done) "
                                      "select '%1', 'Task ' || n, current_date - 14 + n / 10, n % 3 = 0 "
                                      "from generate_series(0, %2 - 1) n")
                           .arg(userId)
                           .arg(tasks));
}

} // namespace veloria::bench
