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

namespace veloria::server {

namespace {

constexpr qsizetype maxHeaderBytes = 64 * 1024;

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
        if (keepAlive && (!buffer.isEmpty() || socket->bytesAvailable()))
            QTimer::singleShot(0, this, &HttpConnection::process);
    }
    bool headOnly = false;

private:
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
            const qsizetype end = available.indexOf("\r\n\r\n");
            if (end < 0) {
                if (available.size() > maxHeaderBytes)
                    fail(431, "Request headers too large");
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
                disconnect(socket, nullptr, this, nullptr);
                server->connections.remove(id);
                server->upgradeToWebSocket(socket);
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
        }
        buffer += socket->readAll();
        if (buffer.size() < bodyLength)
            return;
        pending->body = buffer.left(bodyLength);
        buffer.remove(0, bodyLength);
        HttpRequest request = std::move(*pending);
        pending.reset();
        headOnly = request.method == "HEAD";
        busy = true;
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
    pool.setMaxThreadCount(qMax(4, QThread::idealThreadCount()));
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
            const quint64 id = nextConnectionId++;
            connections.insert(id, new HttpConnection(this, socket, id));
        }
    });
    wsServer = new QWebSocketServer(QStringLiteral("veloria-server"), QWebSocketServer::NonSecureMode, this);
    connect(wsServer, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *ws = wsServer->nextPendingConnection()) {
            const QUrl url = ws->requestUrl();
            const auto handler = webSockets.value(url.path(QUrl::FullyEncoded).toUtf8());
            if (!handler) {
                ws->close(QWebSocketProtocol::CloseCodeNormal);
                ws->deleteLater();
                continue;
            }
            handler(ws, QUrlQuery(url));
        }
    });
    return true;
}

void HttpServer::addRoute(const QByteArray &method, const QByteArray &pathPrefix, Handler handler,
                          bool requireApiKey)
{
    routes.append({method, pathPrefix, std::move(handler), requireApiKey});
}

void HttpServer::addWebSocket(const QByteArray &path,
                              std::function<void(QWebSocket *, const QUrlQuery &)> onConnected)
{
    webSockets.insert(path, std::move(onConnected));
}

std::optional<QJsonObject> HttpServer::verifyToken(const QByteArray &token) const
{
    auto claims = decodeToken(token, cfg.jwtSecret);
    if (!claims)
        return std::nullopt;
    const QString role = claims->value("role").toString();
    if (role == "anon" || role == "service_role")
        return claims;
    if (role != "authenticated")
        return std::nullopt;
    const QJsonValue aud = claims->value("aud");
    const bool audienceOk = aud == QJsonValue("authenticated") ||
                            (aud.isArray() && aud.toArray().contains(QJsonValue("authenticated")));
    if (!audienceOk)
        return std::nullopt;
    return claims;
}

void HttpServer::upgradeToWebSocket(QTcpSocket *socket)
{
    // Socket frames are small and sent one by one: without this, Nagle's algorithm holds one back until
    // the peer's delayed ACK, up to 40 ms.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    wsServer->handleConnection(socket);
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
    pool.start([this, connectionId, request = std::move(request), handler = route->handler,
                requireApiKey = route->requireApiKey] {
        HttpResponse response;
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
        QMetaObject::invokeMethod(
            this,
            [this, connectionId, response = std::move(response)]() mutable {
                deliver(connectionId, std::move(response));
            },
            Qt::QueuedConnection);
    });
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
    if (!decodeToken(token, context.config().jwtSecret, &why)) {
        auto r = HttpResponse::apiError(401, "PGRST301", why);
        r.addHeader("WWW-Authenticate", "Bearer error=\"invalid_token\"");
        return r;
    }
    auto claims = context.verifyToken(token);
    if (!claims) {
        auto r = HttpResponse::apiError(401, "PGRST301", "JWT audience or role not accepted");
        r.addHeader("WWW-Authenticate", "Bearer error=\"invalid_token\"");
        return r;
    }
    caller.claims = *claims;
    caller.token = token;
    return std::nullopt;
}

} // namespace veloria::server
