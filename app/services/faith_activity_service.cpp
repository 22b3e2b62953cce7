#include "faith_activity_service.h"

#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/store/preference_store.h"
#include "core/with_timeout.h"
#include "services/streak_logic.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <qcoro/qcorosignal.h>

using namespace std::chrono_literals;

namespace veloria {

namespace {

constexpr auto requestLimit = 8s;

QString listKey(const QString &userId)
{
    return QStringLiteral("faith_activity_") + userId;
}

QString currentUser()
{
    return BackendClient::instance().currentUserId();
}

} // namespace

// One running sync, awaited by every load() that arrives while it runs.
struct FaithActivityService::SharedSync : QObject
{
    Q_OBJECT
public:
    bool done = false;
    QList<QJsonObject> rows;
    std::exception_ptr error;

signals:
    void finished();
};

QHash<QString, std::shared_ptr<FaithActivityService::SharedSync>> FaithActivityService::syncs;
QSet<QString> FaithActivityService::dirty;
QHash<QString, QSet<QString>> FaithActivityService::refused;

Notifier &FaithActivityService::changes()
{
    static Notifier notifier;
    return notifier;
}

namespace {

// The last list read or written, as parsed rows: parsing years of activity costs tens of milliseconds, and
// every streak summary reads the list.
struct ParsedRows
{
    QString userId;
    quint64 revision = 0;
    QList<QJsonObject> rows;
};

std::optional<ParsedRows> &parsedRows()
{
    static std::optional<ParsedRows> parsed;
    return parsed;
}

} // namespace

QList<QJsonObject> FaithActivityService::deviceRows(const QString &userId)
{
    PreferenceStore &store = PreferenceStore::instance();
    const quint64 revision = store.revision(listKey(userId));
    auto &parsed = parsedRows();
    if (parsed && parsed->userId == userId && parsed->revision == revision)
        return parsed->rows;
    QList<QJsonObject> rows;
    const QStringList texts = store.getStringList(listKey(userId)).value_or(QStringList());
    rows.reserve(texts.size());
    for (const QString &text : texts) {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        if (document.isObject())
            rows.append(document.object());
    }
    parsed = ParsedRows{userId, revision, rows};
    return rows;
}

void FaithActivityService::writeDeviceRows(const QString &userId, const QList<QJsonObject> &rows)
{
    QStringList texts;
    texts.reserve(rows.size());
    for (const QJsonObject &row : rows)
        texts.append(QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact)));
    PreferenceStore &store = PreferenceStore::instance();
    store.setStringList(listKey(userId), texts);
    parsedRows() = ParsedRows{userId, store.revision(listKey(userId)), rows};
}

QList<QJsonObject> FaithActivityService::cached()
{
    const QString userId = currentUser();
    return userId.isEmpty() ? QList<QJsonObject>() : deviceRows(userId);
}

QCoro::Task<void> FaithActivityService::record(QString kind, int amount, QString identity)
{
    const QString userId = currentUser();
    if (userId.isEmpty())
        co_return;
    try {
        const QDateTime now = Clock::now();
        const QString day = StreakLogic::dateKey(now);
        QString id;
        if (identity.isEmpty()) {
            // The clock counts milliseconds; two records within one must still get two ids.
            static qint64 lastMicros = 0;
            lastMicros = std::max(now.toMSecsSinceEpoch() * 1000, lastMicros + 1);
            id = userId + QLatin1Char('-') + QString::number(lastMicros);
        } else {
            id = userId + QLatin1Char('-') + kind + QLatin1Char('-') + identity + QLatin1Char('-') + day;
        }
        const QJsonObject row{{QStringLiteral("id"), id},
                              {QStringLiteral("user_id"), userId},
                              {QStringLiteral("kind"), kind},
                              {QStringLiteral("amount"), amount},
                              {QStringLiteral("activity_date"), day},
                              {QStringLiteral("created_at"), now.toUTC().toString(Qt::ISODateWithMs)}};

        // The device store is synchronous, so this read-modify-write runs whole before any other update of
        // the list can start: updates stay first in, first out, and none overwrites another.
        QList<QJsonObject> rows = deviceRows(userId);
        const bool known = std::any_of(rows.cbegin(), rows.cend(), [&](const QJsonObject &existing) {
            return existing.value(QStringLiteral("id")).toString() == id;
        });
        if (!known) {
            rows.append(row);
            writeDeviceRows(userId, rows);
            changes().increment();
        }

        if (syncs.contains(userId))
            dirty.insert(userId);
        load(); // not awaited; a sync reports its failures itself
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Activity recording failed: ") + errorText(error);
    }
}

