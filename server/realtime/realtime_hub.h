#pragma once
// The realtime endpoint: Phoenix channels over WebSockets, carrying row changes to subscribers whose
// filter matches and who may see the row under row-level security. Lives on a thread of its own, with
// its sockets and its database connection, so joins and change fan-out never hold up the HTTP front.

#include "change_listener.h"
#include "phoenix_message.h"
#include "subscription.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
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

// Per socket. Every join is checked against the catalog and every binding is matched against every change,
// so one connection's share of both is bounded.
struct Limits
{
    int maxChannelsPerSocket = 100;
    int maxJoinsPerSecond = 100;
    int maxBindingsPerSocket = 100; // over all its channels
    qint64 maxFrameBytes = 1024 * 1024;
    int idleTimeoutMs = 60'000; // no frame, not even a heartbeat, for this long closes the socket
};

class RealtimeHub : public QObject
{
    Q_OBJECT
public:
    // Create without a parent, move to the hub's thread, then call start() there.
    RealtimeHub(ServerContext &ctx, QByteArray listenConnInfo, Limits limits = {});
    ~RealtimeHub() override;

    void start();

    // Takes a freshly upgraded socket; call on the hub's thread.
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
        qint64 lastFrameAt = 0;           // ms
        int bindingCount() const;
    };

    void onTextFrame(Session &session, const QString &text);
    void handleJoin(Session &session, const PhoenixMessage &message);
    void handleAccessToken(Session &session, Channel &channel, const PhoenixMessage &message);
    // The topic by value: callers pass the channel's own topic, which the close erases.
    void closeChannel(Session &session, QString topic, const QString &reason);
    void send(Session &session, const PhoenixMessage &message);
    void removeSession(Session *session);
    // Once a second: closes idle sockets and channels whose token has expired.
    void sweep();
    void dispatch(const CapturedChange &change);

    // The first problem with the requested bindings, in one query for all of them; empty when every table
    // is published and every filter column exists.
    QString checkSubscriptions(const QList<Subscription> &subscriptions);
    QJsonArray columnsOf(const QString &schema, const QString &table, bool refresh = false);
    QJsonArray columnsFor(const CapturedChange &change);
    std::optional<QJsonObject> readBack(const CapturedChange &change);
    // Which of these subscribers may SELECT the changed row, in one query for all of them.
    std::vector<char> visibleTo(const QList<QJsonObject> &identities, const CapturedChange &change);

    ServerContext &ctx;
    Limits limits;
    ChangeListener *listener;
    QTimer *sweepTimer;
    std::vector<std::unique_ptr<Session>> sessions;
    QHash<QString, QJsonArray> columnCache; // "schema.table" → [{name, type}]
    qint64 nextSubscriptionId = 1;
};

} // namespace veloria::server::realtime
