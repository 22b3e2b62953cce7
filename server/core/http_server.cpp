#include "http_server.h"

#include "database.h"
#include "http_connection.h"
#include "jwt.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace veloria::server {

namespace {

// A request still running after this lends the I/O threads one more, so slow ones cannot take them all.
constexpr qint64 slowRequestMs = 200;
constexpr int maxBorrowedWorkers = 32; // each is a database connection too
constexpr int watchIntervalMs = 50;
constexpr qint64 keepLentThreadsMs = 30'000;
constexpr int minWriteLanes = 8;
// Verified tokens each I/O thread remembers; beyond this it starts afresh.
constexpr qsizetype maxRememberedTokens = 10'000;

// The CPUs this process may run on (taskset and containers narrow them).
int usableCores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, QThread::idealThreadCount());
}

// Open connections are capped below the descriptor limit (raised to its hard maximum), so a flood of
// idle or half-sent ones is turned away instead of leaving no descriptor for accept, files or PostgreSQL.
int connectionCap()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 512;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    const rlim_t reserve = 256;
    return int(std::clamp<rlim_t>(
        limit.rlim_cur > reserve * 2 ? limit.rlim_cur - reserve : limit.rlim_cur / 2, 64, 20'000));
}

// Takes accepted sockets as plain descriptors: they go to the poller, not to a QTcpSocket.
class Acceptor : public QTcpServer
{
public:
    Acceptor(std::function<void(int)> take, QObject *parent) : QTcpServer(parent), take(std::move(take)) {}

protected:
    void incomingConnection(qintptr fd) override { take(int(fd)); }

private:
    std::function<void(int)> take;
};

HttpResponse preflight(const HttpRequest &request)
{
    HttpResponse r;
    r.status = 204;
    r.addHeader("Access-Control-Allow-Methods", "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS");
    const QByteArray asked = request.header("access-control-request-headers");
    r.addHeader("Access-Control-Allow-Headers",
                asked.isEmpty() ? QByteArray("authorization, x-client-info, apikey, content-type, "
                                             "prefer, range, accept-profile, content-profile, x-upsert")
                                : asked);
    r.addHeader("Access-Control-Max-Age", "86400");
    return r;
}

// The poller's events name a connection (its pointer), a lane (its pointer with the lowest bit set) or
// the wake-up descriptor (0).
constexpr quint64 laneBit = 1;

} // namespace

// One I/O thread, and what the watchdog needs to know of the request it runs.
struct HttpServer::Worker
{
    QThread *thread = nullptr;
    std::atomic<bool> finished{false};
    std::mutex lock; // guards the fields below, shared with the watchdog
    HttpConnection *serving = nullptr;
    qint64 since = 0;
    bool lent = false;      // it lent the group one more thread while its request runs
    bool abandoned = false; // the watchdog answered 504 for it
};

// A pipelined database connection and the state of its socket in the poller; used under its lock.
struct HttpServer::Lane
{
    Lane(std::unique_ptr<DbPipeline> db, bool forWrites) : db(std::move(db)), forWrites(forWrites) {}
    std::mutex lock;
    std::unique_ptr<DbPipeline> db;
    const bool forWrites;
    std::atomic<int> depth{0};     // transactions in flight, read without the lock to pick a lane
    quint64 watchedConnection = 0; // which of the pipeline's connections the poller knows
    bool armed = false;            // its socket waits in the poller
    qint64 cancelledHead = -1;     // the head (by start time) the watchdog cancelled
};

// A request waiting for its deferred query; the lane's lock guards `abandoned`.
struct HttpServer::PendingQuery
{
    HttpConnection *connection;
    DeferredQuery query;
    qint64 since;
    bool abandoned = false; // the watchdog answered 504
};

HttpServer::HttpServer(ServerConfig config, QObject *parent) : QObject(parent), cfg(std::move(config))
{
    // Data API queries do not hold a thread while PostgreSQL works, so one thread per core keeps the
    // cores busy; more would only add thread switches, each costly on a virtual machine. Handlers that
    // wait (auth, storage, slow statements) borrow more threads while they run.
    workers = std::min(usableCores(), 32);
    maxConnections = connectionCap();
}

