/*
 * Holds the app's theme mode, reads and stores it through ThemeService, and pushes each applied
 * mode to VeloriaTheme; the first instance built becomes the app-wide handle.
 */
#include "app_root/veloria_app_state.h"

#include "core/navigation/navigator.h"
#include "core/theme/veloria_theme.h"

namespace veloria {

namespace {
// A QPointer nulls itself when its instance is destroyed, so themeHandle then returns null.
QPointer<VeloriaAppState> handle;
}

VeloriaAppState::VeloriaAppState(QObject *parent) : QObject(parent)
{
    if (!handle)
        handle = this;
    loadTheme();
    if (Navigator::instance()->depth() == 0)
        Navigator::instance()->replaceAll(homePage);
}

VeloriaAppState *VeloriaAppState::themeHandle()
{
    return handle;
}

void VeloriaAppState::loadTheme()
{
    apply(ThemeService::getTheme());
}

void VeloriaAppState::changeTheme(ThemeMode mode)
{
    ThemeService::saveTheme(mode);
    apply(mode);
}

void VeloriaAppState::apply(ThemeMode mode)
{
    VeloriaTheme::instance()->setMode(mode);
    // setMode runs even for an unchanged mode; only the notification is skipped.
    if (mode == themeMode_)
        return;
    themeMode_ = mode;
    emit themeModeChanged();
}

} // namespace veloria
