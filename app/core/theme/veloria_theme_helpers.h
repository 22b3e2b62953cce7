#pragma once
// The palette roles every screen takes its colours from, each with one value for the dark theme and one for
// the light theme ("dark" is the current theme's brightness). QML singleton VeloriaThemeHelpers; in C++ the
// same through PaletteRole. Colours move with the theme's 200 ms animation.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace veloria {

struct PaletteRole
{
    QColor dark;
    QColor light;
};

namespace Palette {
inline const PaletteRole veloriaTitleColor{QColor::fromRgba(0xFFFFF8F2),
                                           QColor::fromRgba(0xFF380E0E)};                             // title
inline const PaletteRole veloriaBodyText{QColor::fromRgba(0xFFEDE6E2), QColor::fromRgba(0xFF2A1A1A)}; // body
inline const PaletteRole veloriaMutedText{QColor::fromRgba(0xFFBDAEAA),
                                          QColor::fromRgba(0xFF6B5A5A)};                            // muted
inline const PaletteRole veloriaBorder{QColor::fromRgba(0xFF393232), QColor::fromRgba(0xFFE8DAD5)}; // border
inline const PaletteRole veloriaSoftCard{QColor::fromRgba(0xFF1B1818),
                                         QColor::fromRgba(0xFFFFFFFF)};                         // soft card
inline const PaletteRole inputFill{QColor::fromRgba(0xFF252121), QColor::fromRgba(0xFFF8F5F2)}; // input fill
inline const PaletteRole softTint{QColor::fromRgba(0xFF261D1E), QColor::fromRgba(0xFFF3ECEA)};  // soft tint
inline const PaletteRole softGold{QColor::fromRgba(0xFF261D1E), QColor::fromRgba(0xFFF5EFF0)};  // soft gold
inline const PaletteRole bubble{QColor::fromRgba(0xFF261D1E),
                                QColor::fromRgba(0x24B9868D)}; // bubble: light is the accent at 14 %
inline const PaletteRole postBubble{QColor::fromRgba(0xFF261D1E),
                                    QColor::fromRgba(0x29B9868D)}; // post bubble: light is the accent at 16 %
inline const PaletteRole emptyStateBubble{QColor::fromRgba(0xFF252121),
                                          QColor::fromRgba(0xFFF4ECE7)}; // empty-state bubble
inline const PaletteRole accent{QColor::fromRgba(0xFFB9868D),
                                QColor::fromRgba(0xFFB9868D)}; // accent: focused inputs, selected choices
inline const PaletteRole burgundy{
    QColor::fromRgba(0xFF380E0E),
    QColor::fromRgba(0xFF380E0E)}; // burgundy: the light primary, kept in both modes
inline const PaletteRole danger{QColor::fromRgba(0xFFFFB4AB),
                                QColor::fromRgba(0xFFF44336)}; // danger: destructive actions
} // namespace Palette

class VeloriaThemeHelpers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)
    Q_PROPERTY(QColor veloriaTitleColor READ veloriaTitleColor NOTIFY changed)
    Q_PROPERTY(QColor veloriaBodyText READ veloriaBodyText NOTIFY changed)
    Q_PROPERTY(QColor veloriaMutedText READ veloriaMutedText NOTIFY changed)
    Q_PROPERTY(QColor veloriaBorder READ veloriaBorder NOTIFY changed)
    Q_PROPERTY(QColor veloriaSoftCard READ veloriaSoftCard NOTIFY changed)
    Q_PROPERTY(QColor inputFill READ inputFill NOTIFY changed)
    Q_PROPERTY(QColor softTint READ softTint NOTIFY changed)
    Q_PROPERTY(QColor softGold READ softGold NOTIFY changed)
    Q_PROPERTY(QColor bubble READ bubble NOTIFY changed)
    Q_PROPERTY(QColor postBubble READ postBubble NOTIFY changed)
    Q_PROPERTY(QColor emptyStateBubble READ emptyStateBubble NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor burgundy READ burgundy NOTIFY changed)
    Q_PROPERTY(QColor danger READ danger NOTIFY changed)

public:
    static VeloriaThemeHelpers *instance();
    static VeloriaThemeHelpers *create(QQmlEngine *, QJSEngine *);

    bool isDark() const;
    // The role's colour for the current theme.
    static QColor color(const PaletteRole &role);

    QColor veloriaTitleColor() const { return color(Palette::veloriaTitleColor); }
    QColor veloriaBodyText() const { return color(Palette::veloriaBodyText); }
    QColor veloriaMutedText() const { return color(Palette::veloriaMutedText); }
    QColor veloriaBorder() const { return color(Palette::veloriaBorder); }
    QColor veloriaSoftCard() const { return color(Palette::veloriaSoftCard); }
    QColor inputFill() const { return color(Palette::inputFill); }
    QColor softTint() const { return color(Palette::softTint); }
    QColor softGold() const { return color(Palette::softGold); }
    QColor bubble() const { return color(Palette::bubble); }
    QColor postBubble() const { return color(Palette::postBubble); }
    QColor emptyStateBubble() const { return color(Palette::emptyStateBubble); }
    QColor accent() const { return color(Palette::accent); }
    QColor burgundy() const { return color(Palette::burgundy); }
    QColor danger() const { return color(Palette::danger); }

signals:
    void changed();

private:
    VeloriaThemeHelpers();
};

} // namespace veloria
