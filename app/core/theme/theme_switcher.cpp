#include "core/theme/theme_switcher.h"

#include "app_root/veloria_app_state.h"
#include "core/errors.h"

#include <QDebug>

namespace veloria {

void ThemeSwitcher::changeTheme(ThemeMode mode)
{
    VeloriaAppState *root = VeloriaAppState::themeHandle();
    if (!root)
        return;
    try {
        root->changeTheme(mode);
    } catch (const std::exception &error) {
        // Nobody waits for this call; the mode on screen stays as it was.
        qDebug().noquote() << "THEME SAVE ERROR: " + errorText(error);
    }
}

} // namespace veloria
