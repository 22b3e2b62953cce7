/*
 * Prepares the data folder and database before serving. loadKeys creates the random signing secret
 * once, reads it back, derives fixed anon and service_role tokens from it and stores the service
 * key. writeClientJson replaces client.json as a whole. applySchema runs platform.sql, then the
 * other stack SQL files, then each project migration not yet recorded, each migration with its
 * record in one transaction.
 */
#include "stack_setup.h"

#include "jwt.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <fcntl.h>
#include <openssl/rand.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace veloria::server {

namespace {

// Fixed issue time so the keys stay the same for as long as the secret does.
constexpr qint64 keyIssuedAt = 1700000000;
// About twenty years in seconds, counting no leap days.
constexpr qint64 keyLifetime = 20LL * 365 * 24 * 3600;

// exclusive uses O_EXCL, so an existing file makes the call throw; otherwise the file is
// truncated. The fchmod is needed because open's mode applies only when the file is created, and
// then minus the umask.
void writePrivateFile(const QString &path, const QByteArray &content, bool exclusive)
{
    const QByteArray native = QFile::encodeName(path);
    const int flags = O_WRONLY | O_CREAT | (exclusive ? O_EXCL : O_TRUNC) | O_CLOEXEC;
    const int fd = ::open(native.constData(), flags, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path.toStdString());
    ::fchmod(fd, 0600);
    qsizetype written = 0;
    // write may store fewer bytes than asked, so the loop continues from where it stopped.
    while (written < content.size()) {
        const auto n = ::write(fd, content.constData() + written, size_t(content.size() - written));
        // A return of zero is also treated as failure, so the loop cannot spin forever.
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot write " + path.toStdString());
        }
        written += n;
    }
    ::close(fd);
}

// A missing or unreadable file reads as empty, and callers treat empty as absent.
QByteArray readFileText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

void loadKeys(ServerConfig &config)
{
    QDir dir(config.dataDir);
    if (!dir.exists() && !QDir().mkpath(config.dataDir))
        throw std::runtime_error("cannot create the data folder " + config.dataDir.toStdString());
    const QString secretPath = dir.filePath("jwt_secret");
    // The secret is created only when absent: 48 random bytes become 64 base64url characters,
    // written with O_EXCL so an existing file is never overwritten.
    if (!QFile::exists(secretPath)) {
        unsigned char raw[48];
        if (RAND_bytes(raw, sizeof raw) != 1)
            throw std::runtime_error("no random source for the signing secret");
        const QByteArray secret =
            QByteArray(reinterpret_cast<const char *>(raw), sizeof raw)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        writePrivateFile(secretPath, secret + '\n', true);
    }
    // trimmed drops the newline written above and any whitespace added by hand.
    config.jwtSecret = readFileText(secretPath).trimmed();
    // Also catches an unreadable secret file, which reads as empty.
    if (config.jwtSecret.size() < 32)
        throw std::runtime_error("the signing secret in " + secretPath.toStdString() +
                                 " is missing or too short");
    // Every claim is fixed, so the same secret always yields the same two keys.
    auto key = [&](const char *role) {
        return signToken(QJsonObject{{"iss", "supabase"},
                                     {"ref", "local"},
                                     {"role", role},
                                     {"iat", keyIssuedAt},
                                     {"exp", keyIssuedAt + keyLifetime}},
                         config.jwtSecret);
    };
    config.anonKey = key("anon");
    config.serviceKey = key("service_role");
    // Rewritten (truncated) on each start, so it always matches the current secret.
    writePrivateFile(dir.filePath("service_role_key"), config.serviceKey + '\n', false);
}

void writeClientJson(const ServerConfig &config)
{
    // QSaveFile writes to a temporary file and replaces client.json only on commit, so readers
    // never see half a file.
    QSaveFile file(QDir(config.dataDir).filePath("client.json"));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write client.json in " + config.dataDir.toStdString());
    const QJsonObject client{{"url", config.publicUrl()},
                             {"anon_key", QString::fromLatin1(config.anonKey)},
                             {"bible_url", config.publicUrl() + "/bible"}};
    file.write(QJsonDocument(client).toJson());
    if (!file.commit())
        throw std::runtime_error("cannot write client.json in " + config.dataDir.toStdString());
}

namespace {

void runFile(Database &db, const QString &path)
{
    const QByteArray sql = readFileText(path);
    // Missing or whitespace-only files are skipped without touching the database.
    if (sql.trimmed().isEmpty())
        return;
    try {
        db.exec(sql);
    } catch (const DbError &e) {
        // Rethrown with the file name put before the message; the SQL state, detail and hint are
        // kept.
        throw DbError(e.sqlState, QFileInfo(path).fileName() + ": " + e.message, e.detail, e.hint);
    }
}

} // namespace

void applySchema(Database &db, const QString &sqlDir, const QString &migrationsDir)
{
    const QDir sql(sqlDir);
    runFile(db, sql.filePath("platform.sql"));
    // platform.sql already ran above, so it is skipped here.
    for (const QString &name : sql.entryList({"*.sql"}, QDir::Files, QDir::Name))
        if (name != "platform.sql")
            runFile(db, sql.filePath(name));

    // Created on every run; IF NOT EXISTS makes this a no-op after the first.
    db.exec("CREATE SCHEMA IF NOT EXISTS supabase_migrations;"
            "CREATE TABLE IF NOT EXISTS supabase_migrations.schema_migrations ("
            "  version text PRIMARY KEY, name text, inserted_at timestamptz NOT NULL DEFAULT now())");
    static const QRegularExpression migrationName("^(\\d+)_(.+)\\.sql$");
    const QDir migrations(migrationsDir);
    for (const QString &file : migrations.entryList({"*.sql"}, QDir::Files, QDir::Name)) {
        const auto match = migrationName.match(file);
        // Names not of the form digits_name.sql, e.g. "notes.sql" or "0001.sql", are skipped
        // silently.
        if (!match.hasMatch())
            continue;
        const QByteArray version = match.captured(1).toUtf8();
        // A version already recorded is skipped, so each migration runs at most once.
        if (db.exec("SELECT 1 FROM supabase_migrations.schema_migrations WHERE version = $1", {version})
                .rows())
            continue;
        // The migration and its record commit together; on failure neither remains.
        db.exec("BEGIN");
        try {
            runFile(db, migrations.filePath(file));
            db.exec("INSERT INTO supabase_migrations.schema_migrations (version, name) VALUES ($1, $2)",
                    {version, match.captured(2).toUtf8()});
            db.exec("COMMIT");
        } catch (...) {
            // A failing ROLLBACK is ignored so the migration's own error is the one rethrown.
            try {
                db.exec("ROLLBACK");
            } catch (...) {
            }
            throw;
        }
    }
}

} // namespace veloria::server
