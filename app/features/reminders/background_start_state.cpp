/*
 * Ties the background-start switch to the platform autostart entry: the getter always asks the
 * platform, and the setter records whether the last change worked.
 */
#include "features/reminders/background_start_state.h"

#include "core/platform/autostart.h"

#include <QCoreApplication>

namespace veloria {

bool BackgroundStartState::enabled() const
{
    return Autostart::enabled();
}

void BackgroundStartState::setEnabled(bool on)
{
    error_ = Autostart::setEnabled(on, QCoreApplication::applicationFilePath())
                 ? QString()
                 : QStringLiteral("Could not change how Veloria starts. Please try again.");
    emit changed();
}

} // namespace veloria
