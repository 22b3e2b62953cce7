/*
 * Speaks the Phoenix channel protocol over one WebSocket. RealtimeClient opens the socket when a
 * channel attaches, sends heartbeats, routes each frame to the channels with its topic, and
 * reconnects with backoff while some channel is not Closed. RealtimeChannel sends its
 * postgres-change bindings in phx_join, keeps the server's ids for them from the join reply, and
 * hands change events to the matching callbacks. The client reads and sets each channel's current
 * state, joinRef and rejoinTimer directly, and skips channel entries that have become null. A join
 * carries only the bindings registered when it runs, so onPostgresChanges belongs before
 * subscribe().
 */
#include "realtime_client.h"

#include "backend_client.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace veloria {

namespace {

// Waits between reconnect attempts; the last one repeats.
constexpr int backoffMs[] = {1000, 2000, 5000, 10000};

} // namespace

// Parented to its owner, so the channel dies with the owner and its destructor unsubscribes.
RealtimeChannel::RealtimeChannel(RealtimeClient &client, QString name, QObject *owner)
    : QObject(owner), client(&client), channelName(std::move(name))
{
    rejoinTimer.setSingleShot(true);
    connect(&rejoinTimer, &QTimer::timeout, this, &RealtimeChannel::join);
}

RealtimeChannel::~RealtimeChannel()
{
    unsubscribe();
}

RealtimeChannel &RealtimeChannel::onPostgresChanges(const QString &event, const QString &schema,
                                                    const QString &table, const QString &filter,
                                                    Callback callback)
{
    bindings.append({event, schema, table, filter, std::move(callback)});
    return *this;
}

void RealtimeChannel::subscribe()
{
    // A second subscribe() while joining or joined does nothing; from any other state it attaches
    // and joins again.
    if (!client || current == State::Joining || current == State::Joined)
        return;
    current = State::Joining;
    client->attach(this);
    join();
}

void RealtimeChannel::unsubscribe()
{
    // Stopped even when already closed, so a pending rejoin cannot fire after unsubscribe.
    rejoinTimer.stop();
    if (!client || current == State::Closed)
        return;
    // phx_leave goes out only for a joined channel, and push drops it when the socket is down.
    if (current == State::Joined)
        client->push(topic(), u"phx_leave"_s, {}, client->nextRef(), joinRef);
    current = State::Closed;
    client->detach(this);
}

void RealtimeChannel::join()
{
    // Without a connection this returns quietly; onConnected calls join() for every channel that
    // is not Closed.
    if (!client || current == State::Closed || !client->isConnected())
        return; // joined when the socket comes up
    current = State::Joining;
    QJsonArray changes;
    for (const Binding &binding : std::as_const(bindings)) {
        QJsonObject change{
            {u"event"_s, binding.event}, {u"schema"_s, binding.schema}, {u"table"_s, binding.table}};
        if (!binding.filter.isEmpty())
            change.insert(u"filter"_s, binding.filter);
        changes.append(change);
    }
    const QJsonObject config{{u"broadcast"_s, QJsonObject{{u"ack"_s, false}, {u"self"_s, false}}},
                             {u"presence"_s, QJsonObject{{u"key"_s, QString()}}},
                             {u"postgres_changes"_s, changes},
                             {u"private"_s, false}};
    // A fresh ref per join, used as both ref and join_ref. Replies are matched against it, so a
    // late reply to an older join is ignored.
    joinRef = client->nextRef();
    client->push(topic(), u"phx_join"_s, {{u"config"_s, config}, {u"access_token"_s, client->token()}},
                 joinRef, joinRef);
}

void RealtimeChannel::handle(const QString &event, const QJsonObject &payload, const QString &ref)
{
    if (event == QLatin1String("phx_reply") && ref == joinRef && current == State::Joining) {
        if (payload.value(u"status"_s).toString() == QLatin1String("ok")) {
            const QJsonArray ids =
                payload.value(u"response"_s).toObject().value(u"postgres_changes"_s).toArray();
            // Ids are paired with bindings by position: the i-th id goes to the i-th binding.
            // Bindings beyond the reply's list keep their previous id.
            for (int i = 0; i < bindings.size() && i < ids.size(); ++i)
                bindings[i].id = ids.at(i).toObject().value(u"id"_s).toInteger(-1);
            current = State::Joined;
            emit subscribed();
        } else {
            current = State::Errored;
            const QJsonObject response = payload.value(u"response"_s).toObject();
            // Without a reason, the whole response object as compact JSON is the message.
            emit subscribeFailed(
                response.value(u"reason"_s).toString(QJsonDocument(response).toJson(QJsonDocument::Compact)));
        }
    } else if (event == QLatin1String("phx_error") || event == QLatin1String("phx_close")) {
        // After unsubscribe, server errors and closes are ignored; otherwise the rejoin always
        // waits backoffMs[0] (1 s), with no growing backoff per channel.
        if (current == State::Closed)
            return;
        // The server dropped the channel: join again after a pause.
        current = State::Errored;
        rejoinTimer.start(backoffMs[0]);
    } else if (event == QLatin1String("postgres_changes")) {
        dispatch(payload);
    } else if (event == QLatin1String("system") &&
               payload.value(u"status"_s).toString() == QLatin1String("error")) {
        // This only reports the error; the channel's state stays as it was.
        emit subscribeFailed(payload.value(u"message"_s).toString());
    }
}

