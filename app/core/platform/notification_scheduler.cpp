#include "core/platform/notification_scheduler.h"

#include "core/errors.h"

namespace veloria {

namespace {

// The desktop offers no local alerts: initialize() says so and the rest is never reached.
class DesktopScheduler final : public NotificationScheduler
{
public:
    QCoro::Task<bool> initialize() override { co_return false; }
    QCoro::Task<QString> localTimeZone() override
    {
        co_return QString::fromUtf8(QTimeZone::systemTimeZoneId());
    }
    QCoro::Task<void> schedule(int, QString, QString, QDateTime, NotificationChannel, QString, bool) override
    {
        throw StateError(QStringLiteral("Local notifications are not available on this device"));
        co_return;
    }
    QCoro::Task<void> show(int, QString, QString, QString) override
    {
        throw StateError(QStringLiteral("Local notifications are not available on this device"));
        co_return;
    }
    QCoro::Task<void> cancel(int) override { co_return; }
    QCoro::Task<bool> permitted() override { co_return false; }
};

} // namespace

std::unique_ptr<NotificationScheduler> NotificationScheduler::createDefault()
{
    return std::make_unique<DesktopScheduler>();
}

} // namespace veloria
