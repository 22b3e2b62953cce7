#include "http_server.h"

#include "database.h"
#include "jwt.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <sched.h>
#include <sys/resource.h>

namespace veloria::server {

namespace {

constexpr qsizetype maxHeaderBytes = 64 * 1024;
// A request still running after this borrows one more worker, so slow ones cannot take every worker.
constexpr qint64 slowRequestMs = 200;
constexpr int maxBorrowedWorkers = 32; // each is a database connection too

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

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return status < 400 ? "OK" : "Error";
    }
}

bool isTokenChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

HttpResponse errorResponse(int status, const QString &message)
{
    return HttpResponse::json(status, QJsonObject{{"code", status}, {"message", message}});
}

} // namespace

void addCorsHeaders(HttpResponse &response)
{
    response.addHeader("Access-Control-Allow-Origin", "*");
    response.addHeader("Access-Control-Expose-Headers",
                       "Content-Range, Content-Location, Location, Preference-Applied");
}

// One client connection: reads requests one at a time; the next is parsed only after the answer to the
// previous one went out, so answers keep the order of the requests.
class HttpConnection : public QObject
{
public:
    HttpConnection(HttpServer *server, QTcpSocket *socket, quint64 id)
        : QObject(server), server(server), socket(socket), id(id)
    {
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, &HttpConnection::timedOut);
        arm(Phase::Idle);
        connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::process);
        connect(socket, &QTcpSocket::disconnected, this, &HttpConnection::closed);
        // Some failures (a reset, say) end the connection without `disconnected`.
        connect(socket, &QTcpSocket::errorOccurred, this, [this] {
            if (this->socket->state() != QAbstractSocket::ConnectedState)
                closed();
        });
    }

    void writeResponse(HttpResponse response, bool closeAfter);
    void answered(HttpResponse response)
    {
        writeResponse(std::move(response), !keepAlive);
        busy = false;
        arm(Phase::Idle);
        if (keepAlive && (!buffer.isEmpty() || socket->bytesAvailable()))
            QTimer::singleShot(0, this, &HttpConnection::process);
    }
    bool headOnly = false;

private:
    // What the connection waits for, and so which time limit runs: the next request (idle), the rest of a
    // head (counted from its first byte), more of a body (counted from the last progress), or the handler
    // (bounded by the request timeout instead).
    enum class Phase
    {
        Idle,
        Head,
        Body,
        Busy
    };
    void arm(Phase next, bool progress = false)
    {
        if (next == phase && !progress)
            return;
        phase = next;
        const ServerConfig &c = server->config();
        switch (phase) {
        case Phase::Idle:
            timer.start(c.idleTimeoutMs);
            break;
        case Phase::Head:
        case Phase::Body:
            timer.start(c.receiveTimeoutMs);
            break;
        case Phase::Busy:
            timer.stop();
            break;
        }
    }
    void timedOut()
    {
        if (gone || phase == Phase::Busy)
            return;
        if (phase == Phase::Idle) {
            gone = true;
            socket->disconnectFromHost();
            return;
        }
        fail(408, phase == Phase::Head ? "Request headers not received in time"
                                       : "Request body not received in time");
    }
    void process();
    void closed()
    {
        gone = true;
        server->connections.remove(id);
        socket->deleteLater();
        deleteLater();
    }
    void fail(int status, const QString &message)
    {
        writeResponse(errorResponse(status, message), true);
        gone = true;
    }
    bool parseHead(const QByteArray &head, HttpRequest &request);

    HttpServer *server;
    QTcpSocket *socket;
    quint64 id;
    QByteArray buffer;                  // bytes read but not yet used
    std::optional<HttpRequest> pending; // head parsed, body still arriving
    qint64 bodyLength = 0;
    bool busy = false;
    bool keepAlive = true;
    bool gone = false;
    Phase phase = Phase::Busy;
    QTimer timer;
};

