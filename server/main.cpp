// veloria-server: the local stand-in for the hosted backend. Applies the schema, then serves auth, the
// data API, realtime, storage and the Bible look-up on 127.0.0.1.

#include "core/database.h"
#include "core/http_server.h"
#include "core/stack_setup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>

namespace veloria::server {
// Defined by the feature modules; each is called below only when its build flag is set.
void installAuthApi(ServerContext &);
void installRestApi(ServerContext &);
void installRealtime(ServerContext &);
void installStorageApi(ServerContext &);
void installBibleApi(ServerContext &);
} // namespace veloria::server

using namespace veloria::server;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("veloria-server");

    QCommandLineParser parser;
    parser.setApplicationDescription("Veloria's local backend server");
    parser.addHelpOption();
    const QCommandLineOption dataOption("data", "The stack's data folder.", "dir");
    // A port of 0 passes validation below and asks the server to choose a free port.
    const QCommandLineOption portOption("port", "Port on 127.0.0.1 (0 picks a free one).", "port", "54321");
    const QCommandLineOption confirmOption("confirm-email",
                                           "Sign-up sends a confirmation e-mail, no session.");
    const QCommandLineOption sourceOption("source", "The source tree (server/sql, supabase/migrations).",
                                          "dir", VELORIA_SOURCE_DIR);
    const QCommandLineOption siteOption("site-url", "Where e-mail links lead after verification.", "url");
    const QCommandLineOption redirectOption("allow-redirect", "Another allowed redirect_to prefix.", "url");
    const QCommandLineOption workersOption("workers", "Worker threads for requests.", "count");
    const QCommandLineOption signInLimitOption(
        "sign-in-failures", "Failed password sign-ins per account in 5 minutes before 429 (0: no limit).",
        "count", "10");
    const QCommandLineOption emailLimitOption(
        "emails-per-hour", "E-mails (confirmation, recovery) per address per hour before 429 (0: no limit).",
        "count", "5");
    parser.addOptions({dataOption, portOption, confirmOption, sourceOption, siteOption, redirectOption,
                       workersOption, signInLimitOption, emailLimitOption});
    parser.process(app);

    ServerConfig config;
    config.dataDir = parser.value(dataOption);
    if (config.dataDir.isEmpty())
        config.dataDir =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/veloria/stack";
    // Made absolute because the database host below is built from it. libpq treats a host starting
    // with '/' as a Unix socket directory, here dataDir/run.
    config.dataDir = QDir(config.dataDir).absolutePath();
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // Anything but a whole number up to 65535, e.g. "abc" or "70000", exits with status 2.
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "veloria-server: invalid port %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    config.port = quint16(port);
    config.confirmEmail = parser.isSet(confirmOption);
    // Negative values clamp to 0, and text that is not a number also reads as 0; either way that
    // limit is switched off.
    config.signInFailureLimit = qMax(0, parser.value(signInLimitOption).toInt());
    config.emailLimit = qMax(0, parser.value(emailLimitOption).toInt());
    // Built-in prefixes; each --allow-redirect adds one more, and the server's own URL is added
    // after listening.
    config.redirectAllowList = {"veloria://login-callback", "http://127.0.0.1", "http://localhost"};
    config.redirectAllowList += parser.values(redirectOption);

    const QString source = parser.value(sourceOption);
    const QByteArray connInfo =
        "host=" + QFile::encodeName(config.dataDir + "/run") +
        " dbname=veloria user=postgres application_name=veloria-server options=-cTimeZone=UTC";
    try {
        // Keys come first, since they need no database; any failure in this block ends the program
        // with status 1.
        loadKeys(config);
        // Set before any Database is made so later connections opened without explicit info use
        // the same server.
        Database::setDefaultConnInfo(connInfo);
        // This connection serves only the schema step and closes when the try block ends.
        Database db(connInfo);
        applySchema(db, source + "/server/sql", source + "/supabase/migrations");
    } catch (const DbError &e) {
        std::fprintf(stderr, "veloria-server: schema: %s (%s) %s\n", qPrintable(e.message),
                     qPrintable(e.sqlState), qPrintable(e.detail));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "veloria-server: %s\n", e.what());
        return 1;
    }

    HttpServer server(config);
    if (parser.isSet(workersOption))
        server.setWorkerCount(qMax(1, parser.value(workersOption).toInt()));
    if (!server.listen()) {
        std::fprintf(stderr, "veloria-server: cannot listen on %s:%u\n", qPrintable(config.host), port);
        return 1;
    }
    // Routes are installed once the port is known (links and client.json carry it).
    ServerConfig &live = server.editConfig();
    // Without an explicit site URL, e-mail links lead back to this server's own address.
    if (live.siteUrl.isEmpty())
        live.siteUrl = parser.isSet(siteOption) ? parser.value(siteOption) : live.publicUrl();
    // Lets redirects point back at this server wherever it ended up listening.
    live.redirectAllowList += live.publicUrl();
#ifdef VELORIA_HAS_AUTH
    installAuthApi(server);
#endif
#ifdef VELORIA_HAS_REST
    installRestApi(server);
#endif
#ifdef VELORIA_HAS_REALTIME
    installRealtime(server);
#endif
#ifdef VELORIA_HAS_STORAGE
    installStorageApi(server);
#endif
#ifdef VELORIA_HAS_BIBLE
    installBibleApi(server);
#endif
    try {
        // Written only after listening and installing routes, so the URL it carries has the real
        // port; failure exits 1.
        writeClientJson(server.config());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "veloria-server: %s\n", e.what());
        return 1;
    }
    // Printed once client.json is in place, and flushed so a process reading stdout through a pipe
    // sees it at once.
    std::printf("veloria-server listening on %s\n", qPrintable(server.config().publicUrl()));
    std::fflush(stdout);
    // Serves until the event loop quits and returns its exit code.
    return app.exec();
}
