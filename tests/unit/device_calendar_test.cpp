// The desktop's calendar reader on fixture files, in Berlin time (summer time starts on 31 March 2024).

#include "core/platform/device_calendar.h"
#include "task_wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>
#include <time.h>

using namespace veloria;

namespace {

// Builds a wall-clock time in the process's zone, which main sets to Europe/Berlin, so every
// expected time here is a Berlin time.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

DeviceCalendar::Source fixture(const QString &name)
{
    // Joins the fixture folder given at build time with the file name; the second member of Source
    // stays default-constructed.
    return {QStringLiteral(VELORIA_CALENDAR_FIXTURES "/") + name, {}};
}

// "title category start→end allDay" per event, times local.
QStringList describe(const QVariantList &events)
{
    QStringList out;
    for (const QVariant &item : events) {
        const QVariantMap e = item.toMap();
        // Events carry start and end as epoch milliseconds in a double; converting back gives the
        // local Berlin wall clock.
        const auto at = [](const QVariant &value) {
            return QDateTime::fromMSecsSinceEpoch(qint64(value.toDouble())).toString("yyyy-MM-dd HH:mm");
        };
        // Each event becomes one line, so a whole reading compares as one string list in the order
        // readEvents returns.
        out.append(QStringLiteral("%1 | %2 | %3 → %4%5")
                       .arg(e.value("title").toString(), e.value("category").toString(), at(e.value("start")),
                            at(e.value("end")), e.value("allDay").toBool() ? " | all day" : ""));
    }
    return out;
}

} // namespace

class DeviceCalendarTest : public QObject
{
    Q_OBJECT

private slots:
    void allDayAndOvernightEvents()
    {
        const auto events =
            DeviceCalendar::readEvents({fixture("family.ics")}, local(2024, 3, 4), local(2024, 3, 11)).events;
        QCOMPARE(describe(events),
                 QStringList({
                     "Grandma's birthday | Family | 2024-03-05 00:00 → 2024-03-06 00:00 | all day",
                     "Night prayer vigil | Family | 2024-03-05 23:00 → 2024-03-06 01:00",
                 })); // the cancelled event is left out
        // A range that only touches the vigil's second hour still lists it.
        QCOMPARE(DeviceCalendar::readEvents({fixture("family.ics")}, local(2024, 3, 6), local(2024, 3, 7))
                     .events.size(),
                 1);
    }

    void weeklyRecurrenceWithinTheRange()
    {
        // March 2024: Mondays 4, 11 (removed), 18 (moved to Tuesday 19), 25; summer time from the 31st keeps
        // the Berlin wall-clock time.
        const auto events =
            DeviceCalendar::readEvents({fixture("church.ics")}, local(2024, 3, 1), local(2024, 4, 2)).events;
        // The series' occurrences come first and the moved instance after them; because describe
        // keeps readEvents' order, this comparison checks that order too.
        QCOMPARE(describe(events), QStringList({
                                       "Bible study | church | 2024-03-04 19:30 → 2024-03-04 21:00",
                                       "Bible study | church | 2024-03-25 19:30 → 2024-03-25 21:00",
                                       "Bible study | church | 2024-04-01 19:30 → 2024-04-01 21:00",
                                       "Bible study (moved) | church | 2024-03-19 18:00 → 2024-03-19 19:30",
                                   }));
        // A range in 2023 lies outside the series and yields no events.
        QVERIFY(DeviceCalendar::readEvents({fixture("church.ics")}, local(2023, 1, 1), local(2023, 12, 31))
                    .events.isEmpty());
    }

