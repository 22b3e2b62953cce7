/*
 * Runs the realtime hub. Each WebSocket becomes a Session holding Phoenix channels, and handleJoin
 * creates a channel only after its token and postgres_changes bindings pass the checks and the
 * catalog query. Captured row changes come from the ChangeListener into dispatch. Dispatch finds
 * the matching subscriptions, reads back oversized rows, and asks visibleTo in one batch which
 * distinct role-and-sub identities may see the row under row-level security. A one-second sweep
 * closes idle sockets and channels whose token exp has passed. Sessions are erased only from a
 * posted event, so dispatch's loops never lose one midway.
 */
#include "realtime_hub.h"

#include "core/database.h"
#include "core/server_context.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

namespace veloria::server::realtime {

namespace {

QByteArray quoteIdent(const QString &name)
{
    // Doubles any embedded double quote before wrapping, so my"tab becomes "my""tab" and is used
    // as one SQL identifier.
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

QByteArray qualifiedName(const QString &schema, const QString &table)
{
    return quoteIdent(schema) + '.' + quoteIdent(table);
}

// WHERE clause picking the row whose primary key equals the key object bound as $1 (values as text).
QByteArray keyCondition(const QString &schema, const QString &table, const QJsonObject &key)
{
    // Builds a row comparison, e.g. key {"id":..,"org":..} gives (t."id", t."org") = (SELECT
    // k."id", k."org" FROM jsonb_populate_record(NULL::"s"."t", $1::jsonb) AS k), so each text
    // value is cast through the table's row type. Both sides follow the same key iteration order.
    // Callers only pass nonempty keys.
    QByteArray left, right;
    for (auto it = key.begin(); it != key.end(); ++it) {
        if (!left.isEmpty())
            left += ", ", right += ", ";
        left += "t." + quoteIdent(it.key());
        right += "k." + quoteIdent(it.key());
    }
    return "(" + left + ") = (SELECT " + right +
           " FROM jsonb_populate_record(NULL::" + qualifiedName(schema, table) + ", $1::jsonb) AS k)";
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The unverified exp of a refused token, only to say why it was refused.
std::optional<qint64> expiredSecondsAgo(const QByteArray &token)
{
    // Reads the payload segment of a three-part token without checking its signature.
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const QJsonObject claims =
        QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
    if (!claims.value("exp").isDouble())
        return std::nullopt;
    // Zero or positive when exp has passed: an exp 1000 s before now gives 1000. A future exp
    // gives nothing, and the caller then says only Invalid token.
    const qint64 ago = nowMs() / 1000 - qint64(claims.value("exp").toDouble());
    return ago >= 0 ? std::optional(ago) : std::nullopt;
}

QString identityOf(const QJsonObject &claims)
{
    // Channels with the same role and sub share one visibility probe in dispatch. The newline
    // keeps role "a" with sub "bc" apart from role "ab" with sub "c".
    return claims.value("role").toString() + QLatin1Char('\n') + claims.value("sub").toString();
}

qint64 expiryOf(const QJsonObject &claims)
{
    // 0 means no expiry: sweep and dispatch only act on expiresAt > 0.
    return claims.value("exp").isDouble() ? qint64(claims.value("exp").toDouble()) : 0;
}

} // namespace

RealtimeHub::RealtimeHub(ServerContext &ctx, QByteArray listenConnInfo, Limits limits)
    : ctx(ctx), limits(limits), listener(new ChangeListener(std::move(listenConnInfo), this)),
      sweepTimer(new QTimer(this))
{
    // Nothing may escape into the event loop: a failure costs one change, never the server.
    connect(listener, &ChangeListener::changeCaptured, this, [this](const CapturedChange &change) {
        try {
            dispatch(change);
        } catch (const std::exception &e) {
            qWarning().noquote() << "Realtime change not delivered:" << e.what();
        }
    });
    connect(sweepTimer, &QTimer::timeout, this, &RealtimeHub::sweep);
}

RealtimeHub::~RealtimeHub() = default; // the sockets are children

void RealtimeHub::start()
{
    listener->start();
    // Started here rather than in the constructor, so the timer runs on the hub's thread after
    // moveToThread.
    sweepTimer->start(1000);
}

void RealtimeHub::accept(QWebSocket *socket, const QUrlQuery &query)
{
    // An unknown vsn closes the socket before any session exists, and the socket is scheduled for
    // deletion because nothing else holds it.
    const auto serializer = serializerForVsn(query.queryItemValue("vsn"));
    if (!serializer) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, "unsupported vsn");
        socket->deleteLater();
        return;
    }
    // The query string's apikey wins, and the apikey header is used otherwise. Its claims become
    // the default identity for joins that send no access_token.
    QByteArray apiKey = query.queryItemValue("apikey", QUrl::FullyDecoded).toUtf8();
    if (apiKey.isEmpty())
        apiKey = socket->request().rawHeader("apikey");
    const auto apiKeyClaims = ctx.verifyToken(apiKey);
    if (!apiKeyClaims) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, "invalid apikey");
        socket->deleteLater();
        return;
    }

    // sessions owns the Session. The raw pointer s captured below stays valid until removeSession
    // erases it.
    auto session = std::make_unique<Session>();
    Session *s = session.get();
    s->socket = socket;
    s->serializer = *serializer;
    s->apiKeyClaims = *apiKeyClaims;
    s->lastFrameAt = nowMs();
    sessions.push_back(std::move(session));

    socket->setParent(this);
    // Frames and whole messages share the same maxFrameBytes cap.
    socket->setMaxAllowedIncomingFrameSize(limits.maxFrameBytes);
    socket->setMaxAllowedIncomingMessageSize(limits.maxFrameBytes);
    connect(socket, &QWebSocket::textMessageReceived, this, [this, s](const QString &text) {
        // Any text frame, not only a heartbeat, resets the idle clock that sweep checks.
        s->lastFrameAt = nowMs();
        try {
            onTextFrame(*s, text);
        } catch (const std::exception &e) {
            qWarning().noquote() << "Realtime message failed:" << e.what();
            // socket is a QPointer, so it can be null by now.
            if (s->socket)
                s->socket->close(QWebSocketProtocol::CloseCodeBadOperation, "internal error");
        }
    });
    // The socket itself is the context, so this connection ends with the socket.
    connect(socket, &QWebSocket::binaryMessageReceived, socket, [socket] {
        socket->close(QWebSocketProtocol::CloseCodeDatatypeNotSupported, "binary frames are not supported");
    });
    // Removal waits for the event loop, so a socket that drops while a change is being sent out does not
    // pull its session from under the loop.
    connect(
        socket, &QWebSocket::disconnected, this,
        [this, s] { QTimer::singleShot(0, this, [this, s] { removeSession(s); }); },
        Qt::SingleShotConnection);
}

