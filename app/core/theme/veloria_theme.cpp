/*
 * Builds the light and dark theme values and runs the live theme singleton that blends between
 * them. The singleton tracks the desktop's appearance through the style hints' colour scheme on Qt
 * 6.5 and later, and through application palette changes; isDark() combines this with the chosen
 * mode. Any change of mode or appearance animates darkness_ toward 0 or 1 over 200 ms. Each step
 * emits colorsChanged, and every colour getter recomputes its value by mixing the two themes at
 * that darkness.
 */
#include "core/theme/veloria_theme.h"

#include "core/theme/fonts.h"

#include <QEvent>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>
#include <QStyleHints>

namespace veloria {

QFont TextStyle::font() const
{
    // The style's colour is not part of a QFont, so views apply it separately; this font is always
    // upright.
    return Fonts::font(family, weight, size);
}

namespace {

// Every text style from one colour, so both themes share sizes, weights and families.
TextTheme textTheme(const QColor &color)
{
    // Only the colour varies between callers, so both themes get the same families, pixel sizes
    // and weights.
    TextTheme theme;
    theme.displayLarge = {Fonts::cormorant, 40, 600, color};
    theme.displayMedium = {Fonts::plusJakarta, 45, 400, color};
    theme.displaySmall = {Fonts::plusJakarta, 36, 400, color};
    theme.headlineLarge = {Fonts::cormorant, 32, 600, color};
    theme.headlineMedium = {Fonts::cormorant, 26, 600, color};
    theme.headlineSmall = {Fonts::cormorant, 22, 600, color};
    theme.titleLarge = {Fonts::plusJakarta, 20, 700, color};
    theme.titleMedium = {Fonts::plusJakarta, 16, 700, color};
    theme.titleSmall = {Fonts::plusJakarta, 14, 700, color};
    theme.bodyLarge = {Fonts::plusJakarta, 16, 400, color};
    theme.bodyMedium = {Fonts::plusJakarta, 14, 400, color};
    theme.bodySmall = {Fonts::plusJakarta, 12, 400, color};
    theme.labelLarge = {Fonts::plusJakarta, 14, 700, color};
    theme.labelMedium = {Fonts::plusJakarta, 12, 500, color};
    theme.labelSmall = {Fonts::plusJakarta, 11, 500, color};
    return theme;
}

} // namespace

ThemeData VeloriaTheme::lightTheme()
{
    ThemeData theme;
    theme.dark = false;
    theme.background = QColor(0xFFF8F5F2);
    theme.surface = QColor(0xFFFFFFFF);
    theme.primary = QColor(0xFF380E0E);
    theme.onPrimary = QColor(0xFFFFFFFF);
    theme.primaryContainer = QColor(0xFFF3ECEA);
    theme.onPrimaryContainer = QColor(0xFF380E0E);
    theme.secondary = QColor(0xFFB9868D);
    theme.onSecondary = QColor(0xFF2A1A1A);
    theme.secondaryContainer = QColor(0xFFF3ECEA);
    theme.onSecondaryContainer = QColor(0xFF380E0E);
    theme.error = QColor(0xFFB3261E);
    theme.onError = QColor(0xFFFFFFFF);
    theme.onSurface = QColor(0xFF2A1A1A);
    theme.onSurfaceVariant = QColor(0xFF6B5A5A);
    theme.divider = QColor(0xFFE7DCD8);
    theme.icon = QColor(0xFF380E0E);
    theme.listIcon = QColor(0xFF380E0E);
    theme.listText = QColor(0xFF2A1A1A);
    theme.appBarForeground = QColor(0xFF380E0E);
    theme.text = QColor(0xFF2A1A1A);
    theme.inputFill = QColor(0xFFF8F5F2);
    theme.inputFocusedBorder = QColor(0xFFB9868D);
    theme.filledButton = QColor(0xFF380E0E);
    theme.onFilledButton = QColor(0xFFFFFFFF);
    theme.raisedButton = QColor(0xFF380E0E);
    theme.onRaisedButton = QColor(0xFFFFFFFF);
    theme.outlinedButtonText = QColor(0xFF380E0E);
    theme.outlinedButtonBorder = QColor(0xFF380E0E);
    theme.textButton = QColor(0xFF380E0E);
    // Every text style takes the theme's text colour.
    theme.textTheme = textTheme(theme.text);
    return theme;
}

ThemeData VeloriaTheme::darkTheme()
{
    ThemeData theme;
    theme.dark = true;
    theme.background = QColor(0xFF111010);
    theme.surface = QColor(0xFF1B1818);
    theme.primary = QColor(0xFFA45E62);
    theme.onPrimary = QColor(0xFF1A1111);
    theme.primaryContainer = QColor(0xFF252121);
    theme.onPrimaryContainer = QColor(0xFFFFF8F2);
    theme.secondary = QColor(0xFFB9868D);
    theme.onSecondary = QColor(0xFF1A1111);
    theme.secondaryContainer = QColor(0xFF252121);
    theme.onSecondaryContainer = QColor(0xFFFFF8F2);
    theme.error = QColor(0xFFFFB4AB);
    theme.onError = QColor(0xFF1A1111);
    theme.onSurface = QColor(0xFFFFF8F2);
    theme.onSurfaceVariant = QColor(0xFFBDAEAA);
    theme.divider = QColor(0xFF393232);
    theme.icon = QColor(0xFFB9868D);
    theme.listIcon = QColor(0xFFB9868D);
    theme.listText = QColor(0xFFFFF8F2);
    theme.appBarForeground = QColor(0xFFFFF8F2);
    theme.text = QColor(0xFFFFF8F2);
    theme.inputFill = QColor(0xFF252121);
    theme.inputFocusedBorder = QColor(0xFFB9868D);
    theme.filledButton = QColor(0xFFA45E62);
    theme.onFilledButton = QColor(0xFF1A1111);
    theme.raisedButton = QColor(0xFFA45E62);
    theme.onRaisedButton = QColor(0xFFFFFFFF);
    theme.outlinedButtonText = QColor(0xFFFFF8F2);
    theme.outlinedButtonBorder = QColor(0xFFA45E62);
    theme.textButton = QColor(0xFFA45E62);
    theme.textTheme = textTheme(theme.text);
    return theme;
}

QColor mixColors(const QColor &a, const QColor &b, qreal t)
{
    // Values of t outside 0..1 return an end colour outright, which clamps the mix.
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    // Each channel, alpha included, moves linearly in 0..1 floats: mixing black and white at t =
    // 0.25 gives red, green and blue of 0.25 each.
    auto channel = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()),
                            channel(a.blueF(), b.blueF()), channel(a.alphaF(), b.alphaF()));
}