QCoro::Task<QList<QJsonObject>> FaithActivityService::load()
{
    const QString userId = currentUser();
    if (userId.isEmpty())
        co_return QList<QJsonObject>();

    if (const auto running = syncs.value(userId)) {
        if (!running->done)
            co_await qCoro(running.get(), &SharedSync::finished);
        if (running->error)
            std::rethrow_exception(running->error);
        co_return QList<QJsonObject>(running->rows); // copied: co_return moves from lvalues
    }

    const auto shared = std::make_shared<SharedSync>();
    syncs.insert(userId, shared);
    try {
        shared->rows = co_await sync(userId);
    } catch (...) {
        shared->error = std::current_exception();
    }
    shared->done = true;
    syncs.remove(userId);
    if (dirty.remove(userId) && currentUser() == userId) {
        // Activity arrived during the sync: exactly one more, however many rows came meanwhile.
        load(); // not awaited; a sync reports its failures itself
    }
    emit shared->finished();
    if (shared->error)
        std::rethrow_exception(shared->error);
    co_return QList<QJsonObject>(shared->rows);
}

bool FaithActivityService::refusesRows(const std::exception &error)
{
    const auto *backendError = dynamic_cast<const BackendError *>(&error);
    if (!backendError)
        return false;
    const int status = backendError->status;
    // 401: the session; 408, 429: try again later. Other refusals are about what was sent.
    return status >= 400 && status < 500 && status != 401 && status != 408 && status != 429;
}

QCoro::Task<void> FaithActivityService::upload(QList<QJsonObject> rows)
{
    QJsonArray batch;
    for (const QJsonObject &row : rows)
        batch.append(row);
    try {
        co_await withTimeout(
            BackendClient::instance().from(QStringLiteral("faith_activity")).upsert(batch).execute(),
            requestLimit);
        co_return;
    } catch (const std::exception &error) {
        if (!refusesRows(error))
            throw;
        if (rows.size() == 1) {
            const QJsonObject &row = rows.first();
            const QString id = row.value(QStringLiteral("id")).toString();
            refused[row.value(QStringLiteral("user_id")).toString()].insert(id);
            qDebug().noquote() << QStringLiteral("Activity sync skipped ") + id + QStringLiteral(": ") +
                                      errorText(error);
            co_return;
        }
    }
    // Halves until the refused rows stand alone: a few requests, however long the list.
    const qsizetype half = rows.size() / 2;
    const QList<QJsonObject> front = rows.mid(0, half);
    const QList<QJsonObject> back = rows.mid(half);
    co_await upload(front);
    co_await upload(back);
}

QCoro::Task<QList<QJsonObject>> FaithActivityService::sync(QString userId)
{
    BackendClient &backend = BackendClient::instance();
    try {
        const QList<QJsonObject> device = deviceRows(userId);
        if (currentUser() != userId)
            co_return device;

        QList<QJsonObject> outgoing;
        const QSet<QString> skipped = refused.value(userId);
        for (const QJsonObject &row : device)
            if (!skipped.contains(row.value(QStringLiteral("id")).toString()))
                outgoing.append(row);
        // In pages, as the download: years of activity in one body would pass the data API's body limit.
        for (qsizetype start = 0; start < outgoing.size(); start += pageSize) {
            const QList<QJsonObject> batch = outgoing.mid(start, pageSize);
            co_await upload(batch);
        }

        // A remote row the device already holds is replaced by the device's copy in the merge below: the
        // device's (shared) copy stands in for it at once, so years of activity are not held twice.
        QHash<QString, qsizetype> onDevice;
        onDevice.reserve(device.size());
        for (qsizetype i = 0; i < device.size(); ++i)
            onDevice.insert(device[i].value(QStringLiteral("id")).toString(), i);
        QList<QJsonObject> remote;
        for (int offset = 0;; offset += pageSize) {
            if (currentUser() != userId)
                co_return deviceRows(userId);
            const QJsonValue page = co_await withTimeout(backend.from(QStringLiteral("faith_activity"))
                                                             .select()
                                                             .eq(QStringLiteral("user_id"), userId)
                                                             .order(QStringLiteral("id"))
                                                             .limit(pageSize)
                                                             .offset(offset)
                                                             .execute(),
                                                         requestLimit);
            const QJsonArray rows = page.toArray();
            for (const QJsonValue &row : rows) {
                const qsizetype held = onDevice.value(row[QLatin1String("id")].toString(), -1);
                remote.append(held >= 0 ? device[held] : row.toObject());
            }
            if (rows.size() < pageSize)
                break;
        }

        // Merge by id: remote order first; a device row replaces its remote copy in place.
        const QList<QJsonObject> current = deviceRows(userId);
        QList<QJsonObject> merged;
        merged.reserve(remote.size() + current.size());
        QHash<QString, qsizetype> position;
        position.reserve(remote.size() + current.size());
        const auto put = [&](const QJsonObject &row) {
            const QString id = row.value(QStringLiteral("id")).toString();
            if (const auto found = position.constFind(id); found != position.cend()) {
                merged[*found] = row;
            } else {
                position.insert(id, merged.size());
                merged.append(row);
            }
        };
        for (const QJsonObject &row : remote)
            put(row);
        for (const QJsonObject &row : current)
            put(row);
        // Nothing new either way: the device list stays as it is (no rewrite of years of rows).
        if (merged == current)
            co_return current;
        writeDeviceRows(userId, merged);
        if (merged.size() != current.size())
            changes().increment();
        co_return merged;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Activity sync pending: ") + errorText(error);
    }
    co_return deviceRows(userId);
}

} // namespace veloria

#include "faith_activity_service.moc"
