#pragma once
// The faith activity record: every meaningful action becomes one row, written to the device first and kept
// in step with the backend table faith_activity.

#include "core/notifier.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace veloria {

class FaithActivityService
{
public:
    // Stores the activity on the device and starts a sync. Never throws.
    static QCoro::Task<void> record(QString kind, int amount = 1, QString identity = {});
    // The merged rows of the current user after a sync; concurrent calls share one sync per user.
    static QCoro::Task<QList<QJsonObject>> load();
    // The device's rows of the current user, without network.
    static QList<QJsonObject> cached();
    // Raised whenever the device list or the stored legacy streak changes.
    static Notifier &changes();

    // Rows fetched per page from the backend.
    static constexpr int pageSize = 500;

private:
    struct SharedSync;
    static QCoro::Task<QList<QJsonObject>> sync(QString userId);
    // Upserts the rows; a row the backend refuses on its own is skipped and reported (it stays on the
    // device) instead of failing every later batch with it. Other failures are raised.
    static QCoro::Task<void> upload(QList<QJsonObject> rows);
    // Whether a failed write was about the rows sent rather than the connection or the session.
    static bool refusesRows(const std::exception &error);
    static QList<QJsonObject> deviceRows(const QString &userId);
    static void writeDeviceRows(const QString &userId, const QList<QJsonObject> &rows);

    static QHash<QString, std::shared_ptr<SharedSync>> syncs;
    static QSet<QString> dirty;
    // Rows refused this run, by user and id: not sent again until the app starts anew.
    static QHash<QString, QSet<QString>> refused;
};

} // namespace veloria
