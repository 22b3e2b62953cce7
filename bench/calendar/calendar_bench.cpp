// Prints how long the desktop calendar reader takes for a month and a week of a busy calendar (recurring
// events expanded), and how long a month's day cards take to build from the events and tasks.

#include "core/platform/device_calendar.h"
#include "features/planner/veloria_calendar_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

using namespace veloria;

namespace {

// 100 weekly events running since 2020, 50 daily ones since 2023 (one every other weekday removed), 400
// single events spread over 2025, in Berlin time.
QByteArray busyCalendar()
{
    // The calendar header; the events are appended after it and END:VCALENDAR is appended last.
    QByteArray text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Veloria bench//EN\r\nX-WR-CALNAME:Busy\r\n";
    // Appends one VEVENT. The extra text goes before SUMMARY and must end in CRLF; an empty value
    // adds nothing.
    const auto event = [&](const QString &uid, const QString &start, const QString &end,
                           const QString &extra) {
        text += QStringLiteral(
                    "BEGIN:VEVENT\r\nUID:%1\r\nDTSTAMP:20250101T000000Z\r\nDTSTART;TZID=Europe/Berlin:%2\r\n"
                    "DTEND;TZID=Europe/Berlin:%3\r\n%4SUMMARY:Event %1\r\nEND:VEVENT\r\n")
                    .arg(uid, start, end, extra)
                    .toUtf8();
    };
    // Start day is 1 + i % 7 in January 2020 and start hour is 08 + i % 10, padded to six digits,
    // with each event lasting one hour. For example, i = 13 gives 20200107T110000 to
    // 20200107T120000.
    for (int i = 0; i < 100; ++i)
        event(QStringLiteral("w%1").arg(i),
              QStringLiteral("2020010%1T%2").arg(1 + i % 7).arg(80000 + (i % 10) * 10000, 6, 10, QChar('0')),
              QStringLiteral("2020010%1T%2").arg(1 + i % 7).arg(90000 + (i % 10) * 10000, 6, 10, QChar('0')),
              QStringLiteral("RRULE:FREQ=WEEKLY\r\n"));
    // All 50 daily events are identical: 07:00 to 07:30 from 2 January 2023. Each excludes the
    // single occurrence on 5 March 2025, which falls inside the measured month and week.
    for (int i = 0; i < 50; ++i)
        event(QStringLiteral("d%1").arg(i), QStringLiteral("20230102T070000"),
              QStringLiteral("20230102T073000"),
              QStringLiteral("RRULE:FREQ=DAILY\r\nEXDATE;TZID=Europe/Berlin:20250305T070000\r\n"));
    for (int i = 0; i < 400; ++i) {
        // i % 365 wraps, so the first 35 days of 2025 each get two single events.
        const QDate day = QDate(2025, 1, 1).addDays(i % 365);
        event(QStringLiteral("s%1").arg(i), day.toString("yyyyMMdd") + "T120000",
              day.toString("yyyyMMdd") + "T130000", {});
    }
    return text + "END:VCALENDAR\r\n";
}

// Returns the mean time per run in milliseconds; the loop's own overhead is included.
template <typename F> double millisPerRun(int runs, F &&run)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        run();
    return double(timer.nsecsElapsed()) / 1e6 / runs;
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before the application starts, so local time matches the Europe/Berlin TZID used in the
    // file.
    qputenv("TZ", "Europe/Berlin");
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QFile file(dir.filePath("busy.ics"));
    if (!file.open(QIODevice::WriteOnly) || file.write(busyCalendar()) < 0)
        return 1;
    file.close();
    const QList<DeviceCalendar::Source> sources{{file.fileName(), {}}};

    // Both ranges are derived from the same noon on 15 March 2025.
    const auto month = VeloriaCalendarState::rangeFor(QDateTime(QDate(2025, 3, 15), QTime(12, 0)), "Month");
    const auto week = VeloriaCalendarState::rangeFor(QDateTime(QDate(2025, 3, 15), QTime(12, 0)), "Week");
    QVariantList events;
    // Twenty runs. events keeps the last run's result so the number of occurrences can be printed.
    const double monthMs = millisPerRun(
        20, [&] { events = DeviceCalendar::readEvents(sources, month.start, month.end).events; });
    const qsizetype monthEvents = events.size();
    const double weekMs =
        millisPerRun(20, [&] { events = DeviceCalendar::readEvents(sources, week.start, week.end).events; });
    std::printf("iCalendar file: 550 events (150 recurring since 2020/2023), %lld bytes\n",
                qlonglong(file.size()));
    std::printf("read a month (March 2025): %.2f ms, %lld occurrences\n", monthMs, qlonglong(monthEvents));
    // events now holds the week's result, not the month's.
    std::printf("read a week: %.2f ms, %lld occurrences\n", weekMs, qlonglong(events.size()));

    // The month's cards from every occurrence, as the page builds them after a load.
    events = DeviceCalendar::readEvents(sources, month.start, month.end).events;
    // Replaces the channel's handler so that the state receives the month's occurrences whatever
    // arguments it passes.
    DeviceCalendarChannel::setHandler(
        [&events](QString, QVariantMap) -> QCoro::Task<QVariant> { co_return events; });
    VeloriaCalendarState state;
    state.setFocusDate(QDateTime(QDate(2025, 3, 15), QTime(12, 0)));
    state.connectCalendars();
    // connectCalendars loads asynchronously, so the event loop is spun until loading ends;
    // dayCards is timed only after that.
    while (state.loading())
        QCoreApplication::processEvents();
    QVariantList cards;
    const double cardsMs = millisPerRun(50, [&] { cards = state.dayCards(); });
    std::printf("month day cards from %lld occurrences: %.2f ms for %lld cards\n",
                qlonglong(state.events().size()), cardsMs, qlonglong(cards.size()));
    return 0;
}
