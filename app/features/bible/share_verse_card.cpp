/*
 * Draws the shareable verse card off screen with QPainter and hands it out. share() renders it,
 * keeps the PNG bytes in png, copies the image to the clipboard and asks for a file. saveTo() then
 * writes those same bytes to the chosen path. Each text block is its own QTextDocument, laid out
 * by layout() and painted at a computed offset by drawAt().
 */
#include "share_verse_card.h"

#include "core/theme/fonts.h"

#include "widgets/file_choice.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

namespace veloria {

namespace {

const QColor cream(0xF8, 0xF5, 0xF2);
const QColor gold(0xD4, 0xAF, 0x37);
const QColor burgundy(0x38, 0x0E, 0x0E);
constexpr qreal textWidth = 880;

// One text of the card: Cormorant at the size, line height 1.35, centred, wrapped within 880.
std::unique_ptr<QTextDocument> layout(const QString &text, int size)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(Fonts::font(Fonts::cormorant, 400, size));
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    document->setDefaultTextOption(option);
    document->setPlainText(text);
    QTextCursor cursor(document.get());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setLineHeight(135, QTextBlockFormat::ProportionalHeight);
    block.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(block);
    // The text is laid out at the full 880 first, so idealWidth reflects wrapping at that width.
    document->setTextWidth(textWidth);
    // The laid-out width: the widest line, so a short line is centred on the card as a whole.
    document->setTextWidth(std::min(textWidth, document->idealWidth()));
    return document;
}

void drawAt(QPainter &painter, QTextDocument &document, qreal x, qreal y)
{
    QAbstractTextDocumentLayout::PaintContext context;
    // Plain text carries no colour of its own, so the text colour comes from the paint context.
    context.palette.setColor(QPalette::Text, burgundy);
    painter.save();
    painter.translate(x, y);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

QString quoted(const QString &verseText)
{
    return QStringLiteral("\u201C") + verseText + QStringLiteral("\u201D");
}

} // namespace

qreal VerseCardRenderer::verseHeight(const QString &verseText)
{
    return layout(quoted(verseText), 48)->size().height();
}

QImage VerseCardRenderer::render(const QString &reference, const QString &verseText)
{
    auto verse = layout(quoted(verseText), 48);
    // The height is the verse height plus 480, clamped. For example, a verse 300 high gives 780,
    // which is raised to 1080.
    const int height = int(std::clamp(verse->size().height() + 480, qreal(minHeight), qreal(maxHeight)));

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), cream);
    painter.setPen(QPen(gold, 3));
    painter.setBrush(Qt::NoBrush);
    // A gold frame inset 40 on every side: 1000 wide on the 1080 card and height − 80 tall.
    painter.drawRoundedRect(QRectF(40, 40, 1000, height - 80), 40, 40);

    const auto centred = [&](QTextDocument &document, qreal y) {
        drawAt(painter, document, (width - document.size().width()) / 2, y);
    };
    auto brand = layout(QStringLiteral("VELORIA"), 30);
    centred(*brand, 110);
    // The verse is centred vertically on the whole card. The brand sits 110 from the top; the
    // reference and tagline sit 210 and 140 above the bottom.
    drawAt(painter, *verse, (width - verse->size().width()) / 2, (height - verse->size().height()) / 2);
    auto ref = layout(reference, 36);
    centred(*ref, height - 210);
    auto tagline = layout(QStringLiteral("Focus · Faith · Fellowship"), 26);
    centred(*tagline, height - 140);
    painter.end();
    return image;
}

void VerseCardRenderer::share(const QString &reference, const QString &verseText)
{
    try {
        const QImage image = render(reference, verseText);
        QBuffer buffer(&png);
        // Emptied first, so a failed encoding leaves png empty and saveTo refuses to write.
        png.clear();
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG") || png.isEmpty())
            return; // nothing to share, nothing to say
        if (auto *clipboard = QGuiApplication::clipboard())
            clipboard->setImage(image);
        emit saveRequested();
    } catch (const std::exception &) {
        fail();
    }
}

void VerseCardRenderer::saveTo(const QUrl &file)
{
    QString path = FileChoice::localPath(file);
    // For example, "card" becomes "card.png", while "card.jpg" stays as it is but holds PNG bytes.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    QFile out(path);
    // The conditions are checked in order, so the file is opened only when there is a path and
    // there are bytes. A short write also counts as a failure.
    if (path.isEmpty() || png.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(png) != png.size()) {
        fail();
        return;
    }
    out.close();
    emit saved(path);
    emit message(QStringLiteral("Verse card saved to %1").arg(QDir::toNativeSeparators(path)), 4000);
}

void VerseCardRenderer::fail()
{
    emit message(QStringLiteral("Could not share this verse. Please try again."), 4000);
}

} // namespace veloria