void RealtimeChannel::dispatch(const QJsonObject &payload)
{
    const QJsonObject data = payload.value(u"data"_s).toObject();
    RealtimeChange change;
    // The newer field names (type, record, old_record) win, and eventType, new and old are
    // fallbacks.
    change.eventType = data.value(u"type"_s).toString(data.value(u"eventType"_s).toString());
    change.schema = data.value(u"schema"_s).toString();
    change.table = data.value(u"table"_s).toString();
    change.newRow = data.value(u"record"_s).toObject(data.value(u"new"_s).toObject());
    change.oldRow = data.value(u"old_record"_s).toObject(data.value(u"old"_s).toObject());
    const QJsonArray ids = payload.value(u"ids"_s).toArray();

    // A callback may destroy the channel (its owner closes); stop then.
    QPointer<RealtimeChannel> self(this);
    // Iterating a copy keeps callbacks that register bindings from disturbing the loop.
    const auto copy = bindings;
    for (const Binding &binding : copy) {
        bool matches;
        // With server ids, a binding matches by id. Otherwise it matches by event (with "*" for
        // any) and table alone; schema and filter are not compared.
        if (!ids.isEmpty() && binding.id >= 0) {
            matches = std::any_of(ids.begin(), ids.end(),
                                  [&](const QJsonValue &id) { return id.toInteger() == binding.id; });
        } else {
            matches = (binding.event == QLatin1String("*") || binding.event == change.eventType) &&
                      binding.table == change.table;
        }
        if (matches && binding.callback) {
            binding.callback(change);
            if (!self)
                return;
        }
    }
}

RealtimeClient::RealtimeClient(BackendClient &backend) : backend(backend)
{
    // One heartbeat every 25 s; one left unanswered at the next tick aborts the socket, so a
    // silent connection is dropped within about 50 s.
    heartbeatTimer.setInterval(std::chrono::seconds(25));
    connect(&heartbeatTimer, &QTimer::timeout, this, &RealtimeClient::heartbeat);
    reconnectTimer.setSingleShot(true);
    connect(&reconnectTimer, &QTimer::timeout, this, &RealtimeClient::open);
    connect(&socket, &QWebSocket::connected, this, &RealtimeClient::onConnected);
    connect(&socket, &QWebSocket::disconnected, this, &RealtimeClient::onDisconnected);
    connect(&socket, &QWebSocket::textMessageReceived, this, &RealtimeClient::onMessage);
}

RealtimeClient::~RealtimeClient()
{
    // Detaching the channels first turns their later subscribe, join and unsubscribe calls into
    // no-ops. Disconnecting the socket's signals keeps abort() from running onDisconnected during
    // destruction.
    for (const auto &channel : std::as_const(channels))
        if (channel)
            channel->client = nullptr;
    socket.disconnect(this);
    socket.abort();
}

RealtimeChannel *RealtimeClient::channel(const QString &name, QObject *owner)
{
    // Without an owner, the channel is parented to this client.
    return new RealtimeChannel(*this, name, owner ? owner : this);
}

void RealtimeClient::attach(RealtimeChannel *channel)
{
    if (!channels.contains(channel))
        channels.append(channel);
    // The socket is opened only when it is unconnected and no reconnect is pending; otherwise
    // onConnected joins the new channel.
    if (socket.state() == QAbstractSocket::UnconnectedState && !reconnectTimer.isActive())
        open();
}

void RealtimeClient::detach(RealtimeChannel *channel)
{
    channels.removeAll(channel);
    // Also prunes entries whose channels have been destroyed.
    channels.removeAll(nullptr);
}