bool HttpConnection::parseHead(const QByteArray &head, HttpRequest &request)
{
    const auto lines = head.split('\n');
    const QByteArray requestLine = lines.value(0).trimmed();
    const auto parts = requestLine.split(' ');
    if (parts.size() != 3 || parts[0].isEmpty() || !parts[2].startsWith("HTTP/1.")) {
        fail(400, "Malformed request line");
        return false;
    }
    for (char c : parts[0])
        if (!isTokenChar(c)) {
            fail(400, "Malformed request method");
            return false;
        }
    request.method = parts[0];
    const QByteArray target = parts[1];
    if (!target.startsWith('/')) {
        fail(400, "Malformed request target");
        return false;
    }
    const qsizetype q = target.indexOf('?');
    request.path = q < 0 ? target : target.left(q);
    request.query = q < 0 ? QByteArray() : target.mid(q + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            fail(400, "Malformed header line");
            return false;
        }
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        auto it = request.headers.find(name);
        if (it == request.headers.end())
            request.headers.insert(name, value);
        else
            *it += ", " + value;
    }
    const QByteArray connection = request.header("connection").toLower();
    keepAlive = parts[2] == "HTTP/1.0" ? connection.contains("keep-alive") : !connection.contains("close");
    return true;
}

void HttpConnection::process()
{
    while (!busy && !gone) {
        if (!pending) {
            // Peek first: a WebSocket upgrade must reach the WebSocket server with its bytes unread.
            const QByteArray available = buffer + socket->peek(socket->bytesAvailable());
            if (available.isEmpty()) {
                arm(Phase::Idle);
                return;
            }
            const qsizetype end = available.indexOf("\r\n\r\n");
            // Lines end in CRLF; a bare LF would leave the head without an end we recognise.
            const qsizetype headSize = end < 0 ? available.size() : end;
            for (qsizetype lf = available.indexOf('\n'); lf >= 0 && lf < headSize;
                 lf = available.indexOf('\n', lf + 1))
                if (lf == 0 || available[lf - 1] != '\r') {
                    fail(400, "Malformed request: lines must end with CRLF");
                    return;
                }
            if (end < 0) {
                if (available.size() > maxHeaderBytes)
                    fail(431, "Request headers too large");
                else
                    arm(Phase::Head);
                return;
            }
            if (end > maxHeaderBytes) {
                fail(431, "Request headers too large");
                return;
            }
            HttpRequest request;
            if (!parseHead(available.left(end), request))
                return;
            if (buffer.isEmpty() && request.header("upgrade").toLower() == "websocket" &&
                server->isWebSocketPath(request.path)) {
                // The socket is no longer this connection's: no time limit of ours may close it.
                timer.stop();
                gone = true;
                disconnect(socket, nullptr, this, nullptr);
                server->connections.remove(id);
                server->upgradeToWebSocket(socket, request.path);
                deleteLater();
                return;
            }
            buffer += socket->readAll();
            buffer.remove(0, end + 4);
            if (request.headers.contains("transfer-encoding")) {
                fail(411, "Chunked request bodies are not supported; send Content-Length");
                return;
            }
            bodyLength = 0;
            if (request.headers.contains("content-length")) {
                bool ok = false;
                const QByteArray text = request.header("content-length");
                bodyLength = text.toLongLong(&ok);
                if (!ok || bodyLength < 0 || text.contains(',') || text.startsWith('+')) {
                    fail(400, "Invalid Content-Length");
                    return;
                }
            }
            if (bodyLength > server->config().maxBodyBytes) {
                fail(413, QStringLiteral("Request body too large (limit %1 bytes)")
                              .arg(server->config().maxBodyBytes));
                return;
            }
            if (bodyLength > 0 && request.header("expect").toLower() == "100-continue")
                socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            pending = std::move(request);
            arm(Phase::Body, true);
        }
        const QByteArray more = socket->readAll();
        buffer += more;
        if (buffer.size() < bodyLength) {
            arm(Phase::Body, !more.isEmpty());
            return;
        }
        pending->body = buffer.left(bodyLength);
        buffer.remove(0, bodyLength);
        HttpRequest request = std::move(*pending);
        pending.reset();
        headOnly = request.method == "HEAD";
        busy = true;
        arm(Phase::Busy);
        server->dispatch(id, std::move(request));
    }
}

