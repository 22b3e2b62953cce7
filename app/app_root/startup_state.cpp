#include "app_root/startup_state.h"

#include "app_root/backend_start.h"
#include "core/errors.h"
#include "core/still_shown.h"
#include "services/reminder_service.h"

#include <QDebug>

namespace veloria {

void StartupState::initialize()
{
    attempt();
}

QCoro::Task<> StartupState::attempt()
{
    StillShown shown(this);
    failed_ = false;
    emit changed();

    bool started = false;
    try {
        co_await startBackend();
        started = true;
    } catch (const std::exception &error) {
        qDebug().noquote() << "STARTUP ERROR: " + errorText(error);
    }
    if (!shown)
        co_return;
    if (!started) {
        failed_ = true;
        emit changed();
        co_return;
    }
    // From here on the app root is shown; ready never goes back.
    ready_ = true;
    emit changed();

    // Reminders start in the background; the app works without them.
    try {
        co_await ReminderService::initialize();
    } catch (const std::exception &error) {
        qDebug().noquote() << "Reminder restore pending: " + errorText(error);
        co_return;
    }
    try {
        ReminderService::watchAccount();
    } catch (const std::exception &error) {
        qDebug().noquote() << "Reminder restore pending: " + errorText(error);
    }
}

} // namespace veloria