VeloriaTheme::VeloriaTheme()
{
    animation_.setDuration(animationMs());
    animation_.setEasingCurve(QEasingCurve::InOutQuad);
    // Each animation step stores the new darkness and emits colorsChanged, so bound colours
    // repaint frame by frame.
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        darkness_ = value.toReal();
        emit colorsChanged();
    });
    // The system appearance is read before darkness_ is set, so the theme starts at its final
    // colours without animating.
    readSystem();
    darkness_ = isDark() ? 1 : 0;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // The filter catches ApplicationPaletteChange, which is how appearance changes arrive when
        // the colour-scheme signal is absent.
        app->installEventFilter(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        connect(app->styleHints(), &QStyleHints::colorSchemeChanged, this, [this] {
            readSystem();
            animateTo(isDark() ? 1 : 0);
        });
#endif
    }
}

VeloriaTheme *VeloriaTheme::instance()
{
    // Created on first use and never deleted, so it outlives every QML engine that uses it.
    static VeloriaTheme *theme = new VeloriaTheme;
    return theme;
}

VeloriaTheme *VeloriaTheme::create(QQmlEngine *, QJSEngine *)
{
    // CppOwnership stops a QML engine from deleting the shared instance when it lets go of the
    // singleton.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

// The desktop's light or dark appearance: the colour scheme where Qt reports one, else the lightness of the
// window colour of the platform palette.
void VeloriaTheme::readSystem()
{
    bool dark = false;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // An Unknown scheme falls through to the palette test, where a window colour with lightness
    // below 128 of 255 counts as dark.
    const auto scheme = QGuiApplication::styleHints()->colorScheme();
    if (scheme != Qt::ColorScheme::Unknown)
        dark = scheme == Qt::ColorScheme::Dark;
    else
#endif
        dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    // modeChanged fires only when the answer flips, because it also notifies the systemDark and
    // isDark properties.
    if (dark != systemDark_) {
        systemDark_ = dark;
        emit modeChanged();
    }
}

bool VeloriaTheme::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) {
        readSystem();
        animateTo(isDark() ? 1 : 0);
    }
    // The event is never consumed, so other filters and the application still receive it.
    return QObject::eventFilter(watched, event);
}

bool VeloriaTheme::isDark() const
{
    // Light and Dark ignore the desktop; only System follows systemDark_.
    return mode_ == ThemeMode::Dark || (mode_ == ThemeMode::System && systemDark_);
}

void VeloriaTheme::setMode(ThemeMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    emit modeChanged();
    animateTo(isDark() ? 1 : 0);
}

void VeloriaTheme::animateTo(qreal target)
{
    // qFuzzyCompare fails near zero, hence the +1 shift on both sides. Nothing restarts when
    // darkness already sits at the target and no animation is running. A running animation is
    // always restarted from the current value, so switching back at darkness 0.4 animates 0.4 to 0
    // over a full 200 ms.
    if (qFuzzyCompare(darkness_ + 1, target + 1) && animation_.state() != QAbstractAnimation::Running)
        return;
    animation_.stop();
    animation_.setStartValue(darkness_);
    animation_.setEndValue(target);
    animation_.start();
}

void VeloriaTheme::finishAnimation()
{
    // Setting the time to the duration emits the end value through valueChanged and ends the
    // animation.
    if (animation_.state() == QAbstractAnimation::Running)
        animation_.setCurrentTime(animation_.duration());
}

QColor VeloriaTheme::mix(QColor ThemeData::*slot) const
{
    // The member pointer picks the same field from both themes; for example, &ThemeData::surface
    // at darkness 0.5 gives the halfway colour between the two surfaces.
    return mixColors(light_.*slot, dark_.*slot, darkness_);
}

QFont VeloriaTheme::font(const QString &family, int weight, qreal pixelSize, bool italic) const
{
    return Fonts::font(family, weight, pixelSize, italic);
}

QColor VeloriaTheme::pick(const QColor &dark, const QColor &light) const
{
    // Follows isDark(), not darkness_, so it switches at once while the animated colours are still
    // moving.
    return isDark() ? dark : light;
}

} // namespace veloria
