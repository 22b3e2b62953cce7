/*
 * Reads the desktop's iCalendar files into event maps for the calendar channel. invokeMethod
 * either forwards to an installed handler or, for the retrieve method, turns the millisecond range
 * into QDateTimes and calls readEvents over sources(). readEvents reads each source with
 * readSource. readSource parses the file with libical, drops cancelled events and collects, per
 * UID, the instants that RECURRENCE-ID components replace. It then appends those replacing
 * components directly and expands every other event through expand. A file that fails anywhere
 * throws Unreadable and loses all its events, and the whole call fails only when every file does.
 */
#include "core/platform/device_calendar.h"

#include "core/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTimeZone>
#include <libical/ical.h>
#include <memory>

namespace veloria {

namespace {

// A function-local static, so the handler exists on first use whatever the static initialisation
// order; it stays empty until setHandler stores one.
DeviceCalendarChannel::Handler &handlerSlot()
{
    static DeviceCalendarChannel::Handler handler;
    return handler;
}

// Endless rules stop here; far more than a month of daily events needs.
constexpr int maxOccurrences = 100000;

// Lets unique_ptr free a parsed libical tree with icalcomponent_free, so the root is released on
// every exit from readSource, throws included.
struct ComponentDeleter
{
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

// Gives an empty string when the property is null or has no TZID parameter, which toDateTime
// treats as no named zone.
QString tzidOf(icalproperty *property)
{
    if (!property)
        return {};
    icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return parameter ? QString::fromUtf8(icalparameter_get_tzid(parameter)) : QString();
}

// Dates are local midnights; UTC times are UTC; a known TZID is that zone; anything else floats in local
// time.
QDateTime toDateTime(const icaltimetype &time, const QString &tzid)
{
    const QDate date(time.year, time.month, time.day);
    // A DATE value has no clock part and becomes local midnight, so an all-day event keeps its
    // calendar day.
    if (time.is_date)
        return QDateTime(date, QTime(0, 0));
    const QTime clock(time.hour, time.minute, time.second);
    if (icaltime_is_utc(time))
        return QDateTime(date, clock, QTimeZone::utc());
    if (!tzid.isEmpty()) {
        // Building a zone reads the system's zone file: once per name is enough.
        static QHash<QString, QTimeZone> zones;
        // Names the system cannot build are cached too, as invalid zones, so each name is looked
        // up once and the isValid check below then falls through.
        auto found = zones.find(tzid);
        if (found == zones.end())
            found = zones.insert(tzid, QTimeZone(tzid.toUtf8()));
        const QTimeZone &zone = *found;
        if (zone.isValid())
            return QDateTime(date, clock, zone);
    }
    if (time.zone) {
        // A zone the file defines itself (VTIMEZONE) under a name the system does not know.
        const icaltimetype utc = icaltime_convert_to_zone(time, icaltimezone_get_utc_timezone());
        // The converted fields are rebuilt as a UTC QDateTime: the instant is right even though
        // the zone's name is lost.
        return QDateTime(QDate(utc.year, utc.month, utc.day), QTime(utc.hour, utc.minute, utc.second),
                         QTimeZone::utc());
    }
    // No zone at all: a floating time, read in the system's local time.
    return QDateTime(date, clock);
}

// One occurrence; a span whose start equals its end is an instant.
struct Span
{
    QDateTime start, end;
    bool allDay = false;
};

// The first occurrence's span; all-day events without an end last one day, timed ones an instant.
std::optional<Span> firstSpan(icalcomponent *event)
{
    icalproperty *startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    // Without DTSTART the event cannot be placed, and readSource counts that as a damaged file.
    if (!startProperty)
        return std::nullopt;
    const icaltimetype start = icalcomponent_get_dtstart(event);
    if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start))
        return std::nullopt;
    Span span;
    span.allDay = start.is_date;
    span.start = toDateTime(start, tzidOf(startProperty));
    if (!span.start.isValid())
        return std::nullopt;

