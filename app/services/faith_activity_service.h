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
    static QList<QJsonObject> deviceRows(const QString &userId);
    static void writeDeviceRows(const QString &userId, const QList<QJsonObject> &rows);

    static QHash<QString, std::shared_ptr<SharedSync>> syncs;
    static QSet<QString> dirty;
};

} // namespace veloria