int RealtimeHub::Session::bindingCount() const
{
    // Sums subscriptions over all channels, for the maxBindingsPerSocket check at join.
    int count = 0;
    for (const Channel &channel : channels)
        count += int(channel.subscriptions.size());
    return count;
}

void RealtimeHub::removeSession(Session *session)
{
    // Linear search by pointer; a session that is no longer listed is ignored.
    for (auto it = sessions.begin(); it != sessions.end(); ++it) {
        if (it->get() == session) {
            if (session->socket)
                session->socket->deleteLater();
            sessions.erase(it);
            return;
        }
    }
}

void RealtimeHub::send(Session &session, const PhoenixMessage &message)
{
    // Messages to a socket that is gone or not connected are dropped silently, so callers may send
    // during close or teardown.
    if (session.socket && session.socket->state() == QAbstractSocket::ConnectedState)
        session.socket->sendTextMessage(QString::fromUtf8(encodeMessage(message, session.serializer)));
}

void RealtimeHub::onTextFrame(Session &session, const QString &text)
{
    // The serializer is fixed at accept time. A refused frame's error is cut to 120 characters for
    // the close reason.
    const DecodeResult decoded = decodeMessage(text.toUtf8(), session.serializer);
    if (!decoded.message) {
        // No topic to answer on: the socket is closed with the reason, as a Phoenix server drops it.
        session.socket->close(QWebSocketProtocol::CloseCodeWrongDatatype, decoded.error.left(120));
        return;
    }
    const PhoenixMessage &message = *decoded.message;

    // Topic phoenix carries socket-level events, and only heartbeat gets an ok reply.
    if (message.topic == QLatin1String("phoenix")) {
        if (message.event == QLatin1String("heartbeat"))
            send(session, replyTo(message, "ok"));
        else
            send(session, replyTo(message, "error", {{"reason", "unknown event"}}));
        return;
    }
    // Join is handled before the topic lookup because it is what creates the channel.
    if (message.event == QLatin1String("phx_join")) {
        handleJoin(session, message);
        return;
    }
    auto channel = session.channels.find(message.topic);
    if (channel == session.channels.end()) {
        send(session, replyTo(message, "error", {{"reason", "unmatched topic"}}));
        return;
    }
    if (message.event == QLatin1String("phx_leave")) {
        // Leave replies ok, then sends phx_close with the channel's original join ref, and only
        // then erases the channel, whose joinRef the close still reads.
        send(session, replyTo(message, "ok"));
        send(session, {channel->joinRef, std::nullopt, message.topic, "phx_close", {}});
        session.channels.erase(channel);
    } else if (message.event == QLatin1String("access_token")) {
        handleAccessToken(session, *channel, message);
    } else {
        send(session, replyTo(message, "error",
                              {{"reason", QStringLiteral("%1 is not supported").arg(message.event)}}));
    }
}

