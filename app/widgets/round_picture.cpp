/*
 * Paints an image clipped to a circle, fetching it through the QML engine's network manager.
 * Setting a source after component completion, or completion itself, calls load(). load() drops
 * any pending reply, clears the picture and sends a new request; the reply's finished handler
 * decodes the bytes into the picture. setPicture() emits readyChanged only when the picture turns
 * null or non-null, and paint() scales the image to cover the circle before clipping to it.
 */
#include "widgets/round_picture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQmlContext>
#include <QQmlEngine>

namespace veloria {

RoundPicture::RoundPicture(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

RoundPicture::~RoundPicture()
{
    if (reply)
        reply->abort();
}

void RoundPicture::setSource(const QUrl &value)
{
    if (value == url)
        return;
    url = value;
    emit sourceChanged();
    // Before completion the load waits for componentComplete(), so a source given in QML causes
    // one request.
    if (isComponentComplete())
        load();
}

void RoundPicture::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

void RoundPicture::load()
{
    if (reply) {
        // Disconnected before the abort, so the finished signal an abort raises cannot install the
        // old image.
        reply->disconnect(this);
        reply->abort();
    }
    // Clearing first means a failed or slow load never leaves the previous source's picture on
    // screen.
    setPicture({});
    QQmlEngine *engine = qmlEngine(this);
    if (url.isEmpty() || !engine || !engine->networkAccessManager())
        return;
    // Relative to the component, as Image resolves it.
    const QUrl resolved =
        engine->contextForObject(this) ? engine->contextForObject(this)->resolvedUrl(url) : url;
    reply = engine->networkAccessManager()->get(QNetworkRequest(resolved));
    // The lambda captures this reply, not the member, which the next load() overwrites.
    QNetworkReply *pending = reply;
    connect(pending, &QNetworkReply::finished, this, [this, pending] {
        pending->deleteLater();
        if (pending->error() == QNetworkReply::NoError)
            setPicture(QImage::fromData(pending->readAll()));
    });
}

void RoundPicture::setPicture(const QImage &image)
{
    const bool wasReady = ready();
    picture = image;
    update();
    if (wasReady != ready())
        emit readyChanged();
}

void RoundPicture::paint(QPainter *painter)
{
    if (picture.isNull())
        return;
    const QRectF box = boundingRect();
    const qreal side = std::min(box.width(), box.height());
    const QRectF circle(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // Cropped to fill: the picture's middle, scaled so its shorter side spans the circle.
    const qreal scale = std::max(side / picture.width(), side / picture.height());
    const QSizeF drawn(picture.width() * scale, picture.height() * scale);
    const QRectF target(circle.center().x() - drawn.width() / 2, circle.center().y() - drawn.height() / 2,
                        drawn.width(), drawn.height());
    QPainterPath clip;
    clip.addEllipse(circle);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    painter->drawImage(target, picture);
}

} // namespace veloria
