#pragma once
// The shareable verse card: a 1080-wide PNG drawn off screen. On the desktop the share sheet is a save
// dialog (ShareVerseCard.qml) and the image also goes to the clipboard.

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace veloria {

class VerseCardRenderer : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr int width = 1080;
    static constexpr int minHeight = 1080;
    static constexpr int maxHeight = 10000;

    using QObject::QObject;

    // The card; its height is the laid-out verse's height + 480, within 1080..10000.
    static QImage render(const QString &reference, const QString &verseText);
    // Height of the quoted verse laid out at size 48 within 880 pixels.
    static qreal verseHeight(const QString &verseText);

    // Draws the card, puts it on the clipboard and asks for a place to save it (saveRequested).
    Q_INVOKABLE void share(const QString &reference, const QString &verseText);
    // Writes the drawn card to the chosen file (".png" added when it has no suffix) and says where.
    Q_INVOKABLE void saveTo(const QUrl &file);
    Q_INVOKABLE QString fileName() const { return QStringLiteral("veloria-verse.png"); }

signals:
    void saveRequested();
    void saved(const QString &path);
    void message(const QString &text, int durationMs);

private:
    void fail();
    QByteArray png;
};

} // namespace veloria