void RealtimeHub::handleJoin(Session &session, const PhoenixMessage &message)
{
    auto refuse = [&](const QString &reason) {
        // Every refusal is a phx_reply with status error on the join's ref, and no channel is
        // created.
        send(session, replyTo(message, "error", {{"reason", reason}}));
    };

    if (!message.topic.startsWith(QLatin1String("realtime:")))
        return refuse("unmatched topic");

    const qint64 now = nowMs();
    // A sliding one-second window: timestamps at least 1000 ms old are dropped. With
    // maxJoinsPerSecond 100, the 101st join within a second is refused, and a refused join is not
    // recorded.
    while (!session.recentJoins.empty() && now - session.recentJoins.front() >= 1000)
        session.recentJoins.pop_front();
    if (int(session.recentJoins.size()) >= limits.maxJoinsPerSecond)
        return refuse("Too many joins per second");
    session.recentJoins.push_back(now);

    // A second join of a topic replaces the first, which is closed.
    if (auto old = session.channels.find(message.topic); old != session.channels.end()) {
        // The old channel is closed and erased before the checks below, so a rejoin that is then
        // refused leaves the topic with no channel. The count check after it sees the freed slot.
        send(session, {old->joinRef, std::nullopt, message.topic, "phx_close", {}});
        session.channels.erase(old);
    }
    if (session.channels.size() >= limits.maxChannelsPerSocket)
        return refuse("Too many channels");

    // The apikey claims are the default. A string access_token replaces them only if it verifies,
    // a missing or null one keeps them, and any other JSON type is refused.
    QJsonObject claims = session.apiKeyClaims;
    const QJsonValue accessToken = message.payload.value("access_token");
    if (accessToken.isString()) {
        const QByteArray token = accessToken.toString().toUtf8();
        const auto verified = ctx.verifyToken(token);
        if (!verified) {
            // The exp read here only shapes the message; the token is refused either way.
            if (const auto ago = expiredSecondsAgo(token))
                return refuse(QStringLiteral("Token has expired %1 seconds ago").arg(*ago));
            return refuse("Invalid token");
        }
        claims = *verified;
    } else if (!accessToken.isUndefined() && !accessToken.isNull()) {
        return refuse("Invalid token");
    }

    // A missing or null postgres_changes yields an empty array and so no subscriptions.
    const QJsonValue bindings = message.payload.value("config").toObject().value("postgres_changes");
    if (!bindings.isUndefined() && !bindings.isNull() && !bindings.isArray())
        return refuse("postgres_changes must be a list");
    // Checked over all channels before any parsing: 95 existing bindings plus 6 requested is over
    // a limit of 100.
    if (session.bindingCount() + bindings.toArray().size() > limits.maxBindingsPerSocket)
        return refuse(QStringLiteral("Too many postgres_changes bindings on this connection (at most %1)")
                          .arg(limits.maxBindingsPerSocket));
    QList<Subscription> subscriptions;
    for (const QJsonValue &binding : bindings.toArray()) {
        // A non-object binding becomes an empty object for parseSubscription to judge. The first
        // error refuses the whole join.
        auto parsed = parseSubscription(binding.toObject());
        if (auto *error = std::get_if<QString>(&parsed))
            return refuse(*error);
        subscriptions.append(std::get<Subscription>(std::move(parsed)));
    }
    if (const QString problem = checkSubscriptions(subscriptions); !problem.isEmpty())
        return refuse(problem);
    QJsonArray replied;
    // Ids are given only after every check passes, from a counter shared by all sessions. The
    // echoed bindings carry the same ids that later postgres_changes events list.
    for (Subscription &subscription : subscriptions) {
        subscription.id = nextSubscriptionId++;
        QJsonObject echo = subscription.echo;
        echo.insert("id", subscription.id);
        replied.append(echo);
    }

    // The channel keeps its join ref for all later server pushes. expiresAt comes from the claims
    // in effect, so a channel without access_token takes the apikey's exp.
    Channel channel{message.topic, message.joinRef, claims, expiryOf(claims), subscriptions};
    session.channels.insert(message.topic, std::move(channel));
    send(session, replyTo(message, "ok", {{"postgres_changes", replied}}));
    // The system message goes out only when there is at least one binding; its channel is the
    // topic without the realtime: prefix.
    if (!subscriptions.isEmpty()) {
        send(session, {message.joinRef, std::nullopt, message.topic, "system",
                       QJsonObject{{"extension", "postgres_changes"},
                                   {"status", "ok"},
                                   {"message", "Subscribed to PostgreSQL"},
                                   {"channel", message.topic.mid(int(qstrlen("realtime:")))}}});
    }
}

