// Day arithmetic and the streak summary, run in a time zone west of UTC so that local and UTC dates differ.

#include "services/streak_logic.h"
#include "services/streak_service.h"

#include <QJsonDocument>
#include <QtTest>
#include <ctime>

using namespace veloria;

// QFETCH and QTest::addColumn need StreakSummary registered as a metatype to use it as a data
// column.
Q_DECLARE_METATYPE(veloria::StreakSummary)

namespace {

// The ISO text has no zone, so the result is local time, which here is New York because of
// initTestCase.
QDateTime at(const char *isoLocal)
{
    return QDateTime::fromString(QString::fromLatin1(isoLocal), Qt::ISODate);
}

// A null pointer means no legacy row. Otherwise the parsed object is returned, and it is empty if
// the text is not a JSON object.
std::optional<QJsonObject> legacy(const char *json)
{
    if (!json)
        return std::nullopt;
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class StreakTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // tzset makes the C library re-read TZ. It runs in initTestCase, so every test in this
        // class sees New York local time.
        qputenv("TZ", "America/New_York");
        tzset();
    }

    void dateKeysAreLocal()
    {
        QCOMPARE(StreakLogic::dateKey(QDate(2025, 3, 4)), QStringLiteral("2025-03-04"));
        // Years below 1000 are not padded to four digits: 987 gives "987-01-09".
        QCOMPARE(StreakLogic::dateKey(QDate(987, 1, 9)), QStringLiteral("987-01-09"));
        // 02:00 UTC on the 4th is still the 3rd in New York.
        QCOMPARE(StreakLogic::dateKey(QDateTime(QDate(2025, 3, 4), QTime(2, 0), Qt::UTC)),
                 QStringLiteral("2025-03-03"));
        const QDateTime utcNoon(QDate(2025, 3, 4), QTime(12, 30), Qt::UTC);
        // day keeps the input's UTC spec and cuts to midnight of that UTC date. Here 12:30 UTC
        // becomes 00:00 UTC on the 4th.
        QCOMPARE(StreakLogic::day(utcNoon), QDateTime(QDate(2025, 3, 4), QTime(0, 0), Qt::UTC));
    }

