/*
 * Backs the shell frame's QML with two objects. The layout stores width, height, forced-compact
 * mode and the selected tab; every setter raises one shared changed() signal, after which every
 * derived layout value is read again. The date holder keeps the header's shown day current in
 * three ways: a single-shot timer aimed at the next local midnight, the app's resume signal, and a
 * periodic wall-clock comparison. A clock adjustment only re-aims the timer at the same midnight
 * target and does not reschedule it.
 */
#include "shell/navigation_frame.h"

#include "core/clock.h"
#include "core/date_format.h"
#include "core/navigation/app_lifecycle.h"
#include "shell/app_shell.h"

namespace veloria {

NavigationFrameLayout::NavigationFrameLayout(QObject *parent) : QObject(parent) {}

bool NavigationFrameLayout::isDesktopPlatform()
{
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN) || defined(Q_OS_LINUX)
    return true;
#else
    return false;
#endif
}

void NavigationFrameLayout::setWidth(qreal value)
{
    // Returning on an equal value keeps the shared changed() signal from firing, and every derived
    // property from being re-read, when nothing changed.
    if (value == w)
        return;
    w = value;
    emit changed();
}

void NavigationFrameLayout::setHeight(qreal value)
{
    if (value == h)
        return;
    h = value;
    emit changed();
}

void NavigationFrameLayout::setCompact(bool value)
{
    if (value == forcedCompact)
        return;
    forcedCompact = value;
    emit changed();
}

void NavigationFrameLayout::setSelectedIndex(int value)
{
    if (value == selected)
        return;
    selected = value;
    emit changed();
}

QString NavigationFrameLayout::headerTitle() const
{
    // The tab's label is upper-cased after the fixed prefix; a tab labelled "Home" would give "MY
    // VELORIA / HOME".
    return QStringLiteral("MY VELORIA / ") + AppShell::tabLabel(selected).toUpper();
}

QStringList NavigationFrameLayout::labels() const
{
    QStringList result;
    for (int i = 0; i < AppShell::tabCount; ++i)
        result << AppShell::tabLabel(i);
    return result;
}

QStringList NavigationFrameLayout::icons() const
{
    // Kept in the same order as labels(), since the two lists are paired by position.
    return {QStringLiteral("home"),   QStringLiteral("stories"),    QStringLiteral("menu_book"),
            QStringLiteral("groups"), QStringLiteral("event_note"), QStringLiteral("person")};
}

CurrentDateState::CurrentDateState(QObject *parent) : QObject(parent), shown(Clock::now())
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &CurrentDateState::refresh);
    connect(AppLifecycle::instance(), &AppLifecycle::resumed, this, &CurrentDateState::refresh);
    // A test moving the clock moves "the time remaining until midnight" with it.
    connect(Clock::instance(), &Clock::adjusted, this, &CurrentDateState::reaim);
    // Only the date is compared, so the shown day is refreshed only once the wall clock has
    // reached another day.
    connect(&wallCheck, &QTimer::timeout, this, [this] {
        if (Clock::now().date() != shown.date())
            refresh();
    });
    wallCheck.start(wallCheckInterval);
    schedule();
}

QString CurrentDateState::text() const
{
    return formatDate(shown, QStringLiteral("EEEE, d MMMM"));
}

void CurrentDateState::refresh()
{
    shown = Clock::now();
    emit dateChanged();
    // Rescheduling from the new time aims the timer at the midnight after the day just shown.
    schedule();
}

void CurrentDateState::schedule()
{
    timer.stop();
    // The start of tomorrow in local time; at 22:15 the target is 00:00 the next day, 6,300,000 ms
    // away.
    target = QDateTime(Clock::now().date().addDays(1), QTime(0, 0));
    reaim();
}

void CurrentDateState::reaim()
{
    // Clamped at zero, so a clock already past the target fires at once, and refresh() then aims
    // at the following midnight.
    timer.start(std::max<qint64>(0, Clock::now().msecsTo(target)));
}

} // namespace veloria
