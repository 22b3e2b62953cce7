// The Community tab as the user waits for it: from creating the page (the section's first visit) to the
// first frame that shows the feed's cards, on a feed of 1,000 posts by 50 members with 20 likes and 5
// comments each (plus one deleted comment in ten, which must not count), read by a signed-in member. Also
// the first page of the feed read alone, and the read of every like and comment it replaced. Runs on a
// private display unless one is set; starts a throwaway stack unless --stack names a running one (whose
// data then grows by the seed).
//   community_bench [--stack DIR] [--posts N] [--rounds N] [--server-cpus 0,1]

#include "app_root/app_window.h"
#include "bench_accounts.h"
#include "bench_display.h"
#include "bench_stack.h"
#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/navigation/navigator.h"
#include "core/platform/secret_store.h"
#include "core/store/preference_store.h"
#include "features/community/community_screen_state.h"
#include "services/community_service.h"
#include "task_wait.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cstdio>

using namespace veloria;
using veloria::test::await;

namespace {

constexpr int members = 50, likesPerPost = 20, commentsPerPost = 5;

double percentile(std::vector<double> samples, double q)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(q * (samples.size() - 1) + 0.5))];
}

void print(const char *what, const std::vector<double> &samples, const char *goal)
{
    std::printf("  %-40s median %7.1f ms   p90 %7.1f ms   max %7.1f ms   (%zu rounds)%s\n", what,
                percentile(samples, 0.5), percentile(samples, 0.9), percentile(samples, 1), samples.size(),
                goal);
}

// From creating the Community page in the window to the first frame drawn after its feed loaded.
double timeTabShown(QQmlEngine &engine, QQuickWindow *window)
{
    QElapsedTimer timer;
    timer.start();
    QQmlComponent component(&engine, Navigator::instance()->pageUrl(QStringLiteral("CommunityScreen")));
    auto *page = qobject_cast<QQuickItem *>(component.create());
    if (!page) {
        std::fprintf(stderr, "community_bench: %s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    page->setParentItem(window->contentItem());
    page->setSize(window->contentItem()->size());
    auto *state = page->findChild<CommunityScreenState *>();
    QEventLoop loop;
    bool loaded = !state->loading();
    QObject::connect(state, &CommunityScreenState::loaded, &loop, [&] {
        loaded = true;
        window->update();
    });
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (loaded)
            loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    if (!loaded || state->posts().isEmpty()) {
        std::fprintf(stderr, "community_bench: the feed did not load\n");
        std::exit(1);
    }
    delete page;
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    runOnADisplay(argc, argv);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    prepareApplication();
    QGuiApplication app(argc, argv);
    setUpApplication(app);
    QCommandLineParser parser;
    parser.addOption({"stack", "Data folder of a running stack", "dir"});
    parser.addOption({"posts", "Posts in the feed", "n", "1000"});
    parser.addOption({"rounds", "Timed rounds per figure", "n", "15"});
    parser.addOption({"server-cpus", "Cores for a throwaway stack's server", "list", "0,1"});
    parser.process(app);
    const int rounds = std::max(5, parser.value("rounds").toInt());
    const int posts = std::max(100, parser.value("posts").toInt());
    const int comments = posts * commentsPerPost, deletedComments = comments / 10;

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
    QElapsedTimer seedTimer;
    seedTimer.start();
    const QStringList ids = bench::signUpMembers(stack, tag, members);
    const bool seeded =
        !ids.isEmpty() && bench::seedFeed(stack, ids, tag, posts, likesPerPost, commentsPerPost);
    if (!seeded)
        return 1;
    std::printf("community_bench: seeded %d posts, %d likes, %d comments (+%d deleted) in %.1f s\n", posts,
                posts * likesPerPost, comments, deletedComments, seedTimer.elapsed() / 1000.0);

    await(client.auth().signInWithPassword(QStringLiteral("bench-%1-0@example.test").arg(tag),
                                           QStringLiteral("bench pass")));
    PreferenceStore::instance().setBool(CommunityScreenState::introKey(client.currentUserId()), true);

    // Warm-up, and a check that the counts are what was seeded.
    const QList<PostModel> feed = await(CommunityService::fetchPosts());
    qint64 likeSum = 0, commentSum = 0;
    for (const PostModel &post : feed) {
        if (!post.content.endsWith(tag))
            continue;
        likeSum += post.likesCount;
        commentSum += post.commentsCount;
    }
    if (likeSum != qint64(posts) * likesPerPost || commentSum != comments) {
        std::fprintf(stderr, "community_bench: counted %lld likes and %lld comments\n", likeSum, commentSum);
        return 1;
    }
    std::printf("community_bench: %lld posts in the feed, against %s%s\n", qint64(feed.size()),
                qPrintable(stack.serverUrl().toString()), stack.isOwn() ? " (throwaway stack)" : "");

    QElapsedTimer timer;
    std::vector<double> pageReads, fullReads, shown;
    for (int i = 0; i < rounds; ++i) {
        timer.start();
        await(CommunityService::fetchFeedPage(CommunityService::feedPageSize));
        pageReads.push_back(timer.nsecsElapsed() / 1e6);
    }
    for (int i = 0; i < std::min(rounds, 5); ++i) {
        timer.start();
        await(CommunityService::fetchPosts());
        fullReads.push_back(timer.nsecsElapsed() / 1e6);
    }

    // A window as the shell's: the page is created inside an engine that already runs, as on a first visit
    // of the tab. The first round also compiles the page's components.
    AppWindow host(Navigator::instance()->pageUrl(QStringLiteral("CommunityGuide")));
    host.window()->resize(1280, 900);
    const double cold = timeTabShown(host.engine(), host.window());
    for (int i = 0; i < rounds; ++i)
        shown.push_back(timeTabShown(host.engine(), host.window()));

    const bool large = posts > 1000;
    print("feed read, first page (50 posts)", pageReads, "");
    print("feed read, every like and comment", fullReads, "   (the read the pages replace)");
    std::printf("  %-40s %7.1f ms   (first visit in this process)\n", "Community tab shown, cold", cold);
    print("Community tab shown", shown,
          large ? "   (goal <= 400 ms at 10,000 posts)" : "   (goal <= 300 ms)");
    await(client.auth().signOut());
    await(SecretStore(config.secretService).remove(QStringLiteral("session")));
    return 0;
}
