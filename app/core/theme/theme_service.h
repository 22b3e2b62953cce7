#pragma once
// The stored theme mode: device-wide key "theme_mode", text "system", "light" or "dark".

#include <QString>

namespace veloria {

enum class ThemeMode
{
    System,
    Light,
    Dark
};

QString themeModeName(ThemeMode mode);
// "dark" → Dark, "light" → Light, anything else → System.
ThemeMode themeModeFromName(const QString &name);

class ThemeService
{
public:
    // A missing key, an unknown word or an unreadable store all give System.
    static ThemeMode getTheme();
    // Throws VeloriaError when the store cannot write.
    static void saveTheme(ThemeMode mode);
};

} // namespace veloria
