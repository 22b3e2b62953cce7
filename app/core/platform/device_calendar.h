#pragma once
// The "veloria/calendar" platform channel: the app asks for the device's calendar events of a time range,
// the native side answers with a list of event maps ({"title", "category", "start", "end", "allDay"}; start
// and end in milliseconds since the epoch) or fails with a PlatformError.
//
// When some calendars could be read and others not, the reply is a map instead: {"events": the list,
// "message": which calendars were skipped and what to do}.
//
// On the desktop the native side reads iCalendar files: every .ics file in $XDG_DATA_HOME/veloria/calendars/
// and the local calendars of the desktop's calendar applications that exist. The category of an event is
// the name of the calendar holding it.

#include "core/errors.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

// A failure on the native side of a platform channel: a code and, optionally, a message for the user.
class PlatformError : public VeloriaError
{
public:
    PlatformError(QString code, std::optional<QString> message = std::nullopt)
        : VeloriaError(message.value_or(code)), code(std::move(code)), userMessage(std::move(message))
    {
    }
    QString code;
    std::optional<QString> userMessage;
};

class DeviceCalendarChannel
{
public:
    static constexpr const char *name = "veloria/calendar";
    static constexpr const char *retrieveEventsMethod = "retrieveEvents";

    // One method call. The reply is a list of event maps, or null for none.
    static QCoro::Task<QVariant> invokeMethod(QString method, QVariantMap arguments);

    using Handler = std::function<QCoro::Task<QVariant>(QString method, QVariantMap arguments)>;
    // Replaces the native side (tests that need replies in an order of their choosing); empty restores it.
    static void setHandler(Handler handler);
};

// The desktop's native side: reads calendars from iCalendar files.
class DeviceCalendar
{
public:
    struct Source
    {
        QString path;
        // The calendar's name when known from outside the file; else the file's own name or its base name.
        QString name;
    };

    // The calendars found on this desktop.
    static QList<Source> sources();
    struct Reading
    {
        QVariantList events;
        // The calendars that could not be read, and what to do about them; empty when all were read.
        QString skippedMessage;
    };
    // Events overlapping [start, end) of the given calendars, recurring ones expanded within the range. A
    // calendar that cannot be read is skipped and named in the message; throws PlatformError when there is
    // no calendar or none can be read.
    static Reading readEvents(const QList<Source> &sources, const QDateTime &start, const QDateTime &end);
    // The calendar folder of Veloria itself.
    static QString calendarFolder();
};

} // namespace veloria
