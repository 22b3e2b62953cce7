#pragma once
// One running Veloria per user. A second launch (for example the browser opening
// veloria://login-callback?code=...) hands its callback URL to the running instance over a QLocalSocket and
// exits; the running instance gives the URL to the backend client, which exchanges the code and signs in.
//
// In main, before anything is shown:
//     if (veloria::SingleInstance::claim(app.arguments()))
//         return 0;

#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace veloria {

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QString serverName = defaultServerName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // For main: true when a running instance took this launch over (exit now). Otherwise this process becomes
    // the running instance: callback URLs, from later launches or from its own arguments, go to the
    // process-wide backend client once it is initialised. Also registers the URL scheme's desktop entry.
    static bool claim(const QStringList &arguments);
    // The instance claim() made this process, or none.
    static SingleInstance *running();

    // True when an instance answered and took the arguments' callback URLs. A socket another user owns is
    // never spoken to: the sign-in code would go to them.
    bool forwardToRunning(const QStringList &arguments, int timeoutMs = 2000);
    // Starts receiving; replaces a server socket left behind by a crashed instance (never one another user
    // owns). The socket is removed when the instance closes, on quit, and after SIGTERM.
    bool listen();
    void close();

    // A socket in the folder socketFolder() gives, or empty when there is no safe folder.
    static QString defaultServerName();
    // $XDG_RUNTIME_DIR when it is the user's own, else a folder of the user's own (0700) in the temporary
    // folder; empty when neither can be had (such a folder taken by another user).
    static QString socketFolder();
    // Whether a socket path may be used: it does not exist, or it is the user's own.
    static bool ownedByUser(const QString &path);
    // The callback URLs (our scheme) among launch arguments.
    static QList<QUrl> callbackUrls(const QStringList &arguments);
    // Writes the desktop entry that makes the desktop hand veloria:// addresses to executable.
    static bool registerUrlScheme(const QString &executable);

signals:
    void urlReceived(const QUrl &url);
    // A second launch without a URL: the window should come to the front.
    void activationRequested();

private:
    void onConnection();

    QString name;
    QLocalServer server;
};

} // namespace veloria
