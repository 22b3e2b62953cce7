#pragma once
// The realtime endpoint: Phoenix channels over WebSockets, carrying row changes to subscribers whose
// filter matches and who may see the row under row-level security. Lives on the main thread.

#include "change_listener.h"
#include "phoenix_message.h"
#include "subscription.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <deque>
#include <memory>
#include <optional>

class QWebSocket;
class QUrlQuery;
class QTimer;

namespace veloria::server {
class ServerContext;
}

namespace veloria::server::realtime {

struct Limits
{
    int maxChannelsPerSocket = 100;
    int maxJoinsPerSecond = 100;
    int maxBindingsPerChannel = 100; // each is checked against the catalog on join
    qint64 maxFrameBytes = 1024 * 1024;
    int idleTimeoutMs = 60'000; // no frame, not even a heartbeat, for this long closes the socket
};

class RealtimeHub : public QObject
{
    Q_OBJECT
public:
    RealtimeHub(ServerContext &ctx, QByteArray listenConnInfo, Limits limits = {}, QObject *parent = nullptr);
    ~RealtimeHub() override;

    void accept(QWebSocket *socket, const QUrlQuery &query);

private:
    struct Channel
    {
        QString topic;
        std::optional<QString> joinRef;
        QJsonObject claims;
        qint64 expiresAt = 0; // seconds since the epoch; 0 when the token has no exp
        QList<Subscription> subscriptions;
    };
    struct Session
    {
        QPointer<QWebSocket> socket;
        Serializer serializer = Serializer::V2;
        QJsonObject apiKeyClaims;
        QHash<QString, Channel> channels; // by topic
        std::deque<qint64> recentJoins;   // ms timestamps within the last second
        QTimer *idleTimer = nullptr;
    };

    void onTextFrame(Session &session, const QString &text);
    void handleJoin(Session &session, const PhoenixMessage &message);
    void handleAccessToken(Session &session, Channel &channel, const PhoenixMessage &message);
    void closeChannel(Session &session, const QString &topic, const QString &reason);
    void send(Session &session, const PhoenixMessage &message);
    void removeSession(Session *session);
    void expireTokens();
    void dispatch(const CapturedChange &change);

    // Problems with the requested bindings; empty when the table, schema and filter columns exist.
    QString checkSubscription(const Subscription &subscription);
    QJsonArray columnsOf(const QString &schema, const QString &table, bool refresh = false);
    QJsonArray columnsFor(const CapturedChange &change);
    std::optional<QJsonObject> readBack(const CapturedChange &change);
    // Whether the subscriber with these claims may SELECT the changed row; safe on any thread.
    bool visibleTo(const QJsonObject &claims, const CapturedChange &change) const;

    ServerContext &ctx;
    Limits limits;
    ChangeListener *listener;
    QTimer *expiryTimer;
    std::vector<std::unique_ptr<Session>> sessions;
    QHash<QString, QJsonArray> columnCache; // "schema.table" → [{name, type}]
    qint64 nextSubscriptionId = 1;
    QThreadPool checkPool;
};

} // namespace veloria::server::realtime