void RealtimeHub::handleAccessToken(Session &session, Channel &channel, const PhoenixMessage &message)
{
    // A missing or non-string access_token is passed as an empty token. Any token verifyToken
    // refuses closes the whole channel with a system error and phx_close.
    const auto claims = ctx.verifyToken(message.payload.value("access_token").toString().toUtf8());
    if (!claims) {
        closeChannel(session, channel.topic, "Received an invalid access token from client");
        return;
    }
    channel.claims = *claims;
    channel.expiresAt = expiryOf(*claims);
    // An ok reply is sent only if the push carried a ref. The new claims and exp apply to later
    // dispatch and sweep checks.
    if (message.ref)
        send(session, replyTo(message, "ok"));
}

void RealtimeHub::closeChannel(Session &session, QString topic, const QString &reason)
{
    auto channel = session.channels.find(topic);
    if (channel == session.channels.end())
        return;
    // The join ref is copied out because the erase destroys the channel.
    const std::optional<QString> joinRef = channel->joinRef;
    session.channels.erase(channel);
    // A system error with the reason goes first, then phx_close on the same join ref. A topic with
    // no channel sends nothing.
    send(session, {joinRef, std::nullopt, topic, "system",
                   QJsonObject{{"extension", "system"},
                               {"status", "error"},
                               {"message", reason},
                               {"channel", topic.mid(int(qstrlen("realtime:")))}}});
    send(session, {joinRef, std::nullopt, topic, "phx_close", {}});
}

void RealtimeHub::sweep()
{
    const qint64 nowMillis = nowMs();
    const qint64 now = nowMillis / 1000;
    for (auto &session : sessions) {
        // An idle socket is closed, but its session stays until the disconnected handler removes
        // it, and its channels are skipped this round.
        if (session->socket && nowMillis - session->lastFrameAt >= limits.idleTimeoutMs) {
            session->socket->close(QWebSocketProtocol::CloseCodeGoingAway, "heartbeat timeout");
            continue;
        }
        // Expired topics are gathered first because closeChannel erases from the hash being
        // walked. An exp equal to now already counts; an exp 10 s ago gives "expired 10 seconds
        // ago".
        QList<std::pair<QString, qint64>> expired;
        for (const Channel &channel : std::as_const(session->channels))
            if (channel.expiresAt > 0 && channel.expiresAt <= now)
                expired.append({channel.topic, now - channel.expiresAt});
        for (const auto &[topic, ago] : expired)
            closeChannel(*session, topic, QStringLiteral("Token has expired %1 seconds ago").arg(ago));
    }
}

