/*
 * Provides the helpers the client's integration tests share: a browser-like HTTP exchange that
 * walks the stack's development sign-in form, client settings for the fixture stack, and OwnStack,
 * which runs the stack script as a child process. signInOnDevelopmentPage follows redirects until
 * it reaches the app's veloria: callback or a page, then scrapes the first form on that page and
 * posts it back. OwnStack's constructor sets xdg, and stop, restart, dataDir, config and the
 * destructor all build their paths from it.
 */
#include "client_test_support.h"

#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QtTest>

namespace veloria::test {

namespace {

// A plain HTTP exchange without redirects, standing in for the browser.
struct Page
{
    // Stays 0 when the reply has no HTTP status, for example after a network error or when the
    // wait below ran out.
    int status = 0;
    QByteArray location;
    QString body;
};

// A null form makes this a GET; any non-null array, even an empty one, makes it a POST.
Page browse(QNetworkAccessManager &network, const QUrl &url, const QByteArray &form = {})
{
    QNetworkRequest request(url);
    // Manual redirects let the caller see each 3xx and its Location, which is how the veloria:
    // callback is caught before anything tries to fetch it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply;
    if (form.isNull()) {
        reply = network.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        reply = network.post(request, form);
    }
    // The spy exists before isFinished() is checked, so a finish between the two is not missed;
    // after at most 10 s the reply is read as it stands.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(10000);
    Page page{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
              reply->rawHeader("Location"), QString::fromUtf8(reply->readAll())};
    // The reply belongs to the manager and is deleted later; everything needed has already been
    // copied into page.
    reply->deleteLater();
    return page;
}

// Goes through the stack's development sign-in page the way a person would: open it, fill in the e-mail,
// submit. Gives the address the browser is finally sent to.
} // namespace

QUrl signInOnDevelopmentPage(const QUrl &authorize, const QString &email)
{
    QNetworkAccessManager network;
    Page page = browse(network, authorize);
    // At most five 3xx hops, each Location resolved against authorize so relative ones work; the
    // first address with the veloria scheme is returned unfetched.
    for (int hop = 0; hop < 5 && page.status >= 300 && page.status < 400; ++hop) {
        const QUrl next = authorize.resolved(QUrl::fromEncoded(page.location));
        if (next.scheme() == QLatin1String("veloria"))
            return next;
        page = browse(network, next);
    }
    // A non-200 page only logs a warning; the form search below then finds nothing and an empty
    // QUrl is returned.
    if (page.status != 200)
        qWarning() << "authorize answered" << page.status << page.body.left(300);
    // The lazy (.*?) with DotMatchesEverything takes the body of the first form, across lines;
    // capture 1 is its action.
    static const QRegularExpression formPattern(
        QStringLiteral("<form[^>]*action=\"([^\"]*)\"[^>]*>(.*?)</form>"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression inputPattern(QStringLiteral("<input([^>]*)>"),
                                                 QRegularExpression::CaseInsensitiveOption);
    // Reads only double-quoted attributes; names are lowercased and &amp; is turned back into & in
    // values.
    static const QRegularExpression attribute(QStringLiteral("(\\w+)=\"([^\"]*)\""));
    const auto form = formPattern.match(page.body);
    if (!form.hasMatch())
        return {};
    QUrlQuery fields;
    for (auto it = inputPattern.globalMatch(form.captured(2)); it.hasNext();) {
        QHash<QString, QString> attributes;
        for (auto a = attribute.globalMatch(it.next().captured(1)); a.hasNext();) {
            const auto match = a.next();
            attributes.insert(match.captured(1).toLower(),
                              match.captured(2).replace(QStringLiteral("&amp;"), QStringLiteral("&")));
        }
        const QString name = attributes.value(QStringLiteral("name"));
        if (name.isEmpty())
            continue;
        QString value = attributes.value(QStringLiteral("value"));
        // Every named input is posted, so hidden fields keep their values; a field whose name
        // contains "email" gets the address, and an empty field whose name contains "name" gets a
        // placeholder.
        if (name.contains(QStringLiteral("email")))
            value = email;
        else if (name.contains(QStringLiteral("name")) && value.isEmpty())
            value = QStringLiteral("Ruth Example");
        // Encoding each value here keeps an & or = inside it from splitting the field in the
        // form-urlencoded body.
        fields.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    QString action = form.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    page = browse(network, authorize.resolved(QUrl(action)), fields.toString(QUrl::FullyEncoded).toUtf8());
    // The Location header of the form's answer is the result; it is empty when that answer was not
    // a redirect.
    return QUrl::fromEncoded(page.location);
}

BackendConfig stackConfig(const QString &secretService)
{
    const StackInfo stack = readStack();
    BackendConfig config;
    config.url = QUrl(stack.url);
    config.anonKey = QString::fromLatin1(stack.anonKey);
    config.bibleUrl = QUrl(stack.bibleUrl);
    // An empty secretService becomes "test-" plus 12 characters of a new UUID, so every such
    // config stores its session on its own.
    config.secretService = secretService.isEmpty() ? uniqueName(QStringLiteral("test-")) : secretService;
    config.requestTimeout = std::chrono::seconds(20);
    return config;
}

std::unique_ptr<BackendClient> newClient(const BackendConfig &config)
{
    auto client = std::make_unique<BackendClient>();
    await(client->initialize(config));
    return client;
}

// Without both variables nothing starts: xdg stays empty, started() is false and the destructor
// returns at once.
OwnStack::OwnStack(const QStringList &options) : script(qEnvironmentVariable("VELORIA_STACK_SCRIPT"))
{
    if (script.isEmpty() || qEnvironmentVariableIsEmpty("VELORIA_SERVER_BIN"))
        return;
    // absolutePath() of VELORIA_STACK_DIR is its parent directory, so the own folder sits beside
    // the fixture's under a unique name; data goes to xdg/veloria/stack, where the app looks when
    // XDG_DATA_HOME is xdg.
    xdg = QFileInfo(qEnvironmentVariable("VELORIA_STACK_DIR")).absolutePath() + QLatin1Char('/') +
          uniqueName(QStringLiteral("own-"));
    // Port 0 lets the script choose the port; restart() later reads it back through config().
    running = run(QStringList{QStringLiteral("start"), QStringLiteral("--data"),
                              xdg + QStringLiteral("/veloria/stack"), QStringLiteral("--port"),
                              QStringLiteral("0")} +
                  options) == 0;
}

OwnStack::~OwnStack()
{
    if (xdg.isEmpty())
        return;
    // Runs whenever xdg was set, even if the start failed, and then deletes the whole folder.
    run({QStringLiteral("discard"), QStringLiteral("--data"), xdg + QStringLiteral("/veloria/stack")});
    QDir(xdg).removeRecursively();
}

QString OwnStack::dataDir() const
{
    return xdg + QStringLiteral("/veloria/stack");
}

bool OwnStack::stop()
{
    return run({QStringLiteral("stop"), QStringLiteral("--data"), xdg + QStringLiteral("/veloria/stack")}) ==
           0;
}

bool OwnStack::restart()
{
    // Starts on the port that config() reads from this stack's folder, with its data kept.
    return run({QStringLiteral("start"), QStringLiteral("--data"), xdg + QStringLiteral("/veloria/stack"),
                QStringLiteral("--port"), QString::number(config().url.port())}) == 0;
}

int OwnStack::run(const QStringList &arguments) const
{
    QProcess process;
    // The script's output goes straight to the test's output; each call waits at most 120 s.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(script, arguments);
    process.waitForFinished(120000);
    return process.exitCode();
}

BackendConfig OwnStack::config() const
{
    // XDG_DATA_HOME points at xdg only while fromBuildSettings reads, then gets its earlier value
    // back, so later reads see the fixture again.
    const QByteArray fixture = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", xdg.toUtf8());
    BackendConfig config = BackendConfig::fromBuildSettings();
    qputenv("XDG_DATA_HOME", fixture);
    // Each call gets a new secret service name, so clients made from it store their sessions
    // apart.
    config.secretService = uniqueName(QStringLiteral("test-"));
    return config;
}

} // namespace veloria::test