    void unreadableCalendarIsSkippedAndNamed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("event without a start") << "broken.ics";
        QTest::newRow("not iCalendar at all") << "not-a-calendar.ics";
        QTest::newRow("missing file") << "gone.ics";
    }

    void unreadableCalendarIsSkippedAndNamed()
    {
        QFETCH(QString, file);
        // Beside a good calendar: its events show, the bad file is named with what to do.
        const auto reading = DeviceCalendar::readEvents({fixture("family.ics"), fixture(file)},
                                                        local(2024, 3, 1), local(2024, 4, 1));
        // The two family events of March still come back beside the bad file.
        QCOMPARE(reading.events.size(), 2);
        QVERIFY2(reading.skippedMessage.contains(file) &&
                     reading.skippedMessage.contains("Export the calendar again") &&
                     reading.skippedMessage.contains("Your other calendars are shown."),
                 qPrintable(reading.skippedMessage));
        // Only the failing file is named, never the good one.
        QVERIFY(!reading.skippedMessage.contains("family.ics"));

        // Alone, there is nothing to show: the reading fails with the same advice.
        try {
            // With no readable source at all, readEvents throws PlatformError rather than
            // returning an empty reading.
            DeviceCalendar::readEvents({fixture(file)}, local(2024, 3, 1), local(2024, 4, 1));
            QFAIL("no error");
        } catch (const PlatformError &error) {
            QCOMPARE(error.code, QString("unreadable_calendar"));
            // userMessage is dereferenced, so this error must carry a message.
            QVERIFY2(error.userMessage->contains(file) &&
                         error.userMessage->contains("Export the calendar again"),
                     qPrintable(*error.userMessage));
        }
    }

    void foundCalendarsAndTheChannel()
    {
        // No calendar yet: the channel answers with advice on where to put one.
        QDir(DeviceCalendar::calendarFolder()).removeRecursively();
        QVERIFY(DeviceCalendar::sources().isEmpty());
        // The channel takes its range as a map of epoch milliseconds in doubles, the same form the
        // events use.
        const QVariantMap range{{"start", double(local(2024, 3, 4).toMSecsSinceEpoch())},
                                {"end", double(local(2024, 3, 11).toMSecsSinceEpoch())}};
        try {
            veloria::test::await(
                DeviceCalendarChannel::invokeMethod(DeviceCalendarChannel::retrieveEventsMethod, range));
            QFAIL("no error");
        } catch (const PlatformError &error) {
            QCOMPARE(error.code, QString("no_calendars"));
            QVERIFY(error.userMessage->contains(DeviceCalendar::calendarFolder()));
        }

        QVERIFY(QDir().mkpath(DeviceCalendar::calendarFolder()));
        // Copying one fixture in makes it the only source found.
        QVERIFY(QFile::copy(fixture("family.ics").path, DeviceCalendar::calendarFolder() + "/home.ics"));
        QCOMPARE(DeviceCalendar::sources().size(), 1);
        const QVariant reply = veloria::test::await(
            DeviceCalendarChannel::invokeMethod(DeviceCalendarChannel::retrieveEventsMethod, range));
        // When every file reads, the reply is the event list itself; with a skipped file, as
        // below, it becomes a map holding "events" and "message".
        QCOMPARE(reply.toList().size(), 2);
        QCOMPARE(reply.toList().first().toMap().value("category").toString(), QString("Family"));

        // A damaged file beside it: the reply carries the good calendar's events and says which file was
        // skipped.
        QVERIFY(QFile::copy(fixture("broken.ics").path, DeviceCalendar::calendarFolder() + "/old.ics"));
        const QVariantMap partial =
            veloria::test::await(
                DeviceCalendarChannel::invokeMethod(DeviceCalendarChannel::retrieveEventsMethod, range))
                .toMap();
        QCOMPARE(partial.value("events").toList().size(), 2);
        QVERIFY(partial.value("message").toString().contains("old.ics"));
        // Deletes the folder again so later runs start with no calendars.
        QDir(DeviceCalendar::calendarFolder()).removeRecursively();
    }
};

int main(int argc, char *argv[])
{
    // TZ is set and tzset called before QCoreApplication and before any test, so local times and
    // the summer-time switch on 31 March follow Berlin.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QCoreApplication app(argc, argv);
    DeviceCalendarTest test;
    // A hand-written main replaces QTEST_MAIN so that the zone is in place before qExec runs the
    // first test.
    return QTest::qExec(&test, argc, argv);
}

#include "device_calendar_test.moc"
