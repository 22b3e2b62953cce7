/*
 * Keeps typed key-value preferences in one SQLite table, reached through a named Qt SQL connection
 * that each store opens in its constructor. The constructor tightens file permissions, opens the
 * database, and sets up WAL mode and the table. If any step fails, open_ stays false: reads give
 * no value, contains and keys give nothing, and writes and removals throw VeloriaError. The typed
 * getters and setters all go through read and write, which store a one-letter type beside each
 * value and refuse a read whose letter differs. Every write or removal bumps an in-memory per-key
 * counter that revision() reports.
 */
#include "core/store/preference_store.h"

#include "core/errors.h"
#include "core/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace veloria {

PreferenceStore &PreferenceStore::instance()
{
    // A function-local static, so the database is opened on the first call and the store lives
    // until the program exits.
    static PreferenceStore store(dataDir() + QStringLiteral("/preferences.sqlite"));
    return store;
}

// A fresh UUID in the connection name lets several stores, for example in tests, hold their own Qt
// SQL connections side by side without replacing each other.
PreferenceStore::PreferenceStore(const QString &path)
    : path_(path),
      connection_(QStringLiteral("preferences-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // Journal text, goals and reminders live here: the user's alone. SQLite gives its -wal and -shm files
    // the mode of the database file; ones left by older versions are mended here too.
    makePrivateDir(QFileInfo(path).absolutePath());
    makePrivateFile(path, true);
    for (const char *suffix : {"-wal", "-shm"})
        makePrivateFile(path + QLatin1String(suffix));
    // The connection is registered under connection_, so every later
    // QSqlDatabase::database(connection_, false) reaches this same open database instead of
    // opening a new one.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path);
    // Another instance of the app (the sign-in hand-off) may hold the file for a moment.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    if (!db.open()) {
        qWarning("Preference store could not open %s: %s", qPrintable(path),
                 qPrintable(db.lastError().text()));
        // open_ stays false, so the store keeps working in the degraded mode rather than failing
        // construction.
        return;
    }
    QSqlQuery query(db);
    // The && chain stops at the first failing statement and leaves its error in query for the
    // warning below; open_ is true only when all three statements succeed.
    open_ = query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
            query.exec(QStringLiteral("PRAGMA synchronous=NORMAL")) &&
            query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS preferences ("
                                      "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value BLOB)"));
    if (!open_)
        qWarning("Preference store could not prepare %s: %s", qPrintable(path),
                 qPrintable(query.lastError().text()));
}

PreferenceStore::~PreferenceStore()
{
    {
        // The handle lives in its own block so no QSqlDatabase copy is still alive when
        // removeDatabase drops the connection.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

std::optional<QVariant> PreferenceStore::read(const QString &key, Type type) const
{
    if (!open_)
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(QStringLiteral("SELECT type, value FROM preferences WHERE key = ?"));
    query.addBindValue(key);
    if (!query.exec() || !query.next())
        return std::nullopt;
    // The stored type letter must match the requested one: after setInt("x", 5), getString("x")
    // compares 'i' with 's' and gives no value.
    if (query.value(0).toString() != QChar(char(type)))
        return std::nullopt;
    return query.value(1);
}

void PreferenceStore::write(const QString &key, Type type, const QVariant &value)
{
    if (!open_)
        throw VeloriaError(QStringLiteral("The preference store at %1 is not available").arg(path_));
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    // The upsert keeps one row per key and replaces both type and value, so a key may change type
    // from one write to the next.
    query.prepare(
        QStringLiteral("INSERT INTO preferences (key, type, value) VALUES (?, ?, ?) "
                       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"));
    query.addBindValue(key);
    query.addBindValue(QString(QChar(char(type))));
    query.addBindValue(value);
    // The counter lives only in memory and starts at 0 for every key when a store object is
    // constructed.
    ++revisions_[key];
    if (!query.exec())
        throw VeloriaError(QStringLiteral("Could not store \"%1\": %2").arg(key, query.lastError().text()));
}

std::optional<QString> PreferenceStore::getString(const QString &key) const
{
    if (auto value = read(key, Type::Text))
        return value->toString();
    return std::nullopt;
}

std::optional<QStringList> PreferenceStore::getStringList(const QString &key) const
{
    auto value = read(key, Type::List);
    if (!value)
        return std::nullopt;
    // Lists are kept as a compact JSON array; bytes that do not parse to an array give no value,
    // and non-string items come back as empty strings.
    const QJsonDocument doc = QJsonDocument::fromJson(value->toByteArray());
    if (!doc.isArray())
        return std::nullopt;
    QStringList list;
    const QJsonArray array = doc.array();
    list.reserve(array.size());
    for (const auto &item : array)
        list.append(item.toString());
    return list;
}

std::optional<bool> PreferenceStore::getBool(const QString &key) const
{
    if (auto value = read(key, Type::Bool))
        return value->toLongLong() != 0;
    return std::nullopt;
}

std::optional<qint64> PreferenceStore::getInt(const QString &key) const
{
    if (auto value = read(key, Type::Int))
        return value->toLongLong();
    return std::nullopt;
}

void PreferenceStore::setString(const QString &key, const QString &value)
{
    // An empty text is a value, not an absence.
    write(key, Type::Text, value.isNull() ? QString(QLatin1String("")) : value);
}

void PreferenceStore::setStringList(const QString &key, const QStringList &value)
{
    // For example {"a", "b"} is stored as the bytes ["a","b"].
    write(key, Type::List, QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact));
}

void PreferenceStore::setBool(const QString &key, bool value)
{
    write(key, Type::Bool, qint64(value ? 1 : 0));
}

void PreferenceStore::setInt(const QString &key, qint64 value)
{
    write(key, Type::Int, value);
}

void PreferenceStore::remove(const QString &key)
{
    if (!open_)
        throw VeloriaError(QStringLiteral("The preference store at %1 is not available").arg(path_));
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(QStringLiteral("DELETE FROM preferences WHERE key = ?"));
    query.addBindValue(key);
    // Removing a key that is not there is not an error: the DELETE matches no rows, exec succeeds
    // and the revision still moves.
    ++revisions_[key];
    if (!query.exec())
        throw VeloriaError(QStringLiteral("Could not remove \"%1\": %2").arg(key, query.lastError().text()));
}

bool PreferenceStore::contains(const QString &key) const
{
    if (!open_)
        return false;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(QStringLiteral("SELECT 1 FROM preferences WHERE key = ?"));
    query.addBindValue(key);
    // Matches the key whatever its stored type, unlike the typed getters; a failed query counts as
    // absent.
    return query.exec() && query.next();
}

QStringList PreferenceStore::keys() const
{
    QStringList keys;
    if (!open_)
        return keys;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    // Keys come back in SQLite's text order; a failed query gives an empty list instead of
    // throwing.
    if (query.exec(QStringLiteral("SELECT key FROM preferences ORDER BY key")))
        while (query.next())
            keys.append(query.value(0).toString());
    return keys;
}

} // namespace veloria