    icalproperty *endProperty = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY);
    const icaltimetype end = icalcomponent_get_dtend(event);
    // When there is no DTEND property, the end value libical returns is read in the start's TZID.
    if (!icaltime_is_null_time(end) && icaltime_is_valid_time(end))
        span.end = toDateTime(end, tzidOf(endProperty ? endProperty : startProperty));
    // Example: an all-day event on 3 March with no end lasts until midnight of 4 March, and a
    // timed event whose end precedes its start becomes an instant at its start.
    if (!span.end.isValid() || span.end < span.start)
        span.end = span.allDay ? span.start.addDays(1) : span.start;
    return span;
}

// Half-open test against [rangeStart, rangeEnd): an instant counts when it lies inside, and a span
// counts when any part of it does. Example: for a range of 10:00–11:00, an event from 09:00 to
// 10:00 is out and one from 09:00 to 10:01 is in.
bool overlaps(const Span &span, const QDateTime &rangeStart, const QDateTime &rangeEnd)
{
    if (span.start == span.end)
        return span.start >= rangeStart && span.start < rangeEnd;
    return span.start < rangeEnd && span.end > rangeStart;
}

// Start and end go out as doubles of milliseconds since the epoch; a missing SUMMARY gives an
// empty title.
QVariantMap eventMap(icalcomponent *event, const QString &category, const Span &span)
{
    const char *summary = icalcomponent_get_summary(event);
    return {
        {QStringLiteral("title"), summary ? QString::fromUtf8(summary) : QString()},
        {QStringLiteral("category"), category},
        {QStringLiteral("start"), double(span.start.toMSecsSinceEpoch())},
        {QStringLiteral("end"), double(span.end.toMSecsSinceEpoch())},
        {QStringLiteral("allDay"), span.allDay},
    };
}

QString uidOf(icalcomponent *event)
{
    const char *uid = icalcomponent_get_uid(event);
    // Empty when the event has no UID, so all such events share one entry in the overridden table.
    return uid ? QString::fromUtf8(uid) : QString();
}

// Instants of the occurrences that EXDATE removes or a RECURRENCE-ID component replaces.
QSet<qint64> exceptions(icalcomponent *event, const QHash<QString, QSet<qint64>> &overridden)
{
    // Starts from the RECURRENCE-ID instants gathered for this UID and adds each EXDATE, all as
    // epoch milliseconds, to match against occurrence starts.
    QSet<qint64> out = overridden.value(uidOf(event));
    for (icalproperty *exdate = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); exdate;
         exdate = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY))
        out.insert(toDateTime(icalproperty_get_exdate(exdate), tzidOf(exdate)).toMSecsSinceEpoch());
    return out;
}