QJsonArray RealtimeHub::columnsOf(const QString &schema, const QString &table, bool refresh)
{
    // The cache key is schema and table joined by a dot. refresh skips the lookup and overwrites
    // the entry.
    const QString name = schema + QLatin1Char('.') + table;
    if (!refresh) {
        if (auto it = columnCache.constFind(name); it != columnCache.constEnd())
            return *it;
    }
    // to_regclass gives null for a table that does not exist, so the list is empty, and that empty
    // list is cached too.
    const DbResult r = Database::forThisThread().exec(
        "SELECT a.attname, t.typname FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
        "WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
        {qualifiedName(schema, table)});
    QJsonArray columns;
    for (int i = 0; i < r.rows(); ++i)
        columns.append(QJsonObject{{"name", QString::fromUtf8(r.value(i, 0))},
                                   {"type", QString::fromUtf8(r.value(i, 1))}});
    columnCache.insert(name, columns);
    return columns;
}

QJsonArray RealtimeHub::columnsFor(const CapturedChange &change)
{
    // A failed read gives an empty columns list rather than dropping the change.
    try {
        QJsonArray columns = columnsOf(change.schema, change.table);
        // A column count that differs from the row's means the table changed since it was read.
        if (columns.size() != change.row.size() && !change.row.isEmpty())
            columns = columnsOf(change.schema, change.table, true);
        return columns;
    } catch (const DbError &e) {
        qDebug().noquote() << "Realtime column read failed:" << e.message;
        return {};
    }
}

QString RealtimeHub::checkSubscriptions(const QList<Subscription> &subscriptions)
{
    // No bindings means nothing to check and no query.
    if (subscriptions.isEmpty())
        return {};
    // Each binding becomes {schema, table or null, column or null} in one JSON array. The query
    // returns one row per element in array order: whether a published table matches (a null table
    // means any in the schema), and whether the filter column exists.
    QJsonArray wanted;
    for (const Subscription &s : subscriptions)
        wanted.append(QJsonObject{{"schema", s.schema},
                                  {"table", s.table.isEmpty() ? QJsonValue() : QJsonValue(s.table)},
                                  {"column", s.filter ? QJsonValue(s.filter->column) : QJsonValue()}});
    DbResult r;
    try {
        r = Database::forThisThread().exec(
            "SELECT exists (SELECT FROM pg_publication_tables p WHERE p.pubname = 'supabase_realtime' "
            "  AND p.schemaname = w.schema AND (w.tbl IS NULL OR p.tablename = w.tbl)), "
            " w.col IS NULL OR exists (SELECT FROM pg_attribute a "
            "  WHERE a.attrelid = to_regclass(quote_ident(w.schema) || '.' || quote_ident(w.tbl)) "
            "  AND a.attname = w.col AND a.attnum > 0 AND NOT a.attisdropped) "
            "FROM jsonb_array_elements($1::jsonb) WITH ORDINALITY AS e(b, n), "
            " LATERAL (SELECT b->>'schema' AS schema, b->>'table' AS tbl, b->>'column' AS col) AS w "
            "ORDER BY e.n",
            {QJsonDocument(wanted).toJson(QJsonDocument::Compact)});
    } catch (const DbError &e) {
        qDebug().noquote() << "Realtime join check failed:" << e.message;
        return QStringLiteral("Realtime is unavailable"); // the reason stays in the log
    }
    // Row i answers subscription i. Booleans come back as text t or f, and the first failing
    // binding's message is returned, its publication checked before its column.
    for (int i = 0; i < r.rows() && i < subscriptions.size(); ++i) {
        const Subscription &s = subscriptions[i];
        if (r.value(i, 0) != "t") {
            return QStringLiteral(
                       "Unable to subscribe to changes with given parameters. Please check Realtime "
                       "is enabled for the given connect parameters: [event: %1, schema: %2, "
                       "table: %3, filters: [%4]]")
                .arg(s.event, s.schema, s.table.isEmpty() ? QStringLiteral("*") : s.table,
                     s.filter ? s.filter->column : QString());
        }
        // The column test can fail only when a column was sent, so filter is set here.
        if (r.value(i, 1) != "t")
            return QStringLiteral("invalid filter: column \"%1\" does not exist on table %2.%3")
                .arg(s.filter->column, s.schema, s.table);
    }
    return {};
}

