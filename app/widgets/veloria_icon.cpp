/*
 * Draws a named SVG icon from the app's resources in a chosen colour and size, optionally filled.
 * Each setter stores its value, emits changed() and schedules a repaint. paint() asks svg() for
 * recoloured bytes and renders them into the square centred in the item. svg() caches each file's
 * raw bytes by name, including an empty entry for a missing file, and substitutes the colour on
 * every call.
 */
#include "widgets/veloria_icon.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace veloria {

VeloriaIcon::VeloriaIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(iconSize, iconSize);
}

void VeloriaIcon::setName(const QString &value)
{
    if (value == iconName)
        return;
    iconName = value;
    emit changed();
    update();
}

void VeloriaIcon::setColor(const QColor &value)
{
    if (value == iconColor)
        return;
    iconColor = value;
    emit changed();
    update();
}

void VeloriaIcon::setSize(qreal value)
{
    if (value == iconSize)
        return;
    iconSize = value;
    // The implicit size follows size, so an item without an explicit width and height gets a
    // size-by-size box.
    setImplicitSize(value, value);
    emit changed();
    update();
}

void VeloriaIcon::setFilled(bool value)
{
    if (value == iconFilled)
        return;
    iconFilled = value;
    emit changed();
    update();
}

QByteArray VeloriaIcon::svg(const QString &name, const QColor &color, bool filled)
{
    static QHash<QString, QByteArray> files;
    auto found = files.find(name);
    if (found == files.end()) {
        QByteArray bytes;
        // The module's resource prefix depends on the Qt version's QML module policy.
        for (const char *prefix : {":/Veloria/", ":/qt/qml/Veloria/"}) {
            QFile file(QLatin1String(prefix) + QStringLiteral("widgets/icons/") + name +
                       QStringLiteral(".svg"));
            // The first prefix whose file opens wins.
            if (file.open(QIODevice::ReadOnly)) {
                bytes = file.readAll();
                break;
            }
        }
        // Empty bytes are cached too, so an unknown name is not searched for again; its renderer
        // is invalid and paint() draws nothing.
        found = files.insert(name, bytes);
    }
    QByteArray text = *found;
    // HexRgb gives "#rrggbb" without alpha, so the alpha goes into a separate opacity attribute; a
    // half-transparent colour gives "0.5".
    const QByteArray rgb = color.name(QColor::HexRgb).toLatin1();
    const QByteArray alpha = QByteArray::number(color.alphaF());
    text.replace("stroke=\"currentColor\"", "stroke=\"" + rgb + "\" stroke-opacity=\"" + alpha + "\"");
    if (filled)
        text.replace("fill=\"none\"", "fill=\"" + rgb + "\" fill-opacity=\"" + alpha + "\"");
    return text;
}

void VeloriaIcon::paint(QPainter *painter)
{
    QSvgRenderer renderer(svg(iconName, iconColor, iconFilled));
    if (!renderer.isValid())
        return;
    const qreal side = std::min(width(), height());
    renderer.render(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}

} // namespace veloria