// Appends each occurrence of the event that overlaps the range. An event without RRULE is just its
// first span. For each rule a libical iterator walks the occurrence starts, each occurrence keeps
// the first span's length, and starts found in the exception set are left out.
void expand(icalcomponent *event, const QString &category, const QDateTime &rangeStart,
            const QDateTime &rangeEnd, const QHash<QString, QSet<qint64>> &overridden, QVariantList &out)
{
    const auto first = firstSpan(event);
    if (!first)
        return;
    // Collected first: reading any other property moves the component's one property cursor.
    QList<icalrecurrencetype> rules;
    for (icalproperty *rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); rule;
         rule = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY))
        rules.append(icalproperty_get_rrule(rule));
    if (rules.isEmpty()) {
        if (overlaps(*first, rangeStart, rangeEnd))
            out.append(eventMap(event, category, *first));
        return;
    }

    const QSet<qint64> skipped = exceptions(event, overridden);
    // The iterator's starts carry DTSTART's fields, so they are read in DTSTART's TZID.
    const QString tzid = tzidOf(icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY));
    // Whole days for all-day events, so a daylight-saving change never shifts them off midnight.
    const qint64 days = first->start.date().daysTo(first->end.date());
    const qint64 seconds = first->start.secsTo(first->end);
    const icaltimetype dtstart = icalcomponent_get_dtstart(event);
    // Occurrences whose calendar date is days away from the range need no zone conversion: a zone moves a
    // time by less than a day.
    const QDate firstUseful = rangeStart.date().addDays(-std::max(days, seconds / 86400) - 2);
    // Example: for a range from 1 May to 31 May and a three-day event, firstUseful is 26 April (3
    // days back for the length, 2 for zones) and lastUseful is 2 June.
    const QDate lastUseful = rangeEnd.date().addDays(2);
    for (const icalrecurrencetype &rule : rules) {
        // A rule libical cannot iterate is skipped; the event's other rules still run.
        icalrecur_iterator *iterator = icalrecur_iterator_new(rule, dtstart);
        if (!iterator)
            continue;
        // Each step of the iterator is costly: jump close to the range, which a rule with a count cannot.
        if (rule.count == 0 && QDate(dtstart.year, dtstart.month, dtstart.day) < firstUseful) {
            // An UNTIL before firstUseful leaves no occurrence that could reach the range, so the
            // rule is dropped without iterating.
            if (!icaltime_is_null_time(rule.until) &&
                QDate(rule.until.year, rule.until.month, rule.until.day) < firstUseful) {
                icalrecur_iterator_free(iterator);
                continue;
            }
            // The restart point keeps dtstart's other fields, such as its zone and DATE flag; only
            // the date and clock move, to midnight of firstUseful.
            icaltimetype from = dtstart;
            from.year = firstUseful.year();
            from.month = firstUseful.month();
            from.day = firstUseful.day();
            from.hour = from.minute = from.second = 0;
            icalrecur_iterator_set_start(iterator, from);
        }
        // maxOccurrences caps each rule's loop, even for a rule with neither COUNT nor UNTIL.
        for (int i = 0; i < maxOccurrences; ++i) {
            const icaltimetype next = icalrecur_iterator_next(iterator);
            if (icaltime_is_null_time(next))
                break;
            const QDate date(next.year, next.month, next.day);
            // Past lastUseful no occurrence can overlap the range, so this rule stops.
            if (date > lastUseful)
                break;
            // These dates cannot reach the range even with the event's length and a zone's shift,
            // so they are passed over without converting.
            if (date < firstUseful)
                continue;
            Span span;
            span.allDay = first->allDay;
            span.start = toDateTime(next, tzid);
            if (!span.start.isValid())
                continue;
            // A start at or past rangeEnd cannot overlap, which ends this rule.
            if (span.start >= rangeEnd)
                break;
            // All-day ends come from the date plus the whole-day count, and timed ends add the
            // first span's seconds. Example: a 90-minute meeting at 09:00 gives 09:00–10:30 on
            // each date.
            span.end = span.allDay ? QDateTime(span.start.date().addDays(days), QTime(0, 0))
                                   : span.start.addSecs(seconds);
            // The exception check needs an exact match: an EXDATE or RECURRENCE-ID removes an
            // occurrence only when it equals its start to the millisecond.
            if (!skipped.contains(span.start.toMSecsSinceEpoch()) && overlaps(span, rangeStart, rangeEnd))
                out.append(eventMap(event, category, span));
        }
        icalrecur_iterator_free(iterator);
    }
}

// An outside name wins, then the first non-blank X-WR-CALNAME, then the file name without its last
// extension ("work.backup.ics" gives "work.backup").
QString calendarName(icalcomponent *calendar, const DeviceCalendar::Source &source)
{
    if (!source.name.isEmpty())
        return source.name;
    for (icalproperty *property = icalcomponent_get_first_property(calendar, ICAL_X_PROPERTY); property;
         property = icalcomponent_get_next_property(calendar, ICAL_X_PROPERTY)) {
        if (qstrcmp(icalproperty_get_x_name(property), "X-WR-CALNAME") == 0) {
            const QString name = QString::fromUtf8(icalproperty_get_x(property)).trimmed();
            if (!name.isEmpty())
                return name;
        }
    }
    return QFileInfo(source.path).completeBaseName();
}