    void parseDate_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QDate>("expected"); // invalid: none
        QTest::newRow("plain date") << QJsonValue("2025-03-04") << QDate(2025, 3, 4);
        QTest::newRow("local date-time") << QJsonValue("2025-03-04T23:30:00") << QDate(2025, 3, 4);
        // In early March New York is UTC−5, so 02:00Z on the 4th is 21:00 on the 3rd.
        QTest::newRow("UTC, earlier local day") << QJsonValue("2025-03-04T02:00:00Z") << QDate(2025, 3, 3);
        // A space separator and the short "+00" offset are still read as UTC and then moved to the
        // local date.
        QTest::newRow("database form") << QJsonValue("2025-03-04 02:00:00+00") << QDate(2025, 3, 3);
        // 12:00 UTC is 07:00 local, so the date stays the 4th. The milliseconds and the "+00:00"
        // offset are both accepted.
        QTest::newRow("offset form") << QJsonValue("2025-03-04T12:00:00.250+00:00") << QDate(2025, 3, 4);
        QTest::newRow("not a date") << QJsonValue("yesterday") << QDate();
        // Well-formed text that names a day that does not exist gives no value.
        QTest::newRow("impossible day") << QJsonValue("2025-02-30") << QDate();
        QTest::newRow("empty") << QJsonValue("") << QDate();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QDate();
        QTest::newRow("number") << QJsonValue(20250304) << QDate();
    }

    void parseDate()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QDate, expected);
        const auto parsed = StreakLogic::parseDate(value);
        // value_or(QDate()) maps "no value" to an invalid QDate, so the rows whose expected value
        // is none compare equal.
        QCOMPARE(parsed.value_or(QDate()), expected);
    }

    void recordAndDisplay()
    {
        const QDate tue(2025, 3, 4);
        // The rows show the first argument is the running count and the third the best. The
        // result's second field is raised only when the new count exceeds it, as in {1, 5} and
        // then {4, 4}.
        QCOMPARE(StreakLogic::record(0, std::nullopt, 5, tue), (StreakResult{1, 5}));
        QCOMPARE(StreakLogic::record(3, tue, 3, tue), (StreakResult{3, 3})); // same day: unchanged
        QCOMPARE(StreakLogic::record(3, tue.addDays(-1), 3, tue), (StreakResult{4, 4})); // consecutive
        QCOMPARE(StreakLogic::record(3, tue.addDays(-2), 9, tue), (StreakResult{1, 9})); // gap
        // Year ends and leap days count as consecutive, because the comparison is between calendar
        // dates.
        QCOMPARE(StreakLogic::record(2, QDate(2024, 12, 31), 2, QDate(2025, 1, 1)), (StreakResult{3, 3}));
        QCOMPARE(StreakLogic::record(2, QDate(2024, 2, 28), 2, QDate(2024, 2, 29)), (StreakResult{3, 3}));

        // Without a last date the stored count of 4 is shown as 0.
        QCOMPARE(StreakLogic::currentForDisplay(4, std::nullopt, at("2025-03-04T09:00:00")), 0);
        QCOMPARE(StreakLogic::currentForDisplay(4, tue, at("2025-03-04T00:00:01")), 4);
        // A streak stays on show through the whole day after its last date and drops to 0 at the
        // next midnight.
        QCOMPARE(StreakLogic::currentForDisplay(4, tue, at("2025-03-05T23:59:59")), 4);
        QCOMPARE(StreakLogic::currentForDisplay(4, tue, at("2025-03-06T00:00:00")), 0);
        // Across the spring clock change (9 March in New York) a day is 23 hours and still one day.
        QCOMPARE(StreakLogic::currentForDisplay(2, QDate(2025, 3, 9), at("2025-03-10T00:30:00")), 2);
    }

    void summarize_data()
    {
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QByteArray>("legacyJson"); // empty: no legacy row
        QTest::addColumn<StreakSummary>("expected");

        // 2025-03-03 is a Monday.
        const QStringList monTue{"2025-03-03", "2025-03-04"};
        // StreakSummary fields are, in order, current streak, longest streak, and whether today is
        // done.
        QTest::newRow("nothing") << QStringList() << at("2025-03-05T10:00:00") << QByteArray()
                                 << StreakSummary{0, 0, false};
        QTest::newRow("today only") << QStringList{"2025-03-05"} << at("2025-03-05T10:00:00") << QByteArray()
                                    << StreakSummary{1, 1, true};
        QTest::newRow("Mon+Tue seen Wednesday")
            << monTue << at("2025-03-05T23:59:00") << QByteArray() << StreakSummary{2, 2, false};
        // At 00:01 Thursday the last day is two days back, so current is 0 while longest keeps 2.
        QTest::newRow("Mon+Tue seen Thursday")
            << monTue << at("2025-03-06T00:01:00") << QByteArray() << StreakSummary{0, 2, false};
        // Days after now's local date are skipped, so only the 5th counts.
        QTest::newRow("future row ignored")
            << QStringList{"2025-03-05", "2025-03-06", "2025-04-01"} << at("2025-03-05T10:00:00")
            << QByteArray() << StreakSummary{1, 1, true};
        // The duplicate counts once. "2025-03-05T01:00:00Z" is 20:00 on the 4th in New York, so it
        // merges into the 4th. "soon" and "" are dropped, which leaves one day.
        QTest::newRow("duplicates, date-times and junk")
            << QStringList{"2025-03-04", "2025-03-04", "2025-03-05T01:00:00Z", "soon", ""}
            << at("2025-03-04T20:00:00") << QByteArray() << StreakSummary{1, 1, true};
        // Longest comes from February's three-day run even though current is only 1.
        QTest::newRow("best of an earlier run")
            << QStringList{"2025-02-01", "2025-02-02", "2025-02-03", "2025-03-05"}
            << at("2025-03-05T08:00:00") << QByteArray() << StreakSummary{1, 3, true};
        QTest::newRow("over new year")
            << QStringList{"2024-12-30", "2024-12-31", "2025-01-01"} << at("2025-01-01T08:00:00")
            << QByteArray() << StreakSummary{3, 3, true};
        // The legacy last date, the 3rd, sits next to the new day, the 4th, so the legacy count
        // continues: 3 + 1 = 4. Longest is taken from the legacy 10.
        QTest::newRow("legacy joins new activity")
            << QStringList{"2025-03-04"} << at("2025-03-04T12:00:00")
            << QByteArray(R"({"last_read_date":"2025-03-03","current_streak":3,"longest_streak":10})")
            << StreakSummary{4, 10, true};
        // Counts stored as text are read as numbers, and a legacy date-time is reduced to its
        // date. The streak from the 3rd still shows 2 on the 4th, but today is not done because
        // there is no row for the 4th.
        QTest::newRow("legacy texts")
            << QStringList() << at("2025-03-04T12:00:00")
            << QByteArray(
                   R"({"last_read_date":"2025-03-03T09:00:00","current_streak":"2","longest_streak":"7"})")
            << StreakSummary{2, 7, false};
        // A current count that is not a number reads as 0, while the numeric longest of 12 is
        // still used.
        QTest::newRow("legacy current not a number")
            << QStringList() << at("2025-03-04T12:00:00")
            << QByteArray(R"({"last_read_date":"2025-03-03","current_streak":"abc","longest_streak":12})")
            << StreakSummary{0, 12, false};
        // A legacy last date after now discards the legacy count of 5, but its longest of 8 still
        // applies.
        QTest::newRow("legacy last read in the future")
            << QStringList{"2025-03-04"} << at("2025-03-04T12:00:00")
            << QByteArray(R"({"last_read_date":"2025-03-20","current_streak":5,"longest_streak":8})")
            << StreakSummary{1, 8, true};
        // With no legacy date the count of 4 is not used, and the fractional longest of 2.5 is not
        // taken either, so longest falls back to the computed 1.
        QTest::newRow("legacy without date, fractional streak")
            << QStringList{"2025-03-04"} << at("2025-03-04T12:00:00")
            << QByteArray(R"({"last_read_date":null,"current_streak":4,"longest_streak":2.5})")
            << StreakSummary{1, 1, true};
    }

    void summarize()
    {
        QFETCH(QStringList, days);
        QFETCH(QDateTime, now);
        QFETCH(QByteArray, legacyJson);
        QFETCH(StreakSummary, expected);
        const StreakSummary summary = StreakService::summarize(
            days, now, legacyJson.isEmpty() ? std::nullopt : legacy(legacyJson.constData()));
        QCOMPARE(summary.currentStreak, expected.currentStreak);
        QCOMPARE(summary.longestStreak, expected.longestStreak);
        QCOMPARE(summary.completedToday, expected.completedToday);
    }
};

QTEST_GUILESS_MAIN(StreakTest)
#include "streak_test.moc"
