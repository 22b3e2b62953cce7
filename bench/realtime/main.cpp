// realtime_bench [events] : latency from the acknowledged COMMIT of a post to its postgres_changes event on
// subscribers' sockets, with one subscriber and with twenty (each a different user, so each change is checked
// against row-level security twenty times). Uses the stack in $VELORIA_STACK_DIR, else a throwaway one.

#include "bench_stack.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>

namespace {

struct Stack
{
    QString dir, url;
    QByteArray anonKey;
};

// Thrown out to main, so that a throwaway stack is still stopped.
[[noreturn]] void fail(const QString &why)
{
    throw std::runtime_error(why.toStdString());
}

struct User
{
    QString id;
    QByteArray token;
};

User signUp(QNetworkAccessManager &nam, const Stack &stack)
{
    QNetworkRequest req(QUrl(stack.url + "/auth/v1/signup"));
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    req.setRawHeader("apikey", stack.anonKey);
    const QJsonObject body{
        {"email", "bench-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com"},
        {"password", "correct horse 1"}};
    QNetworkReply *reply = nam.post(req, QJsonDocument(body).toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
    User u{o.value("user").toObject().value("id").toString(), o.value("access_token").toString().toUtf8()};
    if (u.id.isEmpty() || u.token.isEmpty())
        fail("sign-up failed");
    return u;
}

void exec(PGconn *conn, const char *sql, std::initializer_list<QByteArray> params = {})
{
    std::vector<const char *> values;
    for (const QByteArray &p : params)
        values.push_back(p.constData());
    PGresult *r = PQexecParams(conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const auto status = PQresultStatus(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(QString::fromUtf8(PQerrorMessage(conn)));
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void runScenario(const Stack &stack, PGconn *db, QNetworkAccessManager &nam, int subscribers, int events)
{
    std::vector<User> users;
    for (int i = 0; i < subscribers; ++i) {
        users.push_back(signUp(nam, stack));
        exec(db, "INSERT INTO public.profiles (id, username) VALUES ($1, 'bench')",
             {users.back().id.toUtf8()});
    }

    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    QHash<QString, QList<qint64>> arrivals; // post content → arrival times (ns)
    int joined = 0;
    QEventLoop loop;
    for (const User &u : users) {
        auto ws = std::make_unique<QWebSocket>();
        QWebSocket *w = ws.get();
        QObject::connect(w, &QWebSocket::textMessageReceived, [&](const QString &text) {
            const qint64 at = clock.nsecsElapsed();
            const QJsonArray m = QJsonDocument::fromJson(text.toUtf8()).array();
            if (m[3] == "phx_reply" && m[2] == "realtime:community-feed") {
                ++joined;
                loop.quit();
            } else if (m[3] == "postgres_changes") {
                arrivals[m[4]["data"]["record"]["content"].toString()].append(at);
                loop.quit();
            }
        });
        QObject::connect(w, &QWebSocket::connected, [w, u] {
            const QJsonArray join{
                "1", "1", "realtime:community-feed", "phx_join",
                QJsonObject{{"access_token", QString::fromUtf8(u.token)},
                            {"config", QJsonObject{{"postgres_changes",
                                                    QJsonArray{QJsonObject{{"event", "INSERT"},
                                                                           {"schema", "public"},
                                                                           {"table", "posts"}}}}}}}};
            w->sendTextMessage(QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));
        });
        QString url = stack.url;
        url.replace("http://", "ws://");
        w->open(QUrl(url + "/realtime/v1/websocket?vsn=2.0.0&apikey=" + QString::fromUtf8(stack.anonKey)));
        sockets.push_back(std::move(ws));
    }
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(10000);
    while (joined < subscribers && guard.isActive())
        loop.exec();
    if (joined < subscribers)
        fail("subscribers did not join");

    const QByteArray claims = QJsonDocument(QJsonObject{{"sub", users[0].id}, {"role", "authenticated"}})
                                  .toJson(QJsonDocument::Compact);
    std::vector<double> first, last;
    for (int i = 0; i < events; ++i) {
        const QString content = QStringLiteral("bench-%1-%2").arg(subscribers).arg(i);
        exec(db, "BEGIN");
        exec(db, "SET LOCAL ROLE authenticated");
        exec(db, "SELECT set_config('request.jwt.claims', $1, true)", {claims});
        exec(db, "INSERT INTO public.posts (user_id, content) VALUES ($1, $2)",
             {users[0].id.toUtf8(), content.toUtf8()});
        // COMMIT goes out asynchronously so that its acknowledgement and the events are timed by the same
        // event loop; latency counts from the moment the commit is acknowledged to the writer.
        if (!PQsendQuery(db, "COMMIT"))
            fail(QString::fromUtf8(PQerrorMessage(db)));
        qint64 acked = -1;
        QSocketNotifier writer(PQsocket(db), QSocketNotifier::Read);
        QObject::connect(&writer, &QSocketNotifier::activated, [&] {
            PQconsumeInput(db);
            if (PQisBusy(db))
                return;
            while (PGresult *r = PQgetResult(db))
                PQclear(r);
            acked = clock.nsecsElapsed();
            writer.setEnabled(false);
            loop.quit();
        });
        guard.start(5000);
        while ((acked < 0 || arrivals.value(content).size() < subscribers) && guard.isActive())
            loop.exec();
        if (acked < 0)
            fail("COMMIT was not acknowledged");
        const QList<qint64> at = arrivals.take(content);
        if (at.size() < subscribers)
            fail(QStringLiteral("event %1 reached %2 of %3 subscribers")
                     .arg(i)
                     .arg(at.size())
                     .arg(subscribers));
        // An event can overtake the acknowledgement by a few microseconds: that counts as no delay.
        first.push_back(std::max(0.0, double(*std::min_element(at.begin(), at.end()) - acked) / 1e6));
        last.push_back(std::max(0.0, double(*std::max_element(at.begin(), at.end()) - acked) / 1e6));
    }
    std::printf("realtime commit->event, %2d subscriber(s), %d events: first p50 %.2f ms p99 %.2f ms | "
                "all subscribers p50 %.2f ms p99 %.2f ms max %.2f ms\n",
                subscribers, events, percentile(first, 0.5), percentile(first, 0.99), percentile(last, 0.5),
                percentile(last, 0.99), *std::max_element(last.begin(), last.end()));
    std::fflush(stdout);
    for (auto &ws : sockets)
        ws->close();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int events = argc > 1 ? std::max(10, atoi(argv[1])) : 500;
    // The server and PostgreSQL get four cores (row checks run side by side), the clients the rest.
    BenchStack bench(qEnvironmentVariable("VELORIA_STACK_DIR"), "0,1,2,3");
    if (!bench.ok())
        return 1;
    const Stack stack{bench.dataDir(), bench.serverUrl().toString(), bench.anonKey()};
    PGconn *db = PQconnectdb(
        ("host=" + QDir(stack.dir).filePath("run").toUtf8() + " dbname=veloria user=postgres").constData());
    try {
        if (PQstatus(db) != CONNECTION_OK)
            fail(QString::fromUtf8(PQerrorMessage(db)));
        QNetworkAccessManager nam;
        runScenario(stack, db, nam, 1, events);
        runScenario(stack, db, nam, 20, events);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "realtime_bench: %s\n", e.what());
        PQfinish(db);
        return 1;
    }
    PQfinish(db);
    return 0;
}
