// The share card's sizes: a square for a short verse, text height + 480 for a long one, 10000 at most.

#include "core/theme/fonts.h"
#include "features/bible/share_verse_card.h"

#include <QGuiApplication>
#include <QtTest>

using namespace veloria;

class VerseCardTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Fonts::load(); }

    void sizes()
    {
        const QImage square =
            VerseCardRenderer::render(QStringLiteral("John 11:35"), QStringLiteral("Jesus wept."));
        QCOMPARE(square.size(), QSize(1080, 1080));
        // The verse sits centred: the middle row has ink near the centre, the cream edge none.
        QCOMPARE(square.pixelColor(20, 540), QColor(0xF8, 0xF5, 0xF2));
        QCOMPARE(square.pixelColor(40, 540).rgb() != QColor(0xF8, 0xF5, 0xF2).rgb(), true); // the gold frame

        const QString paragraph =
            QStringLiteral("Love is patient and is kind; love doesn't envy. Love doesn't brag, is "
                           "not proud, doesn't behave itself inappropriately, doesn't seek its "
                           "own way, is not provoked, takes no account of evil. ");
        const QString longVerse = paragraph.repeated(4);
        const qreal height = VerseCardRenderer::verseHeight(longVerse);
        QVERIFY2(height > 600, qPrintable(QString::number(height)));
        const QImage tall = VerseCardRenderer::render(QStringLiteral("1 Corinthians 13:4-7"), longVerse);
        QCOMPARE(tall.width(), 1080);
        QCOMPARE(tall.height(), int(height + 480));

        const QImage capped = VerseCardRenderer::render(QStringLiteral("Psalm 119"), paragraph.repeated(120));
        QCOMPARE(capped.size(), QSize(1080, 10000));
    }
};

QTEST_MAIN(VerseCardTest)
#include "verse_card_test.moc"
