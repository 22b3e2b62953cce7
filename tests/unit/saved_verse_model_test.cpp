// The three map forms of a saved verse.

#include "models/saved_verse_model.h"

#include <QJsonDocument>
#include <QtTest>

using namespace veloria;

class SavedVerseModelTest : public QObject
{
    Q_OBJECT

private slots:
    void formsRoundTrip()
    {
        // id and createdAt differ by only one millisecond, so swapping the two fields would show
        // up in the comparisons. The text includes a non-ASCII character and a newline, so it must
        // survive encoding.
        const SavedVerseModel verse(QStringLiteral("2025-03-04T10:11:12.345"), QStringLiteral("Romans 8:28"),
                                    QStringLiteral("And we know…\n"), QStringLiteral("hold on"),
                                    QStringLiteral("2025-03-04T10:11:12.346"), true);
        QCOMPARE(SavedVerseModel::fromMap(verse.toMap()), verse);
        // The cloud form adds user_id and reads back as the same verse. The count check below pins
        // it at exactly 8 keys.
        QCOMPARE(SavedVerseModel::fromMap(verse.toCloudMap(QStringLiteral("u1"))), verse);
        QCOMPARE(verse.toCloudMap(QStringLiteral("u1")).value(QStringLiteral("user_id")).toString(),
                 QStringLiteral("u1"));
        QCOMPARE(verse.toCloudMap(QStringLiteral("u1")).keys().size(), 8);

        // The cache's text keeps the fixed key order and reads back as the same verse.
        const QString text = verse.toJsonText();
        // No colour is passed to the constructor, yet the text ends with "burgundy", which is the
        // colour it takes.
        QVERIFY(text.startsWith(
            QStringLiteral(R"({"id":"2025-03-04T10:11:12.345","reference":"Romans 8:28","verseText":)")));
        QVERIFY(text.endsWith(QStringLiteral(
            R"("createdAt":"2025-03-04T10:11:12.346","isHighlighted":true,"highlightColor":"burgundy"})")));
        QCOMPARE(SavedVerseModel::fromMap(QJsonDocument::fromJson(text.toUtf8()).object()), verse);
    }

    void readingIsLenient_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("verseText");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<QString>("color");

        // When both spellings are present, the snake_case backend key wins over the camelCase
        // local key for text, highlight and colour.
        QTest::newRow("backend keys win")
            << QByteArray(
                   R"({"verse_text":"cloud","verseText":"local","is_highlighted":false,"isHighlighted":true,"highlight_color":"gold","highlightColor":"red"})")
            << "cloud"
            << "" << false << "gold";
        // A null backend value counts as missing, so the camelCase value is used.
        QTest::newRow("null backend value falls back")
            << QByteArray(
                   R"({"verse_text":null,"verseText":"local","is_highlighted":null,"isHighlighted":true})")
            << "local"
            << "" << true << "burgundy";
        // The defaults are empty text and note, not highlighted, and "burgundy".
        QTest::newRow("everything missing") << QByteArray("{}") << ""
                                            << "" << false << "burgundy";
        // Only a JSON boolean true highlights: the string "true" and the number 1 do not. The
        // note, however, turns a number or a boolean into text.
        QTest::newRow("highlight only when boolean true")
            << QByteArray(R"({"is_highlighted":"true","note":7})") << ""
            << "7" << false << "burgundy";
        QTest::newRow("highlight as number") << QByteArray(R"({"isHighlighted":1,"note":true})") << ""
                                             << "true" << false << "burgundy";
    }

    void readingIsLenient()
    {
        QFETCH(QByteArray, json);
        const SavedVerseModel verse = SavedVerseModel::fromMap(QJsonDocument::fromJson(json).object());
        QTEST(verse.verseText(), "verseText");
        QTEST(verse.note(), "note");
        QTEST(verse.isHighlighted(), "highlighted");
        QTEST(verse.highlightColor(), "color");
        // The id is never found in any of these rows, so it reads as a null QString.
        QCOMPARE(verse.id(), QString());
    }
};

QTEST_GUILESS_MAIN(SavedVerseModelTest)
#include "saved_verse_model_test.moc"
