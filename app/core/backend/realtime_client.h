#pragma once
// Realtime row changes over the Phoenix channel protocol (serializer 1.0.0, JSON objects) on one WebSocket:
// join with the postgres_changes config and the access token, heartbeats, token pushes, reconnect with
// back-off and re-join.

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>
#include <functional>

namespace veloria {

class BackendClient;
class RealtimeClient;

struct RealtimeChange
{
    QString eventType; // INSERT, UPDATE or DELETE
    QString schema;
    QString table;
    QJsonObject newRow; // empty for DELETE
    QJsonObject oldRow;
};

class RealtimeChannel : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Closed,
        Joining,
        Joined,
        Errored
    };
    using Callback = std::function<void(const RealtimeChange &)>;

    ~RealtimeChannel() override;

    // event: "INSERT", "UPDATE", "DELETE" or "*"; filter e.g. "user_id=eq.<id>" or empty. Add before
    // subscribe().
    RealtimeChannel &onPostgresChanges(const QString &event, const QString &schema, const QString &table,
                                       const QString &filter, Callback callback);
    void subscribe();
    void unsubscribe();

    const QString &name() const { return channelName; }
    QString topic() const { return QStringLiteral("realtime:") + channelName; }
    State state() const { return current; }

signals:
    void subscribed();
    void subscribeFailed(const QString &reason);

private:
    friend class RealtimeClient;
    RealtimeChannel(RealtimeClient &client, QString name, QObject *owner);

    struct Binding
    {
        QString event, schema, table, filter;
        Callback callback;
        qint64 id = -1; // the server's id for this subscription, from the join reply
    };

    void join();
    void handle(const QString &event, const QJsonObject &payload, const QString &ref);
    void dispatch(const QJsonObject &payload);

    QPointer<RealtimeClient> client;
    QString channelName;
    QList<Binding> bindings;
    State current = State::Closed;
    QString joinRef;
    QTimer rejoinTimer;
};

class RealtimeClient : public QObject
{
    Q_OBJECT

public:
    explicit RealtimeClient(BackendClient &backend);
    ~RealtimeClient() override;

    RealtimeChannel *channel(const QString &name, QObject *owner);
    // The token channels join with; pushed to joined channels when it changes. Empty: the anon key.
    void setAccessToken(const QString &token);
    void setHeartbeatInterval(std::chrono::milliseconds interval) { heartbeatTimer.setInterval(interval); }
    bool isConnected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    // Drops the connection now (as a network loss would); it reconnects by itself.
    void dropConnection() { socket.abort(); }

signals:
    void connected();
    void disconnected();

private:
    friend class RealtimeChannel;
    void attach(RealtimeChannel *channel);
    void detach(RealtimeChannel *channel);
    void push(const QString &topic, const QString &event, const QJsonObject &payload, const QString &ref = {},
              const QString &joinRef = {});
    QString nextRef() { return QString::number(++refCounter); }
    QString token() const;
    void open();
    void onConnected();
    void onDisconnected();
    void onMessage(const QString &text);
    void heartbeat();

    BackendClient &backend;
    QWebSocket socket;
    QTimer heartbeatTimer;
    QTimer reconnectTimer;
    int attempts = 0;
    quint64 refCounter = 0;
    QString pendingHeartbeat;
    QString accessToken;
    QList<QPointer<RealtimeChannel>> channels;
};

} // namespace veloria
