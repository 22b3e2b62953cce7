#include "feedback_service.h"

#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "core/errors.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace veloria {

const QString FeedbackService::appVersion = u"1.0.1"_s;

QCoro::Task<void> FeedbackService::submit(QString message, QString category)
{
    auto &client = BackendClient::instance();
    const QString userId = client.currentUserId();
    if (userId.isEmpty())
        throw StateError(u"User not logged in"_s);
    QJsonObject row;
    row.insert(u"user_id"_s, userId);
    row.insert(u"type"_s, category);
    row.insert(u"message"_s, message.trimmed());
    row.insert(u"app_version"_s, appVersion);
    // No select(): the table is insert-only for its writers, so the row is not read back.
    co_await client.from(u"app_feedback"_s).insert(row);
}

} // namespace veloria