QString RealtimeClient::token() const
{
    return accessToken.isEmpty() ? backend.config().anonKey : accessToken;
}

void RealtimeClient::setAccessToken(const QString &value)
{
    // A changed token is pushed only to joined channels; a channel still joining keeps whatever
    // token its phx_join carried.
    if (value == accessToken)
        return;
    accessToken = value;
    for (const auto &channel : std::as_const(channels))
        if (channel && channel->state() == RealtimeChannel::State::Joined)
            push(channel->topic(), u"access_token"_s, {{u"access_token"_s, token()}}, nextRef(),
                 channel->joinRef);
}

void RealtimeClient::open()
{
    QUrl url = backend.endpoint(u"/realtime/v1/websocket"_s);
    // https becomes wss, and any other scheme becomes ws.
    url.setScheme(url.scheme() == QLatin1String("https") ? u"wss"_s : u"ws"_s);
    url.setQuery(u"apikey="_s + QString::fromLatin1(QUrl::toPercentEncoding(backend.config().anonKey)) +
                 u"&vsn=1.0.0"_s);
    socket.open(url);
}

void RealtimeClient::onConnected()
{
    // A successful connection resets the backoff, so the next drop waits 1 s again.
    attempts = 0;
    pendingHeartbeat.clear();
    heartbeatTimer.start();
    emit connected();
    for (const auto &channel : std::as_const(channels))
        if (channel && channel->state() != RealtimeChannel::State::Closed)
            channel->join();
}

void RealtimeClient::onDisconnected()
{
    heartbeatTimer.stop();
    pendingHeartbeat.clear();
    // Open channels are set back to Joining with their rejoin timers stopped, because onConnected
    // joins them all. If every channel is Closed, no reconnect is scheduled.
    bool wanted = false;
    for (const auto &channel : std::as_const(channels)) {
        if (channel && channel->state() != RealtimeChannel::State::Closed) {
            channel->current = RealtimeChannel::State::Joining; // joined again once connected
            channel->rejoinTimer.stop();
            wanted = true;
        }
    }
    emit disconnected();
    if (wanted) {
        // attempts 0, 1 and 2 wait 1000, 2000 and 5000 ms; attempt 3 and later wait 10000 ms.
        const int index = std::min<int>(attempts, std::size(backoffMs) - 1);
        ++attempts;
        reconnectTimer.start(backoffMs[index]);
    }
}

void RealtimeClient::onMessage(const QString &text)
{
    // Text that is not a JSON object parses to an empty object and is dropped.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    if (message.isEmpty())
        return; // not a frame of ours; ignore rather than fail
    const QString topic = message.value(u"topic"_s).toString();
    const QString event = message.value(u"event"_s).toString();
    const QString ref = message.value(u"ref"_s).toString();
    const QJsonObject payload = message.value(u"payload"_s).toObject();
    // On the phoenix topic only the reply to the outstanding heartbeat matters; clearing it marks
    // the connection as alive.
    if (topic == QLatin1String("phoenix")) {
        if (event == QLatin1String("phx_reply") && ref == pendingHeartbeat)
            pendingHeartbeat.clear();
        return;
    }
    // A copy, because handlers may subscribe or unsubscribe and change channels. Every channel
    // with the frame's topic receives it.
    const auto targets = channels;
    for (const auto &channel : targets)
        if (channel && channel->topic() == topic)
            channel->handle(event, payload, ref);
}

void RealtimeClient::heartbeat()
{
    // The abort leads to disconnected and thus to onDisconnected's reconnect with backoff.
    if (!pendingHeartbeat.isEmpty()) {
        // The last heartbeat went unanswered: the connection is dead even if the socket does not know yet.
        socket.abort();
        return;
    }
    pendingHeartbeat = nextRef();
    push(u"phoenix"_s, u"heartbeat"_s, {}, pendingHeartbeat);
}

void RealtimeClient::push(const QString &topic, const QString &event, const QJsonObject &payload,
                          const QString &ref, const QString &joinRef)
{
    // Frames sent while disconnected are dropped. Joins are repeated on connect, but a leave or
    // token update is lost.
    if (socket.state() != QAbstractSocket::ConnectedState)
        return;
    QJsonObject message{{u"topic"_s, topic},
                        {u"event"_s, event},
                        {u"payload"_s, payload},
                        {u"ref"_s, ref.isEmpty() ? QJsonValue() : QJsonValue(ref)}};
    if (!joinRef.isEmpty())
        message.insert(u"join_ref"_s, joinRef);
    socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

} // namespace veloria
