// The faith progress panel's derived values: the month grid, a day's lines and this week's summary.

#include "features/progress/faith_progress_state.h"

#include <QJsonObject>
#include <QtTest>

using namespace veloria;

namespace {

QJsonObject row(const char *day, const char *kind, int amount = 1)
{
    // Builds one record in the shape the panel reads: day text, kind, and an amount that defaults
    // to 1.
    return {{"activity_date", day}, {"kind", kind}, {"amount", amount}};
}

} // namespace

class FaithProgressTest : public QObject
{
    Q_OBJECT

private slots:
    void monthGrid_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("blanks");
        QTest::addColumn<int>("days");
        // Weeks start on Monday: 1 Sep 2025 is a Monday, so 0 blanks; 1 Jun 2025 is a Sunday, so
        // 6; 1 Feb 2024 is a Thursday, so 3; 1 Feb 2025 is a Saturday, so 5.
        QTest::newRow("starts on Monday") << QDate(2025, 9, 1) << 0 << 30;
        QTest::newRow("starts on Sunday") << QDate(2025, 6, 1) << 6 << 30;
        QTest::newRow("leap February") << QDate(2024, 2, 1) << 3 << 29;
        QTest::newRow("plain February") << QDate(2025, 2, 1) << 5 << 28;
    }

    void monthGrid()
    {
        QFETCH(QDate, month);
        QTEST(FaithProgressState::leadingBlanks(month), "blanks");
        QTEST(month.daysInMonth(), "days");
    }

    void dayLinesAndWeek()
    {
        // 2025-03-05 is a Wednesday; the week runs from Monday the 3rd.
        const QList<QJsonObject> records{
            row("2025-03-03", "bible"),          row("2025-03-03", "bible"),
            row("2025-03-03", "word_focus", 25), row("2025-03-03", "word_focus", 10),
            row("2025-03-04", "journal_edit"),   row("2025-03-02", "check_in"),
            row("2025-03-06", "planner"),        row("2025-03-11", "journal"),
        };
        // Rows of one kind merge: two bible rows give "Bible: 2", and the word_focus amounts 25 +
        // 10 give 35 minutes.
        QCOMPARE(FaithProgressState::linesForDay(records, "2025-03-03"),
                 (QStringList{"Bible: 2", "Word Focus minutes: 35"}));
        QCOMPARE(FaithProgressState::linesForDay(records, "2025-03-04"),
                 QStringList{"Journal reflection updated"});
        QCOMPARE(FaithProgressState::linesForDay(records, "2025-03-05"),
                 QStringList{"No activity recorded for this day."});

        // Sunday before and days after today never count.
        const QDate wednesday(2025, 3, 5);
        // From Monday the 3rd to Wednesday the 5th, only the 3rd and 4th have records, which gives
        // 2; Sunday the 2nd and the 6th and 11th fall outside.
        QCOMPARE(FaithProgressState::daysActiveThisWeek(records, wednesday), 2);
        // The six totals are by kind, with 2 bible rows first and 35 word-focus minutes fifth; the
        // journal_edit on the 4th makes that day active yet adds to no total.
        QCOMPARE(FaithProgressState::weekKindTotals(records, wednesday), (QList<int>{2, 0, 0, 0, 35, 0}));
        // On a Monday the week is that day alone.
        QCOMPARE(FaithProgressState::daysActiveThisWeek(records, QDate(2025, 3, 3)), 1);
    }
};

QTEST_GUILESS_MAIN(FaithProgressTest)
#include "faith_progress_test.moc"
