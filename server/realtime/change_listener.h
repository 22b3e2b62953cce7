#pragma once
// Row changes announced by the capture triggers (server/sql/realtime.sql), received on one dedicated
// LISTEN connection whose socket is watched by the event loop of the thread the listener lives in.

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;
struct pg_conn;

namespace veloria::server::realtime {

struct CapturedChange
{
    QString schema;
    QString table;
    QString type; // "INSERT", "UPDATE" or "DELETE"
    QString commitTimestamp;
    QJsonObject key;        // primary-key columns, values as text
    QJsonObject oldRecord;  // primary key of the old row (UPDATE, DELETE)
    QJsonObject row;        // the new row; empty for DELETE
    bool oversized = false; // row left out; read it back by key

    // Reads one notification payload; nothing when it is not one of ours.
    static std::optional<CapturedChange> fromNotification(const QByteArray &payload);
};

class ChangeListener : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *channelName = "veloria_realtime";
    static constexpr const char *schemaChannelName = "veloria_schema"; // bumps the schema generation

    explicit ChangeListener(QByteArray connInfo, QObject *parent = nullptr);
    ~ChangeListener() override;

    // Connects and listens, retrying every second while the database is away. Call on the listener's thread.
    void start();

    bool isListening() const { return notifier != nullptr; }

signals:
    void changeCaptured(const veloria::server::realtime::CapturedChange &change);

private:
    void connectToDatabase();
    void readNotifications();
    void dropConnection(const QString &why);

    QByteArray connInfo;
    pg_conn *conn = nullptr;
    QSocketNotifier *notifier = nullptr;
    QTimer *retryTimer = nullptr;
};

} // namespace veloria::server::realtime
