#pragma once
// Changes the theme mode from anywhere (the settings screen) through the app root, without waiting.

#include "core/theme/theme_service.h"

namespace veloria {

class ThemeSwitcher
{
public:
    // Does nothing while no app root exists.
    static void changeTheme(ThemeMode mode);
};

} // namespace veloria
