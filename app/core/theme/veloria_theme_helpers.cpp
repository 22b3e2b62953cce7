/*
 * Exposes the palette roles as one QML singleton whose colours follow the theme. Each property
 * getter passes the role's light and dark values and the theme's darkness to mixColors. Both theme
 * signals are forwarded as changed, so every property re-reads together.
 */
#include "core/theme/veloria_theme_helpers.h"

#include "core/theme/veloria_theme.h"

#include <QJSEngine>

namespace veloria {

VeloriaThemeHelpers::VeloriaThemeHelpers()
{
    connect(VeloriaTheme::instance(), &VeloriaTheme::colorsChanged, this, &VeloriaThemeHelpers::changed);
    connect(VeloriaTheme::instance(), &VeloriaTheme::modeChanged, this, &VeloriaThemeHelpers::changed);
}

VeloriaThemeHelpers *VeloriaThemeHelpers::instance()
{
    static VeloriaThemeHelpers *helpers = new VeloriaThemeHelpers;
    return helpers;
}

VeloriaThemeHelpers *VeloriaThemeHelpers::create(QQmlEngine *, QJSEngine *)
{
    // The one lazily created instance is handed to every engine, so C++ ownership keeps the QML
    // engine from deleting the object that instance() keeps returning.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

bool VeloriaThemeHelpers::isDark() const
{
    return VeloriaTheme::instance()->isDark();
}

QColor VeloriaThemeHelpers::color(const PaletteRole &role)
{
    return mixColors(role.light, role.dark, VeloriaTheme::instance()->darkness());
}

} // namespace veloria