HttpServer::~HttpServer()
{
    stopping = true;
    if (wakeUp >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] const auto written = ::write(wakeUp, &one, sizeof one);
    }
    {
        std::lock_guard lock(workersLock);
        for (const auto &worker : threads) {
            worker->thread->wait();
            delete worker->thread;
        }
        threads.clear();
    }
    for (const auto &lane : lanes)
        for (void *tag : lane->db->tags())
            delete static_cast<PendingQuery *>(tag);
    lanes.clear();
    qDeleteAll(connections);
    if (poller >= 0)
        ::close(poller);
    if (wakeUp >= 0)
        ::close(wakeUp);
}

void HttpServer::setWorkerCount(int count)
{
    workers = std::max(1, count);
    if (poller >= 0)
        startWorkers();
}

bool HttpServer::listen()
{
    acceptor = new Acceptor([this](int fd) { adopt(fd); }, this);
    if (!acceptor->listen(QHostAddress(cfg.host), cfg.port))
        return false;
    cfg.port = acceptor->serverPort();
    poller = epoll_create1(EPOLL_CLOEXEC);
    wakeUp = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event wake{};
    wake.events = EPOLLIN; // level-triggered: wakes every thread once written
    wake.data.ptr = nullptr;
    epoll_ctl(poller, EPOLL_CTL_ADD, wakeUp, &wake);
    // A lane runs its transactions one after another, so writes queued on one would each wait for the
    // previous one's commit to reach the disk: writes have lanes of their own, more of them, whose commits
    // PostgreSQL flushes together. A lane connects when first used.
    const int readLanes = usableCores();
    const int writeLanes = std::max(minWriteLanes, readLanes);
    for (int i = 0; i < readLanes + writeLanes; ++i)
        lanes.push_back(std::make_unique<Lane>(Database::openPipeline(), i >= readLanes));
    startWorkers();
    auto *timer = new QTimer(this);
    timer->setInterval(watchIntervalMs);
    connect(timer, &QTimer::timeout, this, &HttpServer::watch);
    timer->start();
    return true;
}

