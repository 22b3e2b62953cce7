#pragma once
// An icon from the app's one icon set (icons/<name>.svg, outlines drawn in currentColor) in any colour;
// `filled` also fills its shapes (a liked heart, a saved bookmark).

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace veloria {

class VeloriaIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(bool filled READ filled WRITE setFilled NOTIFY changed)

public:
    explicit VeloriaIcon(QQuickItem *parent = nullptr);

    QString name() const { return iconName; }
    void setName(const QString &value);
    QColor color() const { return iconColor; }
    void setColor(const QColor &value);
    qreal size() const { return iconSize; }
    void setSize(qreal value);
    bool filled() const { return iconFilled; }
    void setFilled(bool value);

    void paint(QPainter *painter) override;

    // The icon's SVG with its colour filled in; empty for an unknown name.
    static QByteArray svg(const QString &name, const QColor &color, bool filled = false);

signals:
    void changed();

private:
    QString iconName;
    QColor iconColor = Qt::black;
    qreal iconSize = 24;
    bool iconFilled = false;
};

} // namespace veloria
