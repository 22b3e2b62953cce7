/*
 * Tests for the time utilities: the pinnable Clock and its adjusted signal, formatDate's patterns,
 * withTimeout racing a task against a limit, StillShown tracking an object's deletion, and the
 * change signals of Notifier and TextNotifier. answerAfter and failAfter are coroutines that
 * finish after a delay. outcome runs a task to its end and reduces the result to text, so each
 * race is one comparison. cleanup resets the Clock after every test so a pinned time does not
 * carry over.
 */
#include "core/clock.h"
#include "core/date_format.h"
#include "core/notifier.h"
#include "core/still_shown.h"
#include "core/with_timeout.h"

#include <QSignalSpy>
#include <QtTest>
#include <qcoro/qcorotimer.h>

using namespace veloria;
using namespace std::chrono_literals;

namespace {

// The timer lives in the coroutine frame, so it survives suspension, and co_await resumes when it
// fires.
QCoro::Task<int> answerAfter(std::chrono::milliseconds delay, int value)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    co_return value;
}

// The throw comes only after the delay. The tests expect it as "error: unreachable", through
// outcome's VeloriaError clause.
QCoro::Task<int> failAfter(std::chrono::milliseconds delay)
{
    co_await answerAfter(delay, 0);
    throw NetworkError("unreachable");
}

// Runs a task to its end in a local event loop; the outcome as text.
template <typename T> QString outcome(QCoro::Task<T> task)
{
    QString result;
    bool done = false;
    // This lambda coroutine is called at once. The task is moved into its frame, which then owns
    // it, while result and done refer to outcome's locals.
    [](QCoro::Task<T> task, QString &result, bool &done) -> QCoro::Task<> {
        try {
            // if constexpr chooses the branch at compile time, because a void task has no value to
            // pass to QString::number.
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = "done";
            } else {
                result = QString::number(co_await std::move(task));
            }
        } catch (const TimeoutError &) {
            result = "timeout";
        } catch (const VeloriaError &error) {
            result = "error: " + error.message();
        }
        done = true;
    }(std::move(task), result, done);
    // qWaitFor processes events until done is true or 5 s pass, and "hung" marks a task that never
    // finished.
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        return "hung";
    return result;
}

} // namespace

class TimeTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Clock::reset(); }

    void clockCanBePinnedAndMoved()
    {
        // The spy is attached before the first set, so all three adjustments are counted.
        QSignalSpy adjusted(Clock::instance(), &Clock::adjusted);
        const QDateTime start(QDate(2025, 3, 4), QTime(23, 59, 30));
        Clock::set(start);
        QCOMPARE(Clock::now(), start);
        QTest::qWait(20);
        QCOMPARE(Clock::now(), start); // a pinned clock does not run
        Clock::advance(45s);
        // 23:59:30 plus 45 s crosses midnight to 00:00:15 on the 5th.
        QCOMPARE(Clock::now(), QDateTime(QDate(2025, 3, 5), QTime(0, 0, 15)));
        Clock::reset();
        QVERIFY(!Clock::isPinned());
        QVERIFY(qAbs(Clock::now().msecsTo(QDateTime::currentDateTime())) < 1000);
        // set, advance and reset each emit adjusted once, which makes 3.
        QCOMPARE(adjusted.count(), 3);
    }

    void formatsDates_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        const QDateTime evening(QDate(2025, 3, 4), QTime(18, 22));
        const QDateTime morning(QDate(2024, 12, 21), QTime(0, 5));
        QTest::newRow("weekday day month") << evening << "EEEE, d MMMM"
                                           << "Tuesday, 4 March";
        QTest::newRow("short weekday") << evening << "EEE, d MMM"
                                       << "Tue, 4 Mar";
        QTest::newRow("with year") << morning << "EEEE, d MMMM yyyy"
                                   << "Saturday, 21 December 2024";
        // The rows mix literal patterns such as "EEEE, d MMMM" with skeleton names such as yMMMMd,
        // Hm and jm, and expect English forms. jm is 12-hour, giving 12:05 AM after midnight and
        // 12:00 PM at noon.
        QTest::newRow("yMMMMd") << evening << "yMMMMd"
                                << "March 4, 2025";
        QTest::newRow("yMMMd") << morning << "yMMMd"
                               << "Dec 21, 2024";
        QTest::newRow("yMMMM") << evening << "yMMMM"
                               << "March 2025";
        QTest::newRow("Hm evening") << evening << "Hm"
                                    << "18:22";
        QTest::newRow("Hm after midnight") << morning << "Hm"
                                           << "00:05";
        QTest::newRow("jm evening") << evening << "jm"
                                    << "6:22 PM";
        QTest::newRow("jm after midnight") << morning << "jm"
                                           << "12:05 AM";
        QTest::newRow("jm noon") << QDateTime(QDate(2025, 1, 1), QTime(12, 0)) << "jm"
                                 << "12:00 PM";
        QTest::newRow("day key") << morning << "yyyy-MM-dd"
                                 << "2024-12-21";
    }

    void formatsDates()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(formatDate(time, pattern), expected);
    }

    void unknownPatternIsRefused()
    {
        // A skeleton formatDate does not know is refused with std::invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, formatDate(QDate(2025, 1, 1), "MMMMEEEEd"));
    }

    void withTimeoutRacesTheLimit()
    {
        QCOMPARE(outcome(withTimeout(answerAfter(10ms, 7), 2000ms)), QString("7"));
        // The answer would take 2 s against a 50 ms limit, so the timeout wins.
        QCOMPARE(outcome(withTimeout(answerAfter(2000ms, 7), 50ms)), QString("timeout"));
        QCOMPARE(outcome(withTimeout(failAfter(10ms), 2000ms)), QString("error: unreachable"));
        // A late failure after the limit is dropped, not thrown into the caller.
        QCOMPARE(outcome(withTimeout(failAfter(100ms), 20ms)), QString("timeout"));
        // This wait lets the abandoned failAfter(100ms) reach its throw during this test.
        QTest::qWait(150);
        // Already finished before the limit starts.
        QCOMPARE(outcome(withTimeout([]() -> QCoro::Task<int> { co_return 3; }(), 10ms)), QString("3"));
        QCOMPARE(outcome(withTimeout([]() -> QCoro::Task<> { co_await answerAfter(5ms, 0); }(), 1000ms)),
                 QString("done"));
    }

    void stillShownFollowsTheState()
    {
        auto *state = new QObject;
        StillShown shown(state);
        // StillShown converts to true while the object exists and to false after it is deleted.
        QVERIFY(bool(shown));
        delete state;
        QVERIFY(!shown);
    }

    void notifiersSignalEachChange()
    {
        Notifier counter;
        QSignalSpy counted(&counter, &Notifier::changed);
        counter.increment();
        counter.increment();
        QCOMPARE(counted.count(), 2);

        TextNotifier destination;
        QSignalSpy changed(&destination, &TextNotifier::changed);
        destination.set(QString("bible"));
        // Setting the same text twice, or clearing twice, emits only once, so two changes in all,
        // and value() is empty after clear.
        destination.set(QString("bible"));
        destination.clear();
        destination.clear();
        QCOMPARE(changed.count(), 2);
        QVERIFY(!destination.value());
    }
};

QTEST_GUILESS_MAIN(TimeTest)
#include "time_test.moc"