// Thrown by readSource for a calendar file that cannot be read.
struct Unreadable
{
};

// Quotes each path with native separators and picks singular or plural wording by the number of
// paths.
QString unreadableMessage(const QStringList &paths)
{
    QStringList quoted;
    for (const QString &path : paths)
        quoted.append(QStringLiteral("“%1”").arg(QDir::toNativeSeparators(path)));
    const QString advice =
        paths.size() == 1
            ? QStringLiteral("Export the calendar again as an iCalendar (.ics) file and replace "
                             "it, or remove it.")
            : QStringLiteral("Export these calendars again as iCalendar (.ics) files and replace "
                             "them, or remove them.");
    return (paths.size() == 1 ? QStringLiteral("Could not read the calendar file %1. ")
                              : QStringLiteral("Could not read the calendar files %1. "))
               .arg(quoted.join(QStringLiteral(", "))) +
           advice;
}

void readSource(const DeviceCalendar::Source &source, const QDateTime &rangeStart, const QDateTime &rangeEnd,
                QVariantList &out)
{
    QFile file(source.path);
    if (!file.open(QIODevice::ReadOnly))
        throw Unreadable{};
    const QByteArray text = file.readAll();
    // Leading whitespace is ignored, but the text must then begin with BEGIN:VCALENDAR, so an
    // empty file or another format never reaches the parser.
    if (!text.trimmed().startsWith("BEGIN:VCALENDAR"))
        throw Unreadable{};
    // The event pointers below point into this tree and are used only while root owns it.
    ComponentPtr root(icalparser_parse_string(text.constData()));
    if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT)
        throw Unreadable{};

    // Collected first: time zone look-ups move the calendar's one component cursor.
    QList<icalcomponent *> all;
    for (icalcomponent *event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT))
        all.append(event);
    QList<icalcomponent *> events;
    for (icalcomponent *event : all) {
        // An event without a usable start is a damaged file, not an empty calendar.
        if (!firstSpan(event))
            throw Unreadable{};
        // Cancelled events are left out of both the output and the overrides they would add.
        if (icalcomponent_get_status(event) != ICAL_STATUS_CANCELLED)
            events.append(event);
    }

    // For each UID, the instants its replacing components take over, so expand leaves those
    // occurrences to them.
    QHash<QString, QSet<qint64>> overridden;
    for (icalcomponent *event : events) {
        icalproperty *recurrenceId = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
        if (recurrenceId)
            overridden[uidOf(event)].insert(
                toDateTime(icalproperty_get_recurrenceid(recurrenceId), tzidOf(recurrenceId))
                    .toMSecsSinceEpoch());
    }

    const QString category = calendarName(root.get(), source);
    for (icalcomponent *event : events) {
        if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
            // A moved or changed occurrence stands alone.
            if (const auto span = firstSpan(event); span && overlaps(*span, rangeStart, rangeEnd))
                out.append(eventMap(event, category, *span));
            continue;
        }
        expand(event, category, rangeStart, rangeEnd, overridden, out);
    }
}

QString xdgDataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString xdgConfigHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace

// When a handler is set it answers every method; otherwise only retrieveEvents is known. The reply
// is the bare event list when all calendars were read, or a map of events and message when some
// were skipped. A PlatformError from readEvents reaches the caller.
QCoro::Task<QVariant> DeviceCalendarChannel::invokeMethod(QString method, QVariantMap arguments)
{
    if (const Handler &handler = handlerSlot())
        co_return co_await handler(std::move(method), std::move(arguments));
    if (method != QLatin1String(retrieveEventsMethod))
        throw PlatformError(QStringLiteral("unimplemented"));
    const auto start =
        QDateTime::fromMSecsSinceEpoch(qint64(arguments.value(QStringLiteral("start")).toDouble()));
    const auto end =
        QDateTime::fromMSecsSinceEpoch(qint64(arguments.value(QStringLiteral("end")).toDouble()));
    DeviceCalendar::Reading reading = DeviceCalendar::readEvents(DeviceCalendar::sources(), start, end);
    if (reading.skippedMessage.isEmpty())
        co_return QVariant(reading.events);
    co_return QVariant(QVariantMap{{QStringLiteral("events"), reading.events},
                                   {QStringLiteral("message"), reading.skippedMessage}});
}

