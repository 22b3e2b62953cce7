/*
 * Converts theme modes to and from their stored words and reads or writes them under a single text
 * preference.
 */
#include "core/theme/theme_service.h"

#include "core/store/preference_store.h"

namespace veloria {

namespace {
const QString key = QStringLiteral("theme_mode");
}

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::System:
        break;
    }
    return QStringLiteral("system");
}

ThemeMode themeModeFromName(const QString &name)
{
    if (name == QLatin1String("dark"))
        return ThemeMode::Dark;
    if (name == QLatin1String("light"))
        return ThemeMode::Light;
    return ThemeMode::System;
}

ThemeMode ThemeService::getTheme()
{
    // A missing, differently typed or unreadable value becomes an empty string, which
    // themeModeFromName maps to System.
    return themeModeFromName(PreferenceStore::instance().getString(key).value_or(QString()));
}

void ThemeService::saveTheme(ThemeMode mode)
{
    PreferenceStore::instance().setString(key, themeModeName(mode));
}

} // namespace veloria
