// The check-in record and the home screen's pure rules: greeting, verse index, verse choice, texts.
#include "features/home/home_screen_state.h"
#include "features/home/home_widget_texts.h"
#include "models/faith_check_in_model.h"
#include "services/verse_service.h"

#include <QJsonObject>
#include <QTest>

using namespace veloria;

// HomeTest runs the home screen's static helpers and the check-in model directly, with no window
// or backend, which is why it is started with QTEST_GUILESS_MAIN.
class HomeTest : public QObject
{
    Q_OBJECT

private slots:
    // The rows sit on both sides of each boundary: 05:00 starts the morning, 12:00 the afternoon
    // and 17:00 the evening. Times before 05:00, midnight included, still give the evening line,
    // so the evening wraps past midnight. Each period's emoji suffix is part of the expected
    // string.
    void greetingByHour_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("line");
        QTest::newRow("04:59") << QTime(4, 59) << QStringLiteral("Good Evening, Anna \u2728");
        QTest::newRow("05:00") << QTime(5, 0) << QStringLiteral("Good Morning, Anna \u2600\uFE0F");
        QTest::newRow("11:59") << QTime(11, 59) << QStringLiteral("Good Morning, Anna \u2600\uFE0F");
        QTest::newRow("12:00") << QTime(12, 0) << QStringLiteral("Good Afternoon, Anna \U0001F33F");
        QTest::newRow("16:59") << QTime(16, 59) << QStringLiteral("Good Afternoon, Anna \U0001F33F");
        QTest::newRow("17:00") << QTime(17, 0) << QStringLiteral("Good Evening, Anna \u2728");
        QTest::newRow("00:00") << QTime(0, 0) << QStringLiteral("Good Evening, Anna \u2728");
    }
    // The date stays fixed and only the time changes, so any difference in the line can come only
    // from the hour.
    void greetingByHour()
    {
        QFETCH(QTime, time);
        QFETCH(QString, line);
        QCOMPARE(HomeScreenState::headerLineFor(QStringLiteral("Anna"), QDateTime(QDate(2026, 3, 4), time)),
                 line);
    }

    // A name made only of spaces is treated as missing and replaced by the fallback word. 09:00
    // picks the morning form of the line.
    void blankNameIsFriend()
    {
        QCOMPARE(
            HomeScreenState::headerLineFor(QStringLiteral("  "), QDateTime(QDate(2026, 3, 4), QTime(9, 0))),
            QStringLiteral("Good Morning, Friend \u2600\uFE0F"));
    }

    // dayOfYear counts from 1 and ignores the time of day, so midnight and 23:59 on 1 January both
    // give 1. Day 16 repeats day 1's reference while day 15 differs, so the verse list wraps
    // around. 31 December of a leap year gives 366, which shows that the leap day is counted.
    void verseOfTheDayIndex_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("reference");
        QTest::newRow("1 January, midnight")
            << QDateTime(QDate(2026, 1, 1), QTime(0, 0)) << 1 << QStringLiteral("Philippians 4:13");
        QTest::newRow("1 January, late")
            << QDateTime(QDate(2026, 1, 1), QTime(23, 59)) << 1 << QStringLiteral("Philippians 4:13");
        QTest::newRow("15th day") << QDateTime(QDate(2026, 1, 15), QTime(8, 0)) << 15
                                  << QStringLiteral("Proverbs 16:3");
        QTest::newRow("16th day") << QDateTime(QDate(2026, 1, 16), QTime(8, 0)) << 16
                                  << QStringLiteral("Philippians 4:13");
        QTest::newRow("31 December of a leap year")
            << QDateTime(QDate(2028, 12, 31), QTime(12, 0)) << 366 << QStringLiteral("Joshua 1:9");
    }
    // Both checks use the same instant, so the reference is tied to the day index checked just
    // before it.
    void verseOfTheDayIndex()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, day);
        QFETCH(QString, reference);
        QCOMPARE(VerseService::dayOfYear(now), day);
        QCOMPARE(VerseService::referenceFor(now), reference);
    }

    // For every mood this runs 200 draws, each excluding the previous result. No pick may equal
    // the excluded reference, and each must come from that mood's own list. Because previous is
    // updated after each draw, no two draws in a row repeat.
    void recommendVerseSkipsTheExcludedReference()
    {
        for (const QString &mood : FaithCheckInModel::moods()) {
            // The chain starts by excluding the list's first verse, so even the first draw must
            // avoid it.
            QString previous = FaithCheckInModel::versesFor(mood).first().reference;
            for (int i = 0; i < 200; ++i) {
                const MoodVerse verse = FaithCheckInModel::recommendVerse(mood, {previous});
                QVERIFY2(verse.reference != previous, qPrintable(mood + QLatin1Char(' ') + previous));
                QVERIFY(FaithCheckInModel::versesFor(mood).contains(verse));
                previous = verse.reference;
            }
        }
    }

    // When every reference of a mood is excluded, the call still returns one from that mood's list
    // rather than failing.
    void recommendVerseWithEverythingExcludedOrAnUnknownMood()
    {
        // all collects each reference of the "anxious" list, so no candidate is left unexcluded.
        QSet<QString> all;
        for (const MoodVerse &verse : FaithCheckInModel::versesFor(QStringLiteral("anxious")))
            all.insert(verse.reference);
        QVERIFY(all.contains(FaithCheckInModel::recommendVerse(QStringLiteral("anxious"), all).reference));
        // A mood outside the table draws from the "tired" list.
        QVERIFY(FaithCheckInModel::versesFor(QStringLiteral("tired"))
                    .contains(FaithCheckInModel::recommendVerse(QStringLiteral("joyful"), {})));
    }

    // The rows follow the order of precedence for the shown verse. A stored reference and text are
    // kept as they are. A reference with no text takes its text from the mood's table. With
    // neither, the mood's first verse is used. A reference outside the mood's list keeps the
    // reference but shows the same text as the unknown-mood rows. An unknown mood keeps its raw
    // name as the label, and a missing mood gives an empty label.
    void derivedVerse_data()
    {
        QTest::addColumn<QJsonObject>("map");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("prompt");
        // Only texts taken from the table carry this suffix; the stored "In the beginning" comes
        // back without it.
        const QString kjv = QStringLiteral(" \u2014 KJV");
        QTest::newRow("stored fields win") << QJsonObject{{"mood", "tired"},
                                                          {"verse_reference", "John 1:1"},
                                                          {"verse_text", "In the beginning"}}
                                           << "John 1:1"
                                           << "In the beginning"
                                           << "Tired"
                                           << "What would faithful rest look like for you today?";
        QTest::newRow("reference without text takes the table's text")
            << QJsonObject{{"mood", "anxious"}, {"verse_reference", "1 Peter 5:7"}} << "1 Peter 5:7"
            << "Casting all your care upon him; for he careth for you." + kjv << "Anxious"
            << QStringLiteral("Write down the worry you want to place in God\u2019s hands.");
        QTest::newRow("neither gives the mood's first verse")
            << QJsonObject{{"mood", "grateful"}} << "Psalm 100:4"
            << "Enter into his gates with thanksgiving, and into his courts with praise." + kjv << "Grateful"
            << "Name one gift from today and thank God for it.";
        QTest::newRow("reference outside the mood's list, no text")
            << QJsonObject{{"mood", "peaceful"}, {"verse_reference", "John 1:1"}} << "John 1:1"
            << "Trust in the LORD with all thine heart." + kjv << "Peaceful"
            << "What is helping you feel grounded in God today?";
        QTest::newRow("unknown mood") << QJsonObject{{"mood", "joyful"}} << "Proverbs 3:5-6"
                                      << "Trust in the LORD with all thine heart." + kjv << "joyful"
                                      << "Pause and notice what is happening within you.";
        QTest::newRow("no mood at all") << QJsonObject{} << "Proverbs 3:5-6"
                                        << "Trust in the LORD with all thine heart." + kjv << ""
                                        << "Pause and notice what is happening within you.";
    }
    // Each row is checked once from the map and again after toMap and fromMap, so the derived
    // reference and text must be written back into the map.
    void derivedVerse()
    {
        QFETCH(QJsonObject, map);
        QFETCH(QString, reference);
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(QString, prompt);
        const FaithCheckInModel model = FaithCheckInModel::fromMap(map);
        QCOMPARE(model.verseReference(), reference);
        QCOMPARE(model.verseText(), text);
        QCOMPARE(model.label(), label);
        QCOMPARE(model.prompt(), prompt);
        // The map form carries the effective verse, so a round trip keeps what is shown.
        const FaithCheckInModel again = FaithCheckInModel::fromMap(model.toMap());
        QCOMPARE(again.verseReference(), reference);
        QCOMPARE(again.verseText(), text);
    }

    // check_in_date wins over date when both are present. With neither key the date is a null
    // QString. toMap writes the constructor's date under check_in_date, not under date.
    void dateKeyFallsBackToDate()
    {
        QCOMPARE(FaithCheckInModel::fromMap({{"date", "2026-05-01"}}).date(), QStringLiteral("2026-05-01"));
        QCOMPARE(FaithCheckInModel::fromMap({{"check_in_date", "2026-05-02"}, {"date", "2026-05-01"}}).date(),
                 QStringLiteral("2026-05-02"));
        QCOMPARE(FaithCheckInModel::fromMap({}).date(), QString());
        QCOMPARE(FaithCheckInModel(QStringLiteral("tired"), QStringLiteral("2026-05-02"), {}, {})
                     .toMap()
                     .value(QStringLiteral("check_in_date"))
                     .toString(),
                 QStringLiteral("2026-05-02"));
    }

    // moodChoices gives QVariant maps whose "text" key is the emoji, two spaces and the label. The
    // order is fixed: Grateful, Peaceful, Distracted, Anxious, Tired.
    void moodChipsInOrder()
    {
        QStringList texts;
        for (const QVariant &choice : HomeWidgetTexts::moodChoices())
            texts.append(choice.toMap().value(QStringLiteral("text")).toString());
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("\U0001F64F  Grateful"), QStringLiteral("\U0001F33F  Peaceful"),
                              QStringLiteral("\U0001F32B\uFE0F  Distracted"),
                              QStringLiteral("\U0001F4AD  Anxious"), QStringLiteral("\U0001F319  Tired")}));
    }

    // The counts are inserted as they are, with "days" kept even for 1. When today is completed
    // the text is a short summary. Otherwise it lists the activities that count, then "Current … ·
    // Best …" after a blank line. tasksTitleFor keeps the plural for 1 as well.
    void streakDialogSaysDaysAlsoForOne()
    {
        QCOMPARE(HomeWidgetTexts::streakDialogText(1, 1, true),
                 QStringLiteral("You completed today. Current streak: 1 days. Best: 1 days."));
        QCOMPARE(
            HomeWidgetTexts::streakDialogText(1, 4, false),
            QStringLiteral("Complete Word Focus, a journal entry, save a verse, or finish a planner task "
                           "today.\n\nCurrent: 1 days \u00B7 Best: 4 days"));
        QCOMPARE(HomeScreenState::tasksTitleFor(1), QStringLiteral("1 tasks planned for today"));
    }

    // No focus at all, or a focus without Productivity, keeps the default order. Only the focus
    // that includes Productivity puts the quick actions first.
    void quickActionsFirstOnlyForProductivity()
    {
        QVERIFY(!HomeScreenState::wantsQuickActionsFirst(std::nullopt));
        QVERIFY(!HomeScreenState::wantsQuickActionsFirst(QStringLiteral("Prayer \u00B7 Scripture")));
        QVERIFY(HomeScreenState::wantsQuickActionsFirst(QStringLiteral("Prayer \u00B7 Productivity")));
    }

    // verseReflection titles the entry with the reference after a dash. Its content is the quoted
    // text, a question and two newlines, under category Study. With no reference the title falls
    // back to "Verse of the Day", and with no text the content is empty, with no quotes and no
    // question. checkInReflection titles the entry with the capitalised mood. Its content begins
    // with the model's reference and then the mood's prompt, under category Reflection.
    void reflections()
    {
        const QVariantMap verse =
            HomeScreenState::verseReflection(QStringLiteral("John 3:16"), QStringLiteral("For God so loved"));
        QCOMPARE(verse.value("title").toString(), QStringLiteral("Verse Reflection \u2014 John 3:16"));
        QCOMPARE(verse.value("content").toString(),
                 QStringLiteral(
                     "\u201CFor God so loved\u201D\n\nWhat is God showing me through this passage?\n\n"));
        QCOMPARE(verse.value("category").toString(), QStringLiteral("Study"));
        const QVariantMap empty = HomeScreenState::verseReflection({}, {});
        QCOMPARE(empty.value("title").toString(), QStringLiteral("Verse Reflection \u2014 Verse of the Day"));
        QCOMPARE(empty.value("content").toString(), QString());

        const QVariantMap checkIn = HomeScreenState::checkInReflection(FaithCheckInModel(
            QStringLiteral("tired"), QStringLiteral("2026-05-02"), QStringLiteral("Exodus 33:14"), {}));
        QCOMPARE(checkIn.value("title").toString(), QStringLiteral("Tired \u2014 Daily Faith Check-in"));
        QCOMPARE(checkIn.value("content").toString(),
                 QStringLiteral("Exodus 33:14\n\nWhat would faithful rest look like for you today?\n\n"));
        QCOMPARE(checkIn.value("category").toString(), QStringLiteral("Reflection"));
    }
};

// Because Q_OBJECT is declared in this .cpp, its moc output is included at the end.
QTEST_GUILESS_MAIN(HomeTest)
#include "home_test.moc"
