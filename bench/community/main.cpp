// Time of CommunityService::fetchPosts on a feed of 1,000 posts with 20,000 likes and 5,000 comments (plus
// 500 deleted comments that must not count), read by a signed-in member. Starts a throwaway stack unless
// --stack names a running one (whose data then grows by the seed).
//   community_bench [--stack DIR] [--rounds N] [--server-cpus 0,1]

#include "bench_stack.h"
#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/platform/secret_store.h"
#include "services/community_service.h"
#include "task_wait.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QUuid>
#include <algorithm>
#include <cstdio>

using namespace veloria;
using veloria::test::await;

namespace {

constexpr int members = 20, posts = 1000, likesPerPost = 20, comments = 5000, deletedComments = 500;

bool psql(const QString &dataDir, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("psql"), {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", dataDir + "/run", "-U",
                                     "postgres", "-d", "veloria", "-c", sql});
    p.waitForFinished(300000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "community_bench: psql: %s\n", p.readAllStandardError().constData());
        return false;
    }
    return true;
}

double percentile(std::vector<double> samples, double q)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(q * (samples.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"stack", "Data folder of a running stack", "dir"});
    parser.addOption({"rounds", "Timed feed reads", "n", "30"});
    parser.addOption({"server-cpus", "Cores for a throwaway stack's server", "list", "0,1"});
    parser.process(app);
    const int rounds = std::max(5, parser.value("rounds").toInt());

    BenchStack stack(parser.value("stack"), parser.value("server-cpus"));
    if (!stack.ok()) {
        std::fprintf(stderr, "community_bench: no stack\n");
        return 1;
    }
    BackendConfig config;
    config.url = stack.serverUrl();
    config.anonKey = QString::fromLatin1(stack.anonKey());
    config.secretService = QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::Id128);
    BackendClient &client = BackendClient::instance();
    await(client.initialize(config));

    // Members sign up through the auth service; their profiles, posts, likes and comments go straight in.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(10);
    QStringList ids;
    for (int i = 0; i < members; ++i) {
        const auto signedUp = await(client.auth().signUp(
            QStringLiteral("bench-%1-%2@example.test").arg(tag).arg(i), QStringLiteral("bench pass"), {}));
        ids << signedUp.user->id;
    }
    const QString idArray = "array['" + ids.join("','") + "']::uuid[]";
    QElapsedTimer seedTimer;
    seedTimer.start();
    const bool seeded =
        psql(stack.dataDir(),
             QStringLiteral("insert into profiles (id, username) select id, 'Member ' || n "
                            "from unnest(%1) with ordinality u(id, n) on conflict (id) do nothing")
                 .arg(idArray)) &&
        psql(stack.dataDir(),
             QStringLiteral("insert into posts (user_id, content, type, created_at) select (%1)[1 + n % %2], "
                            "'Bench post ' || n || ' %3', 'general', now() - n * interval '1 minute' "
                            "from generate_series(1, %4) n")
                 .arg(idArray)
                 .arg(members)
                 .arg(tag)
                 .arg(posts)) &&
        psql(stack.dataDir(),
             QStringLiteral("insert into likes (post_id, user_id) select p.id, u.id from posts p "
                            "cross join unnest(%1) u(id) where p.content like '% %2'")
                 .arg(idArray, tag)) &&
        psql(stack.dataDir(),
             QStringLiteral(
                 "insert into comments (post_id, user_id, content, is_deleted) "
                 "select p.id, (%1)[1 + c % %2], 'Bench comment', c > %3 from "
                 "(select id, row_number() over (order by id) r from posts where content like '% %4') p "
                 "join generate_series(1, %5) c on p.r = 1 + c % %6")
                 .arg(idArray)
                 .arg(members)
                 .arg(comments)
                 .arg(tag)
                 .arg(comments + deletedComments)
                 .arg(posts));
    if (!seeded)
        return 1;
    std::printf("community_bench: seeded %d posts, %d likes, %d comments (+%d deleted) in %.1f s\n", posts,
                posts * likesPerPost, comments, deletedComments, seedTimer.elapsed() / 1000.0);

    await(client.auth().signInWithPassword(QStringLiteral("bench-%1-0@example.test").arg(tag),
                                           QStringLiteral("bench pass")));
    // Warm-up, and a check that the counts are what was seeded.
    QList<PostModel> feed = await(CommunityService::fetchPosts());
    qint64 likeSum = 0, commentSum = 0;
    for (const PostModel &post : feed) {
        if (!post.content.endsWith(tag))
            continue;
        likeSum += post.likesCount;
        commentSum += post.commentsCount;
    }
    if (likeSum != posts * likesPerPost || commentSum != comments) {
        std::fprintf(stderr, "community_bench: counted %lld likes and %lld comments\n", likeSum, commentSum);
        return 1;
    }

    std::vector<double> samples;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        timer.start();
        feed = await(CommunityService::fetchPosts());
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("community_bench: fetchPosts over %lld posts in the feed, %d rounds against %s%s\n",
                qint64(feed.size()), rounds, qPrintable(stack.serverUrl().toString()),
                stack.isOwn() ? " (throwaway stack)" : "");
    std::printf("fetchPosts  median %.1f ms  p90 %.1f ms  min %.1f ms  max %.1f ms  (target < 300 ms)\n",
                percentile(samples, 0.5), percentile(samples, 0.9), percentile(samples, 0),
                percentile(samples, 1));
    await(client.auth().signOut());
    await(SecretStore(config.secretService).remove(QStringLiteral("session")));
    return 0;
}