std::optional<QJsonObject> RealtimeHub::readBack(const CapturedChange &change)
{
    // Without a key the row cannot be found again, and dispatch then drops the change.
    if (change.key.isEmpty())
        return std::nullopt;
    try {
        // Reads the row as it is now by its key, which may be newer than the captured change.
        const DbResult r = Database::forThisThread().exec(
            "SELECT to_jsonb(t)::text FROM " + qualifiedName(change.schema, change.table) + " AS t WHERE " +
                keyCondition(change.schema, change.table, change.key),
            {QJsonDocument(change.key).toJson(QJsonDocument::Compact)});
        if (r.rows() == 0)
            return std::nullopt; // gone again before we looked
        return QJsonDocument::fromJson(r.value(0, 0)).object();
    } catch (const DbError &e) {
        qDebug().noquote() << "Realtime read-back failed:" << e.message;
        return std::nullopt;
    }
}

std::vector<char> RealtimeHub::visibleTo(const QList<QJsonObject> &identities, const CapturedChange &change)
{
    // One flag per identity, all 0 at first, so a failure below leaves no one able to see the
    // change.
    std::vector<char> visible(identities.size(), 0);
    if (identities.isEmpty())
        return visible;
    if (change.key.isEmpty()) {
        // No key to find the row by: only the service role, which sees every row, gets it.
        for (qsizetype i = 0; i < identities.size(); ++i)
            visible[i] = identities[i].value("role").toString() == QLatin1String("service_role");
        return visible;
    }
    // One round trip for the roles that may read the table at all (a probe as any other role would fail
    // the whole batch), then one for every identity's probe: its role, claims and settings, then the row
    // looked up by key under row-level security. The probe runs prepared, so subscribers of the same role
    // share one plan.
    try {
        Database &db = Database::forThisThread();
        const QByteArray table = qualifiedName(change.schema, change.table);
        // One row with three boolean columns in the same order as roles, so privileges.value(0,
        // role) is the column for an identity's role.
        const DbResult privileges =
            db.exec("SELECT has_table_privilege('anon', to_regclass($1), 'SELECT'),"
                    " has_table_privilege('authenticated', to_regclass($1), 'SELECT'),"
                    " has_table_privilege('service_role', to_regclass($1), 'SELECT')",
                    {table});
        const QStringList roles{QStringLiteral("anon"), QStringLiteral("authenticated"),
                                QStringLiteral("service_role")};
        const QByteArray probe = "SELECT EXISTS (SELECT FROM " + table + " AS t WHERE " +
                                 keyCondition(change.schema, change.table, change.key) + ")";
        const QByteArray key = QJsonDocument(change.key).toJson(QJsonDocument::Compact);
        std::vector<DbStatement> steps;
        std::vector<std::pair<qsizetype, size_t>> probed; // identity, index of its probe's result
        for (qsizetype i = 0; i < identities.size(); ++i) {
            // An identity whose role is none of the three, or lacks SELECT, gets no probe and
            // stays invisible.
            const qsizetype role = roles.indexOf(identities[i].value("role").toString());
            if (role < 0 || privileges.value(0, int(role)) != "t")
                continue;
            // The statements for one identity are appended with its probe last; probed keeps that
            // index so results map back.
            for (DbStatement &step : db.runAsBatch(identities[i], probe, {key}))
                steps.push_back(std::move(step));
            probed.emplace_back(i, steps.size() - 1);
        }
        // No identity qualified, so no round trip is made.
        if (steps.empty())
            return visible;
        // One batch for all probes; results is indexed like steps.
        const std::vector<DbResult> results = db.runBatch(steps);
        for (const auto &[identity, at] : probed)
            visible[identity] = results[at].value(0, 0) == "t";
    } catch (const DbError &e) {
        // Nobody gets a change whose readers could not be checked.
        qDebug().noquote() << "Realtime row check failed:" << e.message;
    }
    return visible;
}

