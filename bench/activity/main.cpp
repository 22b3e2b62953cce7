// Prints the time to sync 10,000 activity rows from the backend into an empty device (paged download and
// merge into the device store) and the time of the streak summary over them.
//   activity_bench [--stack DIR] [--rows N] [--runs N] [--server-cpus LIST]

#include "bench_stack.h"
#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "core/clock.h"
#include "core/store/preference_store.h"
#include "services/faith_activity_service.h"
#include "services/streak_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>

using namespace veloria;

namespace {

template <typename T> T await(QCoro::Task<T> &&task)
{
    // Blocks until the task finishes while running an event loop, so the network calls it awaits
    // can complete.
    return QCoro::waitFor(std::move(task));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper of the two middle values, index 2 of four.
    return values[values.size() / 2];
}

double millis(const QElapsedTimer &timer)
{
    // Nanoseconds to fractional milliseconds, so sub-millisecond summaries still show a value.
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // The device store of this run, not the user's.
    QTemporaryDir data;
    // Set before the application object and any store exist; the temporary folder is removed when
    // data goes out of scope at the end of main.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("stack"), QStringLiteral("Data folder of a running stack"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("rows"), QStringLiteral("Activity rows"), QStringLiteral("n"),
                      QStringLiteral("10000")});
    parser.addOption(
        {QStringLiteral("runs"), QStringLiteral("Syncs to time"), QStringLiteral("n"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("server-cpus"), QStringLiteral("Cores for a throwaway stack's server"),
                      QStringLiteral("list"), QStringLiteral("0,1")});
    parser.process(app);
    // toInt() gives 0 for bad text, so a bad or zero value becomes 1.
    const int rowCount = std::max(1, parser.value(QStringLiteral("rows")).toInt());
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    BenchStack stack(parser.value(QStringLiteral("stack")), parser.value(QStringLiteral("server-cpus")));
    if (!stack.ok()) {
        std::fprintf(stderr, "activity_bench: no stack\n");
        return 1;
    }
    BackendConfig config;
    config.url = stack.serverUrl();
    config.anonKey = QString::fromLatin1(stack.anonKey());
    // A new random name on every run, so no two runs share this value.
    config.secretService = QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::Id128);
    BackendClient &backend = BackendClient::instance();
    await(backend.initialize(config));
    // A fresh account per run; its id prefixes the row ids and keys the device store entry removed
    // before each sync.
    const QString userId =
        await(backend.auth().signUp(
                  QStringLiteral("bench-%1@example.test").arg(QUuid::createUuid().toString(QUuid::Id128)),
                  QStringLiteral("bench pass"), {}))
            .user->id;

    // Two years of history from another device, a few rows a day.
    const QDate start = Clock::now().date().addDays(-730);
    // Inserted in batches of 1000: 2,500 rows go as 0–999, 1000–1999 and 2000–2499, each awaited
    // before the next.
    for (int from = 0; from < rowCount; from += 1000) {
        QJsonArray rows;
        // Ids are zero-padded to six digits (row 42 becomes "-bench-000042"), and i * 730 /
        // rowCount spreads the dates over two years; with 10,000 rows, row 9999 falls on day 729.
        for (int i = from; i < std::min(rowCount, from + 1000); ++i)
            rows.append(QJsonObject{
                {QStringLiteral("id"), userId + QStringLiteral("-bench-%1").arg(i, 6, 10, QLatin1Char('0'))},
                {QStringLiteral("kind"), QStringLiteral("bible")},
                {QStringLiteral("amount"), 1},
                {QStringLiteral("activity_date"), start.addDays(i * 730 / rowCount).toString(Qt::ISODate)},
                {QStringLiteral("created_at"), QStringLiteral("2025-01-01T10:00:00Z")}});
        await(backend.from(QStringLiteral("faith_activity")).insert(rows).execute());
    }

    std::vector<double> syncs;
    qsizetype synced = 0;
    for (int run = 0; run < runs; ++run) {
        // Removing this user's stored list makes every run start from an empty device and download
        // all rows.
        PreferenceStore::instance().remove(QStringLiteral("faith_activity_") + userId);
        QElapsedTimer timer;
        timer.start();
        // synced keeps the count from the last run only.
        synced = await(FaithActivityService::load()).size();
        syncs.push_back(millis(timer));
    }

    // The summary as the app asks for it (home badge, progress calendar): the device list included.
    std::vector<double> summaries;
    StreakSummary summary;
    for (int run = 0; run < 50; ++run) {
        QElapsedTimer timer;
        timer.start();
        summary = await(StreakService::getSummary());
        summaries.push_back(millis(timer));
    }
    // After a new activity is recorded the list is read from the store again once.
    QElapsedTimer readTimer;
    readTimer.start();
    // The timer covers both the recording and the summary that follows it.
    await(FaithActivityService::record(QStringLiteral("bible"), 1, {}));
    summary = await(StreakService::getSummary());
    const double afterRecordMs = millis(readTimer);
    // Read after the recording, so the count includes the row just added.
    const qsizetype read = FaithActivityService::cached().size();

    std::printf("activity_bench: %d rows against %s%s\n", rowCount, qPrintable(stack.serverUrl().toString()),
                stack.isOwn() ? " (throwaway stack)" : "");
    std::printf("  sync into an empty device: median %.1f ms, best %.1f ms over %d runs (%lld rows merged)\n",
                median(syncs), *std::min_element(syncs.begin(), syncs.end()), runs, (long long)synced);
    std::printf("  the app's streak summary over %lld device rows: median %.2f ms, best %.2f ms over 50 runs "
                "(goal <= 10 ms; current %d, best %d)\n",
                (long long)read, median(summaries), *std::min_element(summaries.begin(), summaries.end()),
                summary.currentStreak, summary.longestStreak);
    std::printf("  recording one activity, then the summary: %.2f ms\n", afterRecordMs);
    await(backend.auth().signOut());
    return 0;
}
