// The backend client's overhead per data API call. Each round sends the same signed-in select (and, in a
// second series, the same insert) once through the client and once through a bare QNetworkAccessManager
// with identical headers, both parsing the JSON answer; the difference is what the client adds (building
// the query, session checks, error mapping). Starts a throwaway stack unless --stack names a running one.
//   client_bench [--stack DIR] [--calls N] [--server-cpus 0,1]

#include "bench_stack.h"
#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "core/platform/secret_store.h"
#include "task_wait.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <qcoro/qcorosignal.h>

using namespace veloria;
using veloria::test::await;

namespace {

// Both values are in milliseconds.
struct Figures
{
    double median = 0, p99 = 0;
};

// Takes the samples by value, so sorting here leaves the caller's vectors in round order, which
// the paired differences in print rely on.
Figures figures(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) {
        // Nearest rank over n - 1 with rounding. For n = 1000, q = 0.5 gives index 500 and q =
        // 0.99 gives 989.
        return samples[std::min(samples.size() - 1, size_t(q * (samples.size() - 1) + 0.5))];
    };
    return {at(0.5), at(0.99)};
}

// Sends the same headers the client sends. A non-empty body adds the JSON content type and asks
// the server for a minimal return.
QCoro::Task<QJsonValue> bare(QNetworkAccessManager &network, QByteArray method, QUrl url, QByteArray key,
                             QByteArray token, QByteArray body)
{
    QNetworkRequest request(url);
    request.setRawHeader("apikey", key);
    request.setRawHeader("Authorization", "Bearer " + token);
    if (!body.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Prefer", "return=minimal");
    }
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    // A reply that has already finished would not emit finished again, so the wait happens only
    // while the reply is still running.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    // An empty or non-array answer, such as the minimal insert reply, yields an empty array.
    co_return QJsonDocument::fromJson(answer).array();
}

double millis(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

void print(const char *name, const std::vector<double> &viaClient, const std::vector<double> &viaBare)
{
    const Figures c = figures(viaClient), b = figures(viaBare);
    std::printf("%-28s client  median %.3f ms  p99 %.3f ms\n", name, c.median, c.p99);
    std::printf("%-28s bare    median %.3f ms  p99 %.3f ms\n", "", b.median, b.p99);
    // Round by round (each client call against the bare call right after it), which cancels slow phases.
    std::vector<double> paired;
    // Pairs samples by index, so both vectors must be in the order their rounds ran.
    for (size_t i = 0; i < viaClient.size(); ++i)
        paired.push_back(viaClient[i] - viaBare[i]);
    const Figures d = figures(paired);
    std::printf("%-28s overhead per call  median %+.3f ms  p99 %+.3f ms\n", "", d.median, d.p99);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("stack"), QStringLiteral("Data folder of a running stack"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("calls"), QStringLiteral("Calls per series"), QStringLiteral("n"),
                      QStringLiteral("1000")});
    parser.addOption({QStringLiteral("server-cpus"), QStringLiteral("Cores for a throwaway stack's server"),
                      QStringLiteral("list"), QStringLiteral("0,1")});
    parser.process(app);
    // Never fewer than 10 calls per series.
    const int calls = std::max(10, parser.value(QStringLiteral("calls")).toInt());

    BenchStack stack(parser.value(QStringLiteral("stack")), parser.value(QStringLiteral("server-cpus")));
    if (!stack.ok()) {
        std::fprintf(stderr, "client_bench: no stack\n");
        return 1;
    }
    BackendConfig config;
    config.url = stack.serverUrl();
    config.anonKey = QString::fromLatin1(stack.anonKey());
    // A unique secret-service name per run keeps this run's stored session apart from any other;
    // it is removed before exit.
    config.secretService = QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::Id128);
    BackendClient client;
    await(client.initialize(config));
    // A unique address so each run signs up a new user. Its access token authorises the bare
    // requests.
    const auto signedUp = await(client.auth().signUp(
        QStringLiteral("bench-%1@example.test").arg(QUuid::createUuid().toString(QUuid::Id128)),
        QStringLiteral("bench pass"), {}));
    const QString userId = signedUp.user->id;
    const QByteArray token = signedUp.session->accessToken.toLatin1();
    // Exactly 20 tasks, so the limit-20 select below must return 20 rows. That check happens after
    // each select round.
    for (int i = 0; i < 20; ++i)
        await(client.from(QStringLiteral("tasks"))
                  .insert(QJsonObject{{QStringLiteral("title"), QStringLiteral("Task %1").arg(i)},
                                      {QStringLiteral("task_date"), QStringLiteral("2026-05-01")}})
                  .execute());

    // Builds a fresh query on every call, so the client's timing includes building it.
    auto select = [&] {
        QueryBuilder query = client.from(QStringLiteral("tasks"));
        query.select(QStringLiteral("id, title, task_date, is_done"))
            .eq(QStringLiteral("user_id"), userId)
            .order(QStringLiteral("created_at"))
            .limit(20);
        return query;
    };
    // Built once from the same query, so the bare GET requests exactly what the client does.
    const QUrl selectUrl = client.endpoint(select().pathAndQuery());
    const QJsonObject row{{QStringLiteral("title"), QStringLiteral("Bench")},
                          {QStringLiteral("task_date"), QStringLiteral("2026-05-02")}};
    const QUrl insertUrl = client.endpoint(client.from(QStringLiteral("tasks")).insert(row).pathAndQuery());
    const QByteArray rowBytes = QJsonDocument(row).toJson(QJsonDocument::Compact);

    QNetworkAccessManager network;
    // Warm both connections up.
    for (int i = 0; i < 20; ++i) {
        await(select().execute());
        await(bare(network, "GET", selectUrl, stack.anonKey(), token, {}));
    }

    std::vector<double> selectClient, selectBare, insertClient, insertBare;
    QElapsedTimer timer;
    // Within a round, the client call runs first and the bare call right after, which gives the
    // pairing print uses.
    for (int i = 0; i < calls; ++i) {
        timer.start();
        const QJsonValue rows = await(select().execute());
        selectClient.push_back(millis(timer));
        timer.start();
        const QJsonValue bareRows = await(bare(network, "GET", selectUrl, stack.anonKey(), token, {}));
        selectBare.push_back(millis(timer));
        // Rows inserted by the later series do not affect this check, because every select round
        // finishes before the first timed insert.
        if (rows.toArray().size() != 20 || bareRows.toArray().size() != 20) {
            std::fprintf(stderr, "client_bench: unexpected answer\n");
            return 1;
        }
    }
    // Each round adds two rows, so a run leaves 2 × calls extra tasks for the user.
    for (int i = 0; i < calls; ++i) {
        timer.start();
        await(client.from(QStringLiteral("tasks")).insert(row).execute());
        insertClient.push_back(millis(timer));
        timer.start();
        await(bare(network, "POST", insertUrl, stack.anonKey(), token, rowBytes));
        insertBare.push_back(millis(timer));
    }

    std::printf("client_bench: %d calls per series against %s%s\n", calls,
                qPrintable(stack.serverUrl().toString()), stack.isOwn() ? " (throwaway stack)" : "");
    print("select 20 rows (GET)", selectClient, selectBare);
    print("insert one row (POST)", insertClient, insertBare);
    // Deletes the session that was stored under this run's secret-service name.
    await(SecretStore(config.secretService).remove(QStringLiteral("session")));
    return 0;
}