void RealtimeHub::dispatch(const CapturedChange &captured)
{
    const bool isDelete = captured.type == QLatin1String("DELETE");
    auto wanted = [&](const Subscription &s) {
        return s.wantsTable(captured.schema, captured.table) && s.wantsEvent(captured.type);
    };
    // A cheap test on table and event only: if no subscription anywhere wants the change, no
    // read-back, catalog or row-check query runs.
    const bool anyone = std::any_of(sessions.begin(), sessions.end(), [&](const auto &session) {
        return std::any_of(session->channels.begin(), session->channels.end(), [&](const Channel &c) {
            return std::any_of(c.subscriptions.begin(), c.subscriptions.end(), wanted);
        });
    });
    if (!anyone)
        return;

    CapturedChange change = captured;
    // An oversized row other than a delete is fetched again by key; if that fails, no one gets the
    // change.
    if (change.oversized && !isDelete) {
        auto row = readBack(change);
        if (!row)
            return;
        change.row = *row;
    }

    // data is built once and shared by every recipient.
    QJsonObject data{{"schema", change.schema},
                     {"table", change.table},
                     {"commit_timestamp", change.commitTimestamp},
                     {"type", change.type},
                     {"columns", columnsFor(change)},
                     {"errors", QJsonValue::Null}};
    // A deleted row cannot be checked against row-level security any more: everyone who listens for
    // deletes on the table gets its key and nothing else, and only a filter on a key column can tell
    // subscribers apart, so who removed what is never revealed by who got the event.
    if (!isDelete)
        data.insert("record", change.row);
    // old_record is added for every type but INSERT.
    if (change.type != QLatin1String("INSERT"))
        data.insert("old_record", change.oldRecord);
    auto matches = [&](const Subscription &s) {
        // Deletes are matched against the old record, other changes against the new row.
        return isDelete ? s.matchesDeleted(change.oldRecord) : s.matchesRow(change.row);
    };

    struct Target
    {
        Session *session;
        const Channel *channel;
        QJsonArray ids;
        qsizetype identity; // index into identities; -1 when no check is needed
    };
    QList<Target> targets;
    QList<QJsonObject> identities; // one row check per identity and change
    QHash<QString, qsizetype> identityIndex;
    const qint64 now = nowMs() / 1000;
    for (auto &session : sessions) {
        if (!session->socket)
            continue;
        for (const Channel &channel : std::as_const(session->channels)) {
            // A channel whose exp has passed but which sweep has not closed yet gets nothing.
            if (channel.expiresAt > 0 && channel.expiresAt <= now)
                continue;
            // All subscriptions of the channel that want and match the change go into one event's
            // ids.
            QJsonArray ids;
            for (const Subscription &s : channel.subscriptions)
                if (wanted(s) && matches(s))
                    ids.append(s.id);
            if (ids.isEmpty())
                continue;
            qsizetype identity = -1;
            // Deletes skip the row check and keep identity -1. Other changes share one probe per
            // role and sub, e.g. three channels with the same claims add one identity, and the
            // first such channel's claims are used for it.
            if (!isDelete) {
                const QString key = identityOf(channel.claims);
                identity = identityIndex.value(key, -1);
                if (identity < 0) {
                    identity = identities.size();
                    identityIndex.insert(key, identity);
                    identities.append(channel.claims);
                }
            }
            targets.append({session.get(), &channel, ids, identity});
        }
    }

    // Targets whose identity failed the probe are skipped, while delete targets are always sent.
    const std::vector<char> visible = visibleTo(identities, change);
    for (const Target &t : targets) {
        if (t.identity >= 0 && !visible[t.identity])
            continue;
        // Each event goes out on the channel's join ref and carries no ref of its own.
        send(*t.session, {t.channel->joinRef, std::nullopt, t.channel->topic, "postgres_changes",
                          QJsonObject{{"ids", t.ids}, {"data", data}}});
    }
}

} // namespace veloria::server::realtime
