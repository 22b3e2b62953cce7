// The reminder and Word Focus rules that need no account: next occurrences, tolerant reading, the time label.

#include "core/clock.h"
#include "core/errors.h"
#include "features/focus/word_focus_screen_state.h"
#include "models/reminder_model.h"
#include "services/reminder_service.h"
#include "services/word_focus_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace veloria;
using namespace std::chrono_literals;

class RhythmTest : public QObject
{
    Q_OBJECT

private slots:
    // Clock is shared by the whole process, and progressFollowsTheClock sets it. QtTest calls
    // cleanup after every test function, so later tests never see a frozen time.
    void cleanup() { Clock::reset(); }

    void nextOccurrence_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("weekday");
        QTest::addColumn<QDateTime>("expected");
        // 2025-03-03 is a Monday; the reminder fires at 08:00.
        const auto at = [](int y, int m, int d, int h, int min, int s = 0, int ms = 0) {
            return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
        };
        QTest::newRow("a minute before, same day") << at(2025, 3, 3, 7, 59) << 1 << at(2025, 3, 3, 8, 0);
        // A reminder counts as passed at its exact minute. Monday 08:00 asked at Monday 08:00
        // therefore gives the following Monday, 10 March.
        QTest::newRow("the very minute is next week") << at(2025, 3, 3, 8, 0) << 1 << at(2025, 3, 10, 8, 0);
        // Even 1 ms before 08:00 still gives the same day.
        QTest::newRow("a millisecond before") << at(2025, 3, 3, 7, 59, 59, 999) << 1 << at(2025, 3, 3, 8, 0);
        // From Tuesday 4 March the next Monday is six days on, 10 March.
        QTest::newRow("asked on Tuesday") << at(2025, 3, 4, 6, 0) << 1 << at(2025, 3, 10, 8, 0);
        // Weekday 7 is Sunday in Qt's numbering, where Monday is 1. From Monday 3 March the next
        // Sunday is 9 March.
        QTest::newRow("Sunday asked on Monday") << at(2025, 3, 3, 9, 0) << 7 << at(2025, 3, 9, 8, 0);
        // Thursday 30 January rolls forward four days into February.
        QTest::newRow("past the month's end") << at(2025, 1, 30, 9, 0) << 1 << at(2025, 2, 3, 8, 0);
        // Monday 29 December after 08:00 rolls into the next year: 5 January 2026.
        QTest::newRow("past the year's end") << at(2025, 12, 29, 9, 0) << 1 << at(2026, 1, 5, 8, 0);
    }

    void nextOccurrence()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, weekday);
        QFETCH(QDateTime, expected);
        // The reminder has id 100, fires at 08:00 on the single weekday under test and is enabled.
        // The same weekday is also passed to nextOccurrence.
        const ReminderModel reminder(100, "t", "b", 8, 0, {weekday}, true);
        const QDateTime next = ReminderService::nextOccurrence(reminder, weekday, now);
        QCOMPARE(next, expected);
        // Also checks that the result lands on the requested weekday, whatever the expected column
        // says.
        QCOMPARE(next.date().dayOfWeek(), weekday);
    }

    void reminderFromMapIsTolerant_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("expected");
        // The "empty" row shows the defaults: id 0, empty texts, 09:00, all seven weekdays, and
        // disabled.
        QTest::newRow("empty")
            << QByteArray("{}")
            << QByteArray(
                   R"({"id":0,"title":"","body":"","hour":9,"minute":0,"weekdays":[1,2,3,4,5,6,7],"enabled":false})");
        QTest::newRow("numbers as text")
            << QByteArray(
                   R"({"id":"300","title":"T","body":"B","hour":"6","minute":"30","weekdays":["2",4],"enabled":true})")
            << QByteArray(
                   R"({"id":300,"title":"T","body":"B","hour":6,"minute":30,"weekdays":[2,4],"enabled":true})");
        // Non-integer or unreadable values fall back to their defaults. Bad and repeated weekdays
        // are dropped and the rest sorted, so ["x",3,3,1] becomes [1,3]. The string "true" is not
        // a boolean, so enabled stays false.
        QTest::newRow("unreadable values")
            << QByteArray(R"({"id":"x","hour":7.5,"minute":null,"weekdays":["x",3,3,1],"enabled":"true"})")
            << QByteArray(
                   R"({"id":0,"title":"","body":"","hour":9,"minute":0,"weekdays":[1,3],"enabled":false})");
        // An explicit empty weekday list stays empty. Only a missing key gives all seven days.
        QTest::newRow("no days stays empty")
            << QByteArray(R"({"id":700,"weekdays":[],"enabled":false})")
            << QByteArray(
                   R"({"id":700,"title":"","body":"","hour":9,"minute":0,"weekdays":[],"enabled":false})");
    }

    void reminderFromMapIsTolerant()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, expected);
        const ReminderModel read = ReminderModel::fromMap(QJsonDocument::fromJson(json).object());
        // Comparing through toMap checks every normalized field at once. The second comparison
        // shows that reading the written map back is stable.
        QCOMPARE(read.toMap(), QJsonDocument::fromJson(expected).object());
        QCOMPARE(ReminderModel::fromMap(read.toMap()), read);
    }

    void copyKeepsIdentity()
    {
        const ReminderModel original = ReminderModel::defaults().at(4);
        // copyWith drops repeated weekdays but keeps first-seen order: {5,1,5} becomes {5,1}.
        // fromMap, by contrast, sorts.
        const ReminderModel changed = original.copyWith(6, 30, QList<int>{5, 1, 5}, true);
        QCOMPARE(changed.id(), 300);
        QCOMPARE(changed.title(), original.title());
        QCOMPARE(changed.weekdays(), (QList<int>{5, 1}));
        QCOMPARE(std::pair(changed.hour(), changed.minute()), std::pair(6, 30));
    }

    void payloadsAndMessages()
    {
        QCOMPARE(ReminderService::payloadFor(300), "planner");
        QCOMPARE(ReminderService::payloadFor(500), "tomorrow");
        QCOMPARE(ReminderService::payloadFor(600), "word_focus");
        QCOMPARE(ReminderService::payloadFor(200), "bible");
        // A mood with no messages of its own gets the same follow-ups as "tired".
        QCOMPARE(ReminderService::followUpMessages("unknown"), ReminderService::followUpMessages("tired"));
        QVERIFY(ReminderService::followUpMessages("anxious").at(0).contains(QChar(0x2019)));
    }

    void timeLabel_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("label");
        // The label is minutes and seconds, each padded to two digits.
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("9:05") << qint64((9 * 60 + 5) * 1000) << "09:05";
        // Leftover milliseconds are cut, not rounded: 14 min 59.999 s shows "14:59".
        QTest::newRow("seconds truncated") << qint64(14 * 60 * 1000 + 59999) << "14:59";
        QTest::newRow("a full 25") << qint64(25 * 60 * 1000) << "25:00";
        // Minutes never carry into hours, so 125 minutes shows "125:00".
        QTest::newRow("over an hour") << qint64(125 * 60 * 1000) << "125:00";
    }

    void timeLabel()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, label);
        QCOMPARE(WordFocusScreenState::timeLabel(std::chrono::milliseconds(ms)), label);
    }

    void progressFollowsTheClock()
    {
        const QDateTime start(QDate(2025, 3, 3), QTime(9, 0));
        const WordFocusSession session(start, start.addSecs(600), 10, {});
        // Moves the shared clock to an offset in seconds from the start, then reads progress.
        const auto at = [&](qint64 seconds) {
            Clock::set(start.addSecs(seconds));
            return WordFocusScreenState::progress(session);
        };
        // Progress is elapsed time over the 600 s span, held to 0..1. At 300 s it is 0.5; before
        // the start it is 0; past the end it is 1.
        QCOMPARE(at(-30), 0.0);
        QCOMPARE(at(0), 0.0);
        QCOMPARE(at(300), 0.5);
        QCOMPARE(at(600), 1.0);
        QCOMPARE(at(4000), 1.0);
        // remaining is the end minus the clock: 600000 − 599500 gives 500 ms.
        Clock::set(start.addMSecs(599'500));
        QCOMPARE(session.remaining(), 500ms);
    }

    void sessionFromMap()
    {
        const QJsonObject base{{"started_at", "2025-03-03T09:00:00.000"},
                               {"ends_at", "2025-03-03T09:25:00.000"}};
        const auto read = [&](const QJsonObject &extra) {
            QJsonObject map = base;
            for (auto it = extra.begin(); it != extra.end(); ++it)
                map.insert(it.key(), it.value());
            return WordFocusSession::fromMap(map);
        };
        // Numeric text is parsed. Unparsable text falls back to a duration of 15 minutes.
        QCOMPARE(read({{"duration_minutes", "25"}}).durationMinutes(), 25);
        QCOMPARE(read({{"duration_minutes", "abc"}}).durationMinutes(), 15);
        QCOMPARE(read({}).intention(), "");
        const WordFocusSession session = read({{"duration_minutes", 25}, {"intention", "Psalm 23"}});
        // A written map reads back to the same map. started_at is written in the same millisecond
        // ISO form it was read from.
        QCOMPARE(WordFocusSession::fromMap(session.toMap()).toMap(), session.toMap());
        QCOMPARE(session.toMap().value("started_at").toString(), "2025-03-03T09:00:00.000");
        // An unparsable ends_at throws StateError instead of giving a default.
        QVERIFY_THROWS_EXCEPTION(StateError, read({{"ends_at", "later"}}));
        // A map holding only ends_at, written without milliseconds, also throws.
        QVERIFY_THROWS_EXCEPTION(StateError, WordFocusSession::fromMap({{"ends_at", "2025-03-03T09:25:00"}}));
    }
};

QTEST_GUILESS_MAIN(RhythmTest)
#include "rhythm_test.moc"
