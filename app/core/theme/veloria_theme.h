/*
 * Declares the theme value types and the VeloriaTheme QML singleton that views bind to. ThemeData
 * holds one colour per role plus a TextTheme of fifteen TextStyles; lightTheme() and darkTheme()
 * each fill one, and the singleton keeps both. Every colour property is computed on read by mixing
 * the two themes at darkness(), so one colorsChanged signal refreshes them all. The font
 * properties are CONSTANT because both themes share their text styles. Changes of mode or system
 * appearance are signalled through modeChanged.
 */
#pragma once
// The app's two themes and the live theme the views draw with. VeloriaTheme::lightTheme() and darkTheme()
// build the theme values; the QML singleton VeloriaTheme exposes the current theme: its colours move between
// the two over 200 ms when the mode changes, and its text styles are shared by both.

#include "core/theme/theme_service.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

// create ignores both engine pointers, so only the class names are needed here.
class QQmlEngine;
class QJSEngine;

namespace veloria {

// One text role: family, pixel size and CSS-style weight, with a colour kept beside the font
// rather than inside it.
struct TextStyle
{
    QString family; // Fonts::cormorant or Fonts::plusJakarta
    // In pixels, passed on to Fonts::font.
    int size = 14;
    // On the 100..900 scale; Fonts::font picks the nearest bundled weight.
    int weight = 400;
    QColor color;
    QFont font() const;
};

// Fifteen roles, three sizes each of display, headline, title, body and label; the .cpp fills all
// of them from one colour.
struct TextTheme
{
    TextStyle displayLarge;
    TextStyle displayMedium;
    TextStyle displaySmall;
    TextStyle headlineLarge;
    TextStyle headlineMedium;
    TextStyle headlineSmall;
    TextStyle titleLarge;
    TextStyle titleMedium;
    TextStyle titleSmall;
    TextStyle bodyLarge;
    TextStyle bodyMedium;
    TextStyle bodySmall;
    TextStyle labelLarge;
    TextStyle labelMedium;
    TextStyle labelSmall;
};

// One complete palette; lightTheme() and darkTheme() set every colour field, so mixing never meets
// an unset QColor.
struct ThemeData
{
    // Set true only by darkTheme().
    bool dark = false;
    QColor background; // page background, also the colour scheme's background
    QColor surface;    // cards and surfaces
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor error;
    QColor onError;
    QColor onSurface; // also on background
    QColor onSurfaceVariant;
    QColor divider; // light: a quiet warm grey, as the toolkit's default divider
    QColor icon;
    QColor listIcon;
    QColor listText;
    QColor appBarForeground;
    QColor text; // the colour of every text style
    QColor inputFill;
    QColor inputFocusedBorder;
    QColor filledButton;
    QColor onFilledButton;
    QColor raisedButton;
    QColor onRaisedButton;
    QColor outlinedButtonText;
    QColor outlinedButtonBorder;
    QColor textButton; // the toolkit's default: the primary colour
    TextTheme textTheme;
};

// A single instance, reached through instance() in C++ and create() from QML; the constructor is
// private.
class VeloriaTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString mode READ modeName NOTIFY modeChanged)
    Q_PROPERTY(bool systemDark READ systemDark NOTIFY modeChanged)
    Q_PROPERTY(bool isDark READ isDark NOTIFY modeChanged)
    // 0 light … 1 dark; moves over 200 ms after a change.
    Q_PROPERTY(qreal darkness READ darkness NOTIFY colorsChanged)
    Q_PROPERTY(int animationMs READ animationMs CONSTANT)
    Q_PROPERTY(QColor background READ background NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor error READ error NOTIFY colorsChanged)
    Q_PROPERTY(QColor onError READ onError NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor divider READ divider NOTIFY colorsChanged)
    Q_PROPERTY(QColor icon READ icon NOTIFY colorsChanged)
    Q_PROPERTY(QColor listIcon READ listIcon NOTIFY colorsChanged)
    Q_PROPERTY(QColor listText READ listText NOTIFY colorsChanged)
    Q_PROPERTY(QColor appBarForeground READ appBarForeground NOTIFY colorsChanged)
    Q_PROPERTY(QColor text READ text NOTIFY colorsChanged)
    Q_PROPERTY(QColor inputFill READ inputFill NOTIFY colorsChanged)
    Q_PROPERTY(QColor inputFocusedBorder READ inputFocusedBorder NOTIFY colorsChanged)
    Q_PROPERTY(QColor filledButton READ filledButton NOTIFY colorsChanged)
    Q_PROPERTY(QColor onFilledButton READ onFilledButton NOTIFY colorsChanged)
    Q_PROPERTY(QColor raisedButton READ raisedButton NOTIFY colorsChanged)
    Q_PROPERTY(QColor onRaisedButton READ onRaisedButton NOTIFY colorsChanged)
    Q_PROPERTY(QColor outlinedButtonText READ outlinedButtonText NOTIFY colorsChanged)
    Q_PROPERTY(QColor outlinedButtonBorder READ outlinedButtonBorder NOTIFY colorsChanged)
    Q_PROPERTY(QColor textButton READ textButton NOTIFY colorsChanged)
    Q_PROPERTY(QFont displayLarge READ displayLarge CONSTANT)
    Q_PROPERTY(QFont displayMedium READ displayMedium CONSTANT)
    Q_PROPERTY(QFont displaySmall READ displaySmall CONSTANT)
    Q_PROPERTY(QFont headlineLarge READ headlineLarge CONSTANT)
    Q_PROPERTY(QFont headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(QFont headlineSmall READ headlineSmall CONSTANT)
    Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(QFont titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(QFont titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(QFont bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(QFont labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(QFont labelMedium READ labelMedium CONSTANT)
    Q_PROPERTY(QFont labelSmall READ labelSmall CONSTANT)

public:
    // Each call builds a fresh ThemeData; the singleton calls both once to fill light_ and dark_.
    static ThemeData lightTheme();
    static ThemeData darkTheme();

    // Creates the singleton on the first call and returns the same pointer afterwards.
    static VeloriaTheme *instance();
    // The QML singleton factory: it returns the shared instance after marking it C++-owned.
    static VeloriaTheme *create(QQmlEngine *, QJSEngine *);

    ThemeMode mode() const { return mode_; }
    QString modeName() const { return themeModeName(mode_); }
    // Does nothing for the current mode; otherwise emits modeChanged and animates toward the new
    // brightness.
    void setMode(ThemeMode mode);
    bool systemDark() const { return systemDark_; }
    bool isDark() const;
    // Between 0 and 1; fractional only while the animation runs.
    qreal darkness() const { return darkness_; }
    // The duration given to the colour animation in the constructor, exposed to QML as a constant.
    int animationMs() const { return 200; }
    // Jumps to the end of a running colour animation (tests and screenshots).
    void finishAnimation();

    // A font of the app's families for a size and weight, e.g. VeloriaTheme.font("Cormorant", 600, 40).
    Q_INVOKABLE QFont font(const QString &family, int weight, qreal pixelSize, bool italic = false) const;
    // Two values by the current brightness, for the few colours a view keeps for itself.
    Q_INVOKABLE QColor pick(const QColor &dark, const QColor &light) const;

    // Each colour getter mixes the light and dark values at the current darkness, so at 0.5 it
    // returns the halfway colour.
    QColor background() const { return mix(&ThemeData::background); }
    QColor surface() const { return mix(&ThemeData::surface); }
    QColor primary() const { return mix(&ThemeData::primary); }
    QColor onPrimary() const { return mix(&ThemeData::onPrimary); }
    QColor primaryContainer() const { return mix(&ThemeData::primaryContainer); }
    QColor onPrimaryContainer() const { return mix(&ThemeData::onPrimaryContainer); }
    QColor secondary() const { return mix(&ThemeData::secondary); }
    QColor onSecondary() const { return mix(&ThemeData::onSecondary); }
    QColor secondaryContainer() const { return mix(&ThemeData::secondaryContainer); }
    QColor onSecondaryContainer() const { return mix(&ThemeData::onSecondaryContainer); }
    QColor error() const { return mix(&ThemeData::error); }
    QColor onError() const { return mix(&ThemeData::onError); }
    QColor onSurface() const { return mix(&ThemeData::onSurface); }
    QColor onSurfaceVariant() const { return mix(&ThemeData::onSurfaceVariant); }
    QColor divider() const { return mix(&ThemeData::divider); }
    QColor icon() const { return mix(&ThemeData::icon); }
    QColor listIcon() const { return mix(&ThemeData::listIcon); }
    QColor listText() const { return mix(&ThemeData::listText); }
    QColor appBarForeground() const { return mix(&ThemeData::appBarForeground); }
    QColor text() const { return mix(&ThemeData::text); }
    QColor inputFill() const { return mix(&ThemeData::inputFill); }
    QColor inputFocusedBorder() const { return mix(&ThemeData::inputFocusedBorder); }
    QColor filledButton() const { return mix(&ThemeData::filledButton); }
    QColor onFilledButton() const { return mix(&ThemeData::onFilledButton); }
    QColor raisedButton() const { return mix(&ThemeData::raisedButton); }
    QColor onRaisedButton() const { return mix(&ThemeData::onRaisedButton); }
    QColor outlinedButtonText() const { return mix(&ThemeData::outlinedButtonText); }
    QColor outlinedButtonBorder() const { return mix(&ThemeData::outlinedButtonBorder); }
    QColor textButton() const { return mix(&ThemeData::textButton); }
    // Fonts are read from light_ alone, since both themes build their text styles from the same
    // table and differ only in colour.
    QFont displayLarge() const { return light_.textTheme.displayLarge.font(); }
    QFont displayMedium() const { return light_.textTheme.displayMedium.font(); }
    QFont displaySmall() const { return light_.textTheme.displaySmall.font(); }
    QFont headlineLarge() const { return light_.textTheme.headlineLarge.font(); }
    QFont headlineMedium() const { return light_.textTheme.headlineMedium.font(); }
    QFont headlineSmall() const { return light_.textTheme.headlineSmall.font(); }
    QFont titleLarge() const { return light_.textTheme.titleLarge.font(); }
    QFont titleMedium() const { return light_.textTheme.titleMedium.font(); }
    QFont titleSmall() const { return light_.textTheme.titleSmall.font(); }
    QFont bodyLarge() const { return light_.textTheme.bodyLarge.font(); }
    QFont bodyMedium() const { return light_.textTheme.bodyMedium.font(); }
    QFont bodySmall() const { return light_.textTheme.bodySmall.font(); }
    QFont labelLarge() const { return light_.textTheme.labelLarge.font(); }
    QFont labelMedium() const { return light_.textTheme.labelMedium.font(); }
    QFont labelSmall() const { return light_.textTheme.labelSmall.font(); }

signals:
    // Emitted on a mode change and when the desktop appearance flips; it notifies mode, systemDark
    // and isDark.
    void modeChanged();
    // Emitted on every animation step; darkness and every colour property notify through it.
    void colorsChanged();

protected:
    // Watches the application object for palette changes.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Private, so the only instance is the one instance() creates.
    VeloriaTheme();
    // slot is a pointer to a QColor member of ThemeData.
    QColor mix(QColor ThemeData::*slot) const;
    // Updates systemDark_ from the desktop; the caller decides whether to animate.
    void readSystem();
    // Animates darkness_ from its current value to target; skips only when already there and idle.
    void animateTo(qreal target);

    // Both palettes are built once at construction and never change afterwards.
    ThemeData light_ = lightTheme();
    ThemeData dark_ = darkTheme();
    // Starts as System, so the desktop appearance decides until setMode is called.
    ThemeMode mode_ = ThemeMode::System;
    bool systemDark_ = false;
    // 0 is fully light and 1 fully dark; set directly in the constructor and otherwise only by
    // animation steps.
    qreal darkness_ = 0;
    // Held by value; its valueChanged signal drives darkness_.
    QVariantAnimation animation_;
};

// Mixes two colours channel by channel, t = 0 gives a.
QColor mixColors(const QColor &a, const QColor &b, qreal t);

} // namespace veloria