void HttpConnection::writeResponse(HttpResponse response, bool closeAfter)
{
    addCorsHeaders(response);
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    const bool noBody = response.status == 204 || response.status == 304;
    if (!noBody)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    if (!noBody && !headOnly)
        out += response.body;
    socket->write(out);
    if (closeAfter) {
        gone = true;
        socket->disconnectFromHost();
    }
}

HttpServer::HttpServer(ServerConfig config, QObject *parent) : QObject(parent), cfg(std::move(config))
{
    pool.setExpiryTimeout(-1); // workers keep their database connections
    // Reads are CPU-bound (here and in PostgreSQL), writes mostly wait for the WAL flush: a few workers per
    // core keep the cores busy and let commits group without flooding PostgreSQL with connections.
    workers = std::min(4 * usableCores(), 32);
    pool.setMaxThreadCount(workers);
    maxConnections = connectionCap();
    watchdog.setInterval(50);
    connect(&watchdog, &QTimer::timeout, this, &HttpServer::watchRunningRequests);
}

void HttpServer::setWorkerCount(int count)
{
    workers = std::max(1, count);
    pool.setMaxThreadCount(workers + borrowed);
}

HttpServer::~HttpServer()
{
    pool.waitForDone();
}

bool HttpServer::listen()
{
    tcp = new QTcpServer(this);
    if (!tcp->listen(QHostAddress(cfg.host), cfg.port))
        return false;
    cfg.port = tcp->serverPort();
    connect(tcp, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = tcp->nextPendingConnection()) {
            if (connections.size() >= maxConnections) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            const quint64 id = nextConnectionId++;
            connections.insert(id, new HttpConnection(this, socket, id));
        }
    });
    wsServer = new QWebSocketServer(QStringLiteral("veloria-server"), QWebSocketServer::NonSecureMode, this);
    serveWebSockets(wsServer);
    return true;
}

void HttpServer::addRoute(const QByteArray &method, const QByteArray &pathPrefix, Handler handler,
                          bool requireApiKey)
{
    routes.append({method, pathPrefix, std::move(handler), requireApiKey});
}

void HttpServer::addWebSocket(const QByteArray &path,
                              std::function<void(QWebSocket *, const QUrlQuery &)> onConnected,
                              QObject *owner)
{
    webSockets.insert(path, {std::move(onConnected), owner});
}