void HttpServer::adopt(int fd)
{
    {
        std::lock_guard lock(connectionsLock);
        if (connections.size() >= maxConnections) {
            ::close(fd);
            return;
        }
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // An answer goes out in one write; waiting for the peer's ACK before the next would only add delay.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto *connection = new HttpConnection(fd, cfg);
    {
        std::lock_guard lock(connectionsLock);
        connections.insert(connection);
    }
    epoll_event event{};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.ptr = connection;
    if (epoll_ctl(poller, EPOLL_CTL_ADD, fd, &event) != 0)
        close(connection);
}

void HttpServer::startWorkers()
{
    std::lock_guard lock(workersLock);
    for (auto it = threads.begin(); it != threads.end();) {
        if ((*it)->finished) {
            (*it)->thread->wait();
            delete (*it)->thread;
            it = threads.erase(it);
        } else {
            ++it;
        }
    }
    while (running < workers + borrowed) {
        ++running;
        auto worker = std::make_unique<Worker>();
        Worker *w = worker.get();
        worker->thread = QThread::create([this, w] { runWorker(*w); });
        worker->thread->setObjectName(QStringLiteral("http"));
        worker->thread->start();
        threads.push_back(std::move(worker));
    }
}

void HttpServer::runWorker(Worker &worker)
{
    // A thread beyond the wanted count (the slow request it was lent for has ended) leaves, once no
    // request has borrowed for a while: under bursts of slow requests, a new thread (and its database
    // connection) for each would cost more than the idle ones.
    const auto surplus = [this] {
        if (monotonicMs() - lastLentMs < keepLentThreadsMs)
            return false;
        int now = running;
        while (now > workers + borrowed)
            if (running.compare_exchange_weak(now, now - 1))
                return true;
        return false;
    };
    epoll_event event{};
    while (!stopping) {
        // One event at a time: a connection taken is served at once, the others stay for idle threads.
        if (epoll_wait(poller, &event, 1, 1000) == 1 && event.data.u64) {
            if (event.data.u64 & laneBit)
                drain(worker, *reinterpret_cast<Lane *>(event.data.u64 & ~laneBit));
            else
                serve(worker, static_cast<HttpConnection *>(event.data.ptr));
        }
        if (surplus())
            break;
    }
    worker.finished = true;
}

void HttpServer::serve(Worker &worker, HttpConnection *connection)
{
    if (connection->takeExpiry()) {
        close(connection);
        return;
    }
    connection->readable();
    if (connection->hasOutput()) {
        if (!connection->flush())
            return close(connection);
        if (connection->hasOutput())
            return await(connection, EPOLLOUT);
        if (connection->closing())
            return close(connection);
    }
    proceed(worker, connection);
}

void HttpServer::proceed(Worker &worker, HttpConnection *connection)
{
    const std::function<bool(const QByteArray &)> isWebSocketPath = [this](const QByteArray &path) {
        return webSockets.contains(path);
    };
    for (;;) {
        HttpConnection::Next next = connection->next(webSockets.isEmpty() ? nullptr : isWebSocketPath);
        switch (next.kind) {
        case HttpConnection::Next::NeedMore:
            return await(connection, EPOLLIN);
        case HttpConnection::Next::Closed:
            return close(connection);
        case HttpConnection::Next::Upgrade:
            return upgrade(connection, next.request.path);
        case HttpConnection::Next::Malformed:
            if (connection->send(HttpResponse::error(next.status, next.message), true) &&
                connection->hasOutput())
                return await(connection, EPOLLOUT);
            return close(connection);
        case HttpConnection::Next::Request: {
            bool deferred = false;
            std::optional<HttpResponse> response = answer(worker, *connection, next.request, &deferred);
            if (deferred)
                return; // completing its query answers it and serves the connection on
            if (!response || !connection->send(std::move(*response), connection->wantsClose()))
                return close(connection);
            if (connection->hasOutput())
                return await(connection, EPOLLOUT);
            if (connection->closing())
                return close(connection);
            break; // the next request may already be read
        }
        }
    }
}

void HttpServer::await(HttpConnection *connection, quint32 events)
{
    epoll_event event{};
    event.events = events | EPOLLONESHOT;
    event.data.ptr = connection;
    if (epoll_ctl(poller, EPOLL_CTL_MOD, connection->fd(), &event) != 0)
        close(connection);
}

void HttpServer::close(HttpConnection *connection)
{
    // Out of the set before the socket closes, so the watchdog never touches a reused descriptor.
    {
        std::lock_guard lock(connectionsLock);
        connections.remove(connection);
    }
    delete connection;
}

std::optional<HttpResponse> HttpServer::answer(Worker &worker, HttpConnection &connection,
                                               const HttpRequest &request, bool *deferred)
{
    if (request.method == "OPTIONS")
        return preflight(request); // CORS preflight: answered here for every path
    bool pathKnown = false;
    const Route *route = findRoute(request.method, request.path, &pathKnown);
    if (!route)
        return pathKnown ? HttpResponse::error(405, "Method not allowed")
                         : HttpResponse::error(404, "No route for " + QString::fromUtf8(request.path));
    {
        std::lock_guard lock(worker.lock);
        worker.serving = &connection;
        worker.since = monotonicMs();
        worker.abandoned = false;
    }
    HttpResponse response = runHandler(*route, connection, request, deferred);
    std::lock_guard lock(worker.lock);
    worker.serving = nullptr;
    if (worker.lent) {
        worker.lent = false;
        --borrowed;
    }
    if (worker.abandoned || *deferred)
        return std::nullopt; // the client already got 504, or gets its answer once the query is done
    return response;
}

HttpResponse HttpServer::runHandler(const Route &route, HttpConnection &connection,
                                    const HttpRequest &request, bool *deferred)
{
    HttpResponse response;
    Database::setThreadDeadline(QDeadlineTimer(cfg.requestTimeoutMs));
    try {
        Caller caller;
        std::optional<HttpResponse> refused;
        if (route.requireApiKey)
            refused = authenticateRequest(*this, request, caller);
        if (refused) {
            response = std::move(*refused);
        } else if (route.handler) {
            response = route.handler(request, caller);
        } else {
            std::variant<HttpResponse, DeferredQuery> reply = route.query(request, caller);
            if (auto *query = std::get_if<DeferredQuery>(&reply)) {
                *deferred = defer(connection, *query, request.method != "GET" && request.method != "HEAD");
                if (!*deferred)
                    response = runNow(*query);
            } else {
                response = std::move(std::get<HttpResponse>(reply));
            }
        }
    } catch (const DbError &e) {
        qWarning("Database error on %s %s: %s %s", request.method.constData(), request.path.constData(),
                 qPrintable(e.sqlState), qPrintable(e.message));
        response = HttpResponse::apiError(500, e.sqlState, e.message, e.detail, e.hint);
    } catch (const std::exception &e) {
        qWarning("Handler failed on %s %s: %s", request.method.constData(), request.path.constData(),
                 e.what());
        response = HttpResponse::error(500, "Internal server error");
    } catch (...) {
        qWarning("Handler failed on %s %s", request.method.constData(), request.path.constData());
        response = HttpResponse::error(500, "Internal server error");
    }
    Database::setThreadDeadline(QDeadlineTimer::Forever);
    return response;
}

HttpResponse HttpServer::runNow(const DeferredQuery &query)
{
    DbResult result;
    try {
        result = Database::forThisThread().runAs(query.claims, query.sql, query.params);
    } catch (const DbError &e) {
        return query.failed(e);
    }
    return query.answer(result);
}

bool HttpServer::defer(HttpConnection &connection, DeferredQuery &query, bool writes)
{
    // The lanes with the fewest transactions in flight first; a lane whose queue would hold the query
    // back (a slow statement at its head) is passed over, and when every lane would, the query runs
    // synchronously on this thread, which lends the others a thread if it takes long. Each depth is read
    // once: other threads change them meanwhile, and a sort whose comparisons disagree with each other
    // may step outside its range.
    std::vector<std::pair<int, Lane *>> order;
    order.reserve(lanes.size());
    for (const auto &lane : lanes)
        if (lane->forWrites == writes)
            order.emplace_back(lane->depth.load(std::memory_order_relaxed), lane.get());
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    const qint64 now = monotonicMs();
    for (const auto &entry : order) {
        Lane *lane = entry.second;
        std::lock_guard lock(lane->lock);
        if (!lane->db->canQueue(now))
            continue;
        auto pending = std::make_unique<PendingQuery>(PendingQuery{&connection, std::move(query), now});
        try {
            lane->db->send(pending->query.claims, pending->query.sql, pending->query.params, pending.get(),
                           now);
        } catch (const DbError &) {
            query = std::move(pending->query); // the database is unreachable: the synchronous path says so
            return false;
        }
        pending.release();
        lane->depth = lane->db->inFlight();
        watchLane(*lane);
        return true;
    }
    return false;
}

void HttpServer::watchLane(Lane &lane)
{
    const int fd = lane.db->socket();
    if (fd < 0 || lane.db->inFlight() == 0 || (lane.armed && !lane.db->wantsWrite()))
        return;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLONESHOT | (lane.db->wantsWrite() ? quint32(EPOLLOUT) : 0u);
    event.data.u64 = quint64(reinterpret_cast<quintptr>(&lane)) | laneBit;
    // A new connection has a new socket (perhaps under the old one's number, which closing forgot).
    const bool known = lane.watchedConnection == lane.db->connectionCount();
    if (epoll_ctl(poller, known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event) != 0)
        epoll_ctl(poller, known ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &event);
    lane.watchedConnection = lane.db->connectionCount();
    lane.armed = true;
}

void HttpServer::drain(Worker &worker, Lane &lane)
{
    std::vector<DbPipeline::Done> done;
    {
        std::lock_guard lock(lane.lock);
        lane.armed = false;
        done = lane.db->collect(monotonicMs());
        lane.depth = lane.db->inFlight();
        watchLane(lane);
    }
    for (DbPipeline::Done &d : done)
        complete(worker, static_cast<PendingQuery *>(d.tag), d);
}

void HttpServer::complete(Worker &worker, PendingQuery *pending, DbPipeline::Done &done)
{
    const std::unique_ptr<PendingQuery> owned(pending);
    HttpConnection *connection = pending->connection;
    if (pending->abandoned)
        return close(connection); // the client already got 504
    HttpResponse response;
    try {
        response = done.error ? pending->query.failed(*done.error) : pending->query.answer(done.result);
    } catch (const std::exception &e) {
        qWarning("Answering a query failed: %s", e.what());
        response = HttpResponse::error(500, "Internal server error");
    }
    if (!connection->send(std::move(response), connection->wantsClose()))
        return close(connection);
    if (connection->hasOutput())
        return await(connection, EPOLLOUT);
    if (connection->closing())
        return close(connection);
    proceed(worker, connection); // its next request may already be read
}

void HttpServer::watch()
{
    const qint64 now = monotonicMs();
    // Deferred queries: the statement running at a lane's head past the request timeout is cancelled,
    // and a request still waiting a second later gets its 504.
    for (const auto &lane : lanes) {
        std::lock_guard lock(lane->lock);
        if (lane->db->inFlight() == 0)
            continue;
        const qint64 head = lane->db->headStartedMs();
        if (now - head >= cfg.requestTimeoutMs && lane->cancelledHead != head) {
            lane->cancelledHead = head;
            lane->db->cancelRunning();
        }
        for (void *tag : lane->db->tags()) {
            auto *pending = static_cast<PendingQuery *>(tag);
            if (!pending->abandoned && now - pending->since >= cfg.requestTimeoutMs + 1000) {
                pending->abandoned = true;
                pending->connection->abandon(HttpResponse::error(504, "Request timed out"));
            }
        }
    }
    {
        std::lock_guard lock(workersLock);
        for (const auto &worker : threads) {
            std::lock_guard busy(worker->lock);
            if (!worker->serving)
                continue;
            const qint64 ms = now - worker->since;
            if (ms >= slowRequestMs && !worker->lent && borrowed < maxBorrowedWorkers) {
                worker->lent = true;
                ++borrowed;
                lastLentMs = now;
            }
            // The handler's database work was cancelled at the timeout; this answers a handler stuck
            // elsewhere.
            if (ms >= cfg.requestTimeoutMs + 1000 && !worker->abandoned) {
                worker->abandoned = true;
                worker->serving->abandon(HttpResponse::error(504, "Request timed out"));
            }
        }
    }
    startWorkers();
    std::lock_guard lock(connectionsLock);
    for (HttpConnection *connection : std::as_const(connections))
        connection->expireIfDue(now);
}

void HttpServer::addRoute(const QByteArray &method, const QByteArray &pathPrefix, Handler handler,
                          bool requireApiKey)
{
    routes.append({method, pathPrefix, std::move(handler), requireApiKey, {}});
}

void HttpServer::addQueryRoute(const QByteArray &method, const QByteArray &pathPrefix, QueryHandler handler)
{
    routes.append({method, pathPrefix, {}, true, std::move(handler)});
}

void HttpServer::addWebSocket(const QByteArray &path,
                              std::function<void(QWebSocket *, const QUrlQuery &)> onConnected,
                              QObject *owner)
{
    webSockets.insert(path, {std::move(onConnected), owner});
}

const HttpServer::Route *HttpServer::findRoute(const QByteArray &method, const QByteArray &path,
                                               bool *pathKnown) const
{
    const QByteArray wanted = method == "HEAD" ? QByteArray("GET") : method;
    const Route *best = nullptr;
    *pathKnown = false;
    for (const Route &route : routes) {
        if (!path.startsWith(route.prefix))
            continue;
        *pathKnown = true;
        if (route.method != wanted && route.method != "*")
            continue;
        if (!best || route.prefix.size() > best->prefix.size())
            best = &route;
    }
    return best;
}

void HttpServer::upgrade(HttpConnection *connection, const QByteArray &path)
{
    epoll_ctl(poller, EPOLL_CTL_DEL, connection->fd(), nullptr);
    {
        std::lock_guard lock(connectionsLock);
        connections.remove(connection);
    }
    const int fd = connection->release();
    delete connection;
    // The socket becomes a QTcpSocket on the thread of the route's owner (the main thread without one),
    // whose WebSocket server reads the handshake from the bytes still unread.
    const QPointer<QObject> owner = webSockets.value(path).owner;
    QObject *context = owner ? owner.data() : this;
    QMetaObject::invokeMethod(
        context,
        [this, fd, context] {
            auto *socket = new QTcpSocket;
            if (!socket->setSocketDescriptor(fd)) {
                ::close(fd);
                delete socket;
                return;
            }
            // Socket frames are small and sent one by one: without this, Nagle's algorithm holds one back
            // until the peer's delayed ACK, up to 40 ms.
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            handOver(context, socket);
        },
        Qt::QueuedConnection);
}

void HttpServer::handOver(QObject *owner, QTcpSocket *socket)
{
    auto *server = owner->findChild<QWebSocketServer *>(QString(), Qt::FindDirectChildrenOnly);
    if (!server) {
        server =
            new QWebSocketServer(QStringLiteral("veloria-server"), QWebSocketServer::NonSecureMode, owner);
        connect(server, &QWebSocketServer::newConnection, server, [this, server] {
            while (QWebSocket *ws = server->nextPendingConnection()) {
                const QUrl url = ws->requestUrl();
                const auto route = webSockets.value(url.path(QUrl::FullyEncoded).toUtf8());
                if (!route.onConnected) {
                    ws->close(QWebSocketProtocol::CloseCodeNormal);
                    ws->deleteLater();
                    continue;
                }
                route.onConnected(ws, QUrlQuery(url));
            }
        });
    }
    server->handleConnection(socket);
}

std::optional<QJsonObject> HttpServer::verifyToken(const QByteArray &token, QString *why,
                                                   SessionCheck sessionCheck) const
{
    QString reason;
    auto refuse = [&](const QString &text) -> std::optional<QJsonObject> {
        if (why)
            *why = text.isEmpty() ? reason : text;
        return std::nullopt;
    };
    // Checking the signature and reading the claims cost more than the rest of a small request, and
    // clients send the same tokens over and over: each thread remembers the tokens it verified, keyed by
    // the whole token, until they expire.
    struct Verified
    {
        const HttpServer *server;
        QJsonObject claims;
        double expiresAt;
    };
    thread_local QHash<QByteArray, Verified> verified;
    std::optional<QJsonObject> claims;
    const auto known = verified.constFind(token);
    if (known != verified.constEnd() && known->server == this &&
        known->expiresAt > double(QDateTime::currentSecsSinceEpoch())) {
        claims = known->claims;
    } else {
        claims = decodeToken(token, cfg.jwtSecret, &reason);
        if (!claims)
            return refuse({});
        if (verified.size() >= maxRememberedTokens)
            verified.clear();
        verified.insert(token, {this, *claims, claims->value("exp").toDouble()});
    }
    const QString role = claims->value("role").toString();
    if (role == "anon" || role == "service_role")
        return claims;
    if (role != "authenticated")
        return refuse("JWT role not accepted");
    const QJsonValue aud = claims->value("aud");
    const bool audienceOk = aud == QJsonValue("authenticated") ||
                            (aud.isArray() && aud.toArray().contains(QJsonValue("authenticated")));
    if (!audienceOk)
        return refuse("JWT audience not accepted");
    const QString sessionId = claims->value("session_id").toString();
    if (sessionCheck == SessionCheck::Live && !sessionId.isEmpty() && !sessions.isOpen(sessionId))
        return refuse("Session from session_id claim in JWT does not exist");
    return claims;
}

std::optional<HttpResponse> authenticateRequest(const ServerContext &context, const HttpRequest &request,
                                                Caller &caller, bool checkBearer)
{
    QByteArray apiKey = request.header("apikey");
    if (apiKey.isEmpty())
        apiKey = QUrlQuery(QString::fromUtf8(request.query)).queryItemValue("apikey").toUtf8();
    if (apiKey.isEmpty())
        return HttpResponse::json(
            401, QJsonObject{{"message", "No API key found in request"},
                             {"hint", "No `apikey` request header or url param was found."}});
    auto keyClaims = context.verifyToken(apiKey);
    if (!keyClaims || keyClaims->value("role") == QJsonValue("authenticated"))
        return HttpResponse::json(401, QJsonObject{{"message", "Invalid API key"},
                                                   {"hint", "Double check your Supabase `anon` or "
                                                            "`service_role` API key."}});
    caller.claims = *keyClaims;
    caller.token = apiKey;
    const QByteArray authorization = request.header("authorization");
    if (!checkBearer || authorization.isEmpty())
        return std::nullopt;
    if (!authorization.toLower().startsWith("bearer ")) {
        auto r = HttpResponse::apiError(401, "PGRST301", "Authorization header must be a Bearer token");
        r.addHeader("WWW-Authenticate", "Bearer");
        return r;
    }
    const QByteArray token = authorization.mid(7).trimmed();
    QString why;
    auto claims = context.verifyToken(token, &why);
    if (!claims) {
        auto r = HttpResponse::apiError(401, "PGRST301", why);
        r.addHeader("WWW-Authenticate", "Bearer error=\"invalid_token\"");
        return r;
    }
    caller.claims = *claims;
    caller.token = token;
    return std::nullopt;
}

} // namespace veloria::server