void DeviceCalendarChannel::setHandler(Handler handler)
{
    handlerSlot() = std::move(handler);
}

QString DeviceCalendar::calendarFolder()
{
    return xdgDataHome() + QStringLiteral("/veloria/calendars");
}

// Veloria's own folder comes first, then the desktop applications' local calendars, each group in
// name order; only the own folder also lists hidden files.
QList<DeviceCalendar::Source> DeviceCalendar::sources()
{
    QList<Source> found;
    const QDir own(calendarFolder());
    for (const QFileInfo &file : own.entryInfoList({QStringLiteral("*.ics")},
                                                   QDir::Files | QDir::Readable | QDir::Hidden, QDir::Name))
        found.append({file.absoluteFilePath(), {}});

    // GNOME's calendar keeps each local calendar as <uid>/calendar.ics; its name is in the source file.
    const QDir evolution(xdgDataHome() + QStringLiteral("/evolution/calendar"));
    for (const QFileInfo &folder : evolution.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString file = folder.absoluteFilePath() + QStringLiteral("/calendar.ics");
        if (!QFileInfo::exists(file))
            continue;
        // The display name comes from a matching .source file read as INI under the config home; a
        // missing file gives an empty name.
        QSettings description(xdgConfigHome() + QStringLiteral("/evolution/sources/") + folder.fileName() +
                                  QStringLiteral(".source"),
                              QSettings::IniFormat);
        QString name = description.value(QStringLiteral("Data Source/DisplayName")).toString();
        // Fallback: a folder named system is called Personal, and any other folder keeps its own
        // name.
        if (name.isEmpty())
            name =
                folder.fileName() == QLatin1String("system") ? QStringLiteral("Personal") : folder.fileName();
        found.append({file, name});
    }

    // KDE's calendar keeps its standard local calendar as a plain file.
    const QDir korganizer(xdgDataHome() + QStringLiteral("/korganizer"));
    for (const QFileInfo &file : korganizer.entryInfoList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name))
        found.append({file.absoluteFilePath(), {}});
    return found;
}

DeviceCalendar::Reading DeviceCalendar::readEvents(const QList<Source> &sources, const QDateTime &start,
                                                   const QDateTime &end)
{
    if (sources.isEmpty())
        throw PlatformError(
            QStringLiteral("no_calendars"),
            QStringLiteral("No calendars found. Save your calendars as .ics files in %1, or create "
                           "a local calendar in your desktop’s calendar application.")
                .arg(QDir::toNativeSeparators(calendarFolder())));
    Reading reading;
    QStringList skipped;
    for (const Source &source : sources) {
        // One damaged file must not hide the other calendars: its events are dropped whole.
        QVariantList events;
        try {
            // Each source fills its own list, which is appended only after the whole file
            // succeeds, so a failure midway adds none of its events.
            readSource(source, start, end, events);
        } catch (const Unreadable &) {
            skipped.append(source.path);
            continue;
        }
        reading.events.append(events);
    }
    if (!skipped.isEmpty()) {
        // Example: with two sources, both unreadable throws; one unreadable returns the other's
        // events and the message.
        if (skipped.size() == sources.size())
            throw PlatformError(QStringLiteral("unreadable_calendar"), unreadableMessage(skipped));
        reading.skippedMessage =
            unreadableMessage(skipped) + QStringLiteral(" Your other calendars are shown.");
    }
    return reading;
}

} // namespace veloria