void HttpServer::serveWebSockets(QWebSocketServer *server)
{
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

std::optional<QJsonObject> HttpServer::verifyToken(const QByteArray &token, QString *why,
                                                   SessionCheck sessionCheck) const
{
    QString reason;
    auto refuse = [&](const QString &text) -> std::optional<QJsonObject> {
        if (why)
            *why = text.isEmpty() ? reason : text;
        return std::nullopt;
    };
    auto claims = decodeToken(token, cfg.jwtSecret, &reason);
    if (!claims)
        return refuse({});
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

void HttpServer::upgradeToWebSocket(QTcpSocket *socket, const QByteArray &path)
{
    // Socket frames are small and sent one by one: without this, Nagle's algorithm holds one back until
    // the peer's delayed ACK, up to 40 ms.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QObject *owner = webSockets.value(path).owner;
    if (!owner || owner->thread() == thread()) {
        wsServer->handleConnection(socket);
        return;
    }
    // The connection lives on its owner's thread from the handshake on; that thread's own WebSocket
    // server (a child of the owner, made on first use) reads the handshake from the unread bytes. The
    // move waits for the event loop: this runs inside the socket's own readyRead, which still uses it.
    QMetaObject::invokeMethod(
        this,
        [this, owner = QPointer<QObject>(owner), socket = QPointer<QTcpSocket>(socket)] {
            if (!socket)
                return;
            if (!owner) {
                socket->deleteLater();
                return;
            }
            socket->setParent(nullptr);
            socket->moveToThread(owner->thread());
            QMetaObject::invokeMethod(owner, [this, o = owner.data(), s = socket.data()] { handOver(o, s); });
        },
        Qt::QueuedConnection);
}

void HttpServer::handOver(QObject *owner, QTcpSocket *socket)
{
    auto *server = owner->findChild<QWebSocketServer *>(QString(), Qt::FindDirectChildrenOnly);
    if (!server) {
        server =
            new QWebSocketServer(QStringLiteral("veloria-server"), QWebSocketServer::NonSecureMode, owner);
        serveWebSockets(server);
    }
    server->handleConnection(socket);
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

void HttpServer::dispatch(quint64 connectionId, HttpRequest request)
{
    if (request.method == "OPTIONS") {
        // CORS preflight: answered here for every path.
        HttpResponse r;
        r.status = 204;
        r.addHeader("Access-Control-Allow-Methods", "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS");
        const QByteArray asked = request.header("access-control-request-headers");
        r.addHeader("Access-Control-Allow-Headers",
                    asked.isEmpty() ? QByteArray("authorization, x-client-info, apikey, content-type, "
                                                 "prefer, range, accept-profile, content-profile, x-upsert")
                                    : asked);
        r.addHeader("Access-Control-Max-Age", "86400");
        deliver(connectionId, std::move(r));
        return;
    }
    bool pathKnown = false;
    const Route *route = findRoute(request.method, request.path, &pathKnown);
    if (!route) {
        deliver(connectionId, pathKnown
                                  ? errorResponse(405, "Method not allowed")
                                  : errorResponse(404, "No route for " + QString::fromUtf8(request.path)));
        return;
    }
    const quint64 jobId = nextJobId++;
    Running &job = running[jobId];
    job.connectionId = connectionId;
    job.since.start();
    if (!watchdog.isActive())
        watchdog.start();
    pool.start([this, jobId, request = std::move(request), handler = route->handler,
                requireApiKey = route->requireApiKey] {
        HttpResponse response;
        Database::setThreadDeadline(QDeadlineTimer(cfg.requestTimeoutMs));
        try {
            Caller caller;
            std::optional<HttpResponse> refused;
            if (requireApiKey)
                refused = authenticateRequest(*this, request, caller);
            response = refused ? std::move(*refused) : handler(request, caller);
        } catch (const DbError &e) {
            qWarning("Database error on %s %s: %s %s", request.method.constData(), request.path.constData(),
                     qPrintable(e.sqlState), qPrintable(e.message));
            response = HttpResponse::apiError(500, e.sqlState, e.message, e.detail, e.hint);
        } catch (const std::exception &e) {
            qWarning("Handler failed on %s %s: %s", request.method.constData(), request.path.constData(),
                     e.what());
            response = errorResponse(500, "Internal server error");
        } catch (...) {
            qWarning("Handler failed on %s %s", request.method.constData(), request.path.constData());
            response = errorResponse(500, "Internal server error");
        }
        Database::setThreadDeadline(QDeadlineTimer::Forever);
        QMetaObject::invokeMethod(
            this,
            [this, jobId, response = std::move(response)]() mutable { finished(jobId, std::move(response)); },
            Qt::QueuedConnection);
    });
}

void HttpServer::finished(quint64 jobId, HttpResponse response)
{
    const auto it = running.find(jobId);
    if (it == running.end())
        return;
    const Running job = *it;
    running.erase(it);
    if (running.isEmpty())
        watchdog.stop();
    if (job.borrowed) {
        --borrowed;
        pool.setMaxThreadCount(workers + borrowed);
    }
    if (!job.answered)
        deliver(job.connectionId, std::move(response));
}

void HttpServer::watchRunningRequests()
{
    for (Running &job : running) {
        const qint64 ms = job.since.elapsed();
        if (ms >= slowRequestMs && !job.borrowed && borrowed < maxBorrowedWorkers) {
            job.borrowed = true;
            ++borrowed;
            pool.setMaxThreadCount(workers + borrowed);
        }
        // The handler's database work was cancelled at the timeout; this answers a handler stuck elsewhere.
        if (ms >= cfg.requestTimeoutMs + 1000 && !job.answered) {
            job.answered = true;
            deliver(job.connectionId, errorResponse(504, "Request timed out"));
        }
    }
}

void HttpServer::deliver(quint64 connectionId, HttpResponse response)
{
    if (HttpConnection *connection = connections.value(connectionId))
        connection->answered(std::move(response));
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
