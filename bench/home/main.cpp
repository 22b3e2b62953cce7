// Time from showing the Home tab (creating its state, which starts the load) to all of its data loaded:
// name, streak, today's check-in, verse of the day and open tasks, for a user with a profile, a check-in,
// a year of activity and a day of tasks. Also a refresh of a screen already shown. Starts a throwaway stack
// unless --stack names a running one.
//   home_bench [--stack DIR] [--rounds N] [--server-cpus 0,1]

#include "bench_stack.h"
#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "core/clock.h"
#include "core/platform/secret_store.h"
#include "features/home/home_screen_state.h"
#include "services/faith_activity_service.h"
#include "services/faith_check_in_service.h"
#include "services/streak_logic.h"
#include "task_wait.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QCoreApplication>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>

using namespace veloria;
using veloria::test::await;

namespace {

double millis(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Returns at once only when the load had already finished before the call, that is, when
// wasLoading is true and loading() is already false. Otherwise it runs the loop until a changed
// signal arrives with loading() false. The connection is tied to the local loop, so it ends when
// the function returns.
void waitLoaded(HomeScreenState &home, bool wasLoading)
{
    // A refresh keeps loading false; its end is the next change with the data applied.
    QEventLoop loop;
    QObject::connect(&home, &HomeScreenState::changed, &loop, [&] {
        if (!home.loading())
            loop.quit();
    });
    if (!wasLoading || home.loading())
        loop.exec();
}

// Takes the samples by value, so sorting leaves the caller's vector as it was.
void print(const char *what, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    // Nearest-rank pick with rounding: with 50 samples, q = 0.9 gives 0.9 * 49 + 0.5 = 44.6, which
    // becomes index 44, and q = 0.5 gives index 25. The min clamps q = 1 to the last element.
    auto at = [&](double q) {
        return samples[std::min(samples.size() - 1, size_t(q * (samples.size() - 1) + 0.5))];
    };
    std::printf("  %-44s median %7.1f ms   p90 %7.1f ms   max %7.1f ms   (%zu rounds)\n", what, at(0.5),
                at(0.9), samples.back(), samples.size());
}

} // namespace

int main(int argc, char **argv)
{
    // Points XDG_DATA_HOME at a temporary folder before the application object exists, so data
    // resolved through it lands there and is deleted when `data` goes out of scope.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("stack"), QStringLiteral("Data folder of a running stack"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Loads per series"), QStringLiteral("n"),
                      QStringLiteral("50")});
    parser.addOption({QStringLiteral("server-cpus"), QStringLiteral("Cores for a throwaway stack's server"),
                      QStringLiteral("list"), QStringLiteral("0,1")});
    parser.process(app);
    // A missing or non-numeric value turns into 0 through toInt and is raised to 5, so each series
    // has at least 5 samples.
    const int rounds = std::max(5, parser.value(QStringLiteral("rounds")).toInt());

    BenchStack stack(parser.value(QStringLiteral("stack")), parser.value(QStringLiteral("server-cpus")));
    if (!stack.ok()) {
        std::fprintf(stderr, "home_bench: no stack\n");
        return 1;
    }
    BackendConfig config;
    config.url = stack.serverUrl();
    config.anonKey = QString::fromLatin1(stack.anonKey());
    config.bibleUrl = QUrl(stack.serverUrl().toString() + QStringLiteral("/bible"));
    // A fresh service name for each run keeps this run's stored session apart from other runs; it
    // is removed again before exit.
    config.secretService = QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::Id128);
    BackendClient &client = BackendClient::instance();
    await(client.initialize(config));
    const auto signedUp = await(client.auth().signUp(
        QStringLiteral("bench-%1@example.test").arg(QUuid::createUuid().toString(QUuid::Id128)),
        QStringLiteral("bench pass"), {}));
    const QString userId = signedUp.user->id;

    // A user with history: a profile, a year of activity, today's tasks and check-in.
    await(client.from(QStringLiteral("profiles"))
              .insert(QJsonObject{{QStringLiteral("id"), userId},
                                  {QStringLiteral("username"), QStringLiteral("Anna")}})
              .execute());
    // The same day key is used for the activity rows and for the tasks.
    const QDate today = Clock::now().date();
    QJsonArray activity;
    // Every second day back over a year (days 0, 2, …, 364) gives 183 activity rows, with ids
    // unique per user and day.
    for (int day = 0; day < 365; day += 2)
        activity.append(
            QJsonObject{{QStringLiteral("id"), QStringLiteral("bench-%1-%2").arg(userId).arg(day)},
                        {QStringLiteral("user_id"), userId},
                        {QStringLiteral("activity_date"), StreakLogic::dateKey(today.addDays(-day))},
                        {QStringLiteral("kind"), QStringLiteral("journal")},
                        {QStringLiteral("amount"), 1}});
    await(client.from(QStringLiteral("faith_activity")).insert(activity).execute());
    QJsonArray tasks;
    // Tasks 0, 3, 6 and 9 are done, so 8 of the 12 stay open; the check after each round expects
    // exactly that count.
    for (int i = 0; i < 12; ++i)
        tasks.append(QJsonObject{{QStringLiteral("title"), QStringLiteral("Task %1").arg(i)},
                                 {QStringLiteral("task_date"), StreakLogic::dateKey(today)},
                                 {QStringLiteral("is_done"), i % 3 == 0}});
    await(client.from(QStringLiteral("tasks")).insert(tasks).execute());
    await(FaithCheckInService::save(QStringLiteral("grateful")));
    await(FaithActivityService::load());
    await(FaithActivityService::load());

    std::vector<double> shown, refreshed;
    QElapsedTimer timer;
    // Runs three extra rounds, which are dropped as warm-up, so each series holds exactly `rounds`
    // samples.
    for (int i = 0; i < rounds + 3; ++i) {
        timer.start();
        // A new state in each round, created inside the timed span, so every "shown" sample
        // includes the load that construction starts.
        HomeScreenState home;
        waitLoaded(home, true);
        const double first = millis(timer);
        timer.start();
        // The refresh reuses the same state, so it measures a reload of a screen that already has
        // data.
        home.loadUserData();
        waitLoaded(home, false);
        const double again = millis(timer);
        // Any round that loads the wrong data stops the run with exit code 1, so no timing is
        // printed for a wrong result.
        if (home.openTaskCount() != 8 || !home.checkIn() || home.displayName() != QLatin1String("Anna")) {
            std::fprintf(stderr, "home_bench: unexpected data (tasks %d)\n", home.openTaskCount());
            return 1;
        }
        if (i >= 3) { // the first rounds warm the connections
            shown.push_back(first);
            refreshed.push_back(again);
        }
    }

    std::printf("home_bench: against %s%s; target under 300 ms\n", qPrintable(stack.serverUrl().toString()),
                stack.isOwn() ? " (throwaway stack)" : "");
    print("Home tab shown -> all data loaded", shown);
    print("refresh of a shown Home tab", refreshed);
    // Deletes the stored session under this run's unique service name.
    await(SecretStore(config.secretService).remove(QStringLiteral("session")));
    return 0;
}
