#pragma once
// A picture cropped to fill a circle (avatars). Loads its source itself through the QML engine's network
// access (http, file, qrc and data: URLs alike) and paints it with QPainter: Qt 6.4 has no shader-free way to
// round an Image, and a Canvas draws nothing for some of these URLs.

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkReply;

namespace veloria {

class RoundPicture : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    // True once the source's picture is in and is drawn.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit RoundPicture(QQuickItem *parent = nullptr);
    ~RoundPicture() override;

    QUrl source() const { return url; }
    void setSource(const QUrl &value);
    bool ready() const { return !picture.isNull(); }

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void readyChanged();

protected:
    void componentComplete() override;

private:
    void load();
    void setPicture(const QImage &image);

    QUrl url;
    QImage picture;
    QPointer<QNetworkReply> reply;
};

} // namespace veloria
