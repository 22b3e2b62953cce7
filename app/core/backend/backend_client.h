#pragma once
// The one process-wide client of the backend project: auth, data API, realtime and storage over one
// QNetworkAccessManager and one QWebSocket.

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

namespace veloria {

class AuthClient;
class QueryBuilder;
class RealtimeClient;
class RealtimeChannel;
class StorageClient;

struct BackendConfig
{
    QUrl url;
    QString anonKey;
    QUrl bibleUrl;
    // Redirect of the browser sign-in, e.g. veloria://login-callback.
    QString loginRedirect;
    std::chrono::milliseconds requestTimeout{30000};
    // Keyring service (and fallback folder) of the stored session.
    QString secretService = QStringLiteral("veloria");

    // From the build settings; with the backend URL "local", from the local stack's client.json. Throws
    // NetworkError when that is missing or unusable.
    static BackendConfig fromBuildSettings();
};

struct HttpResponse
{
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // names in lower case

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    bool ok() const { return status >= 200 && status < 300; }
    // The body as JSON; throws NetworkError when it is HTML or not JSON at all. An empty body is null.
    QJsonValue json() const;
};

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

class BackendClient : public QObject
{
    Q_OBJECT

public:
    explicit BackendClient(QObject *parent = nullptr);
    ~BackendClient() override;

    // The process-wide client the services use.
    static BackendClient &instance();

    // Reads the build settings and restores the stored session. Needs no network.
    QCoro::Task<void> initialize();
    QCoro::Task<void> initialize(BackendConfig config);
    bool isInitialized() const { return initialized; }
    const BackendConfig &config() const { return settings; }

    AuthClient &auth();
    // The signed-in user's id; empty when signed out or not initialised. Services read it on each call.
    QString currentUserId() const;
    QueryBuilder from(const QString &table);
    // A realtime channel that lives as long as owner (or until it is unsubscribed).
    RealtimeChannel *channel(const QString &name, QObject *owner);
    RealtimeClient &realtime();
    StorageClient &storage();
    QNetworkAccessManager &network() { return manager; }

    QUrl endpoint(const QString &path) const;

    // One HTTP call with the API key. With a session, the bearer is its access token (refreshed when it is
    // due, and once more after a 401); otherwise the anon key. Throws NetworkError or TimeoutError when no
    // HTTP answer arrives; any HTTP status is returned.
    QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, HttpHeaders headers = {},
                                   QByteArray body = {});
    // The same without the session: the bearer is the given token (the anon key when empty).
    QCoro::Task<HttpResponse> sendWithToken(QByteArray method, QUrl url, HttpHeaders headers, QByteArray body,
                                            QString bearer);

signals:
    // initialize() has completed.
    void initializedChanged();

private:
    void requireInitialized() const;

    QNetworkAccessManager manager;
    BackendConfig settings;
    bool initialized = false;
    std::unique_ptr<AuthClient> authClient;
    std::unique_ptr<RealtimeClient> realtimeClient;
    std::unique_ptr<StorageClient> storageClient;
};

} // namespace veloria
