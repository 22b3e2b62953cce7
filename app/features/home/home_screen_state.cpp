/*
 * Loads and holds everything the Home tab shows: the display name, streak summary, today's
 * check-in, verse of the day, open task count and goal. load() fetches these one after another,
 * each in its own try block, so one failing source leaves the others intact. After every await, a
 * StillShown check ends the coroutine before any member is touched. load(), activityChanged() and
 * save() can run at the same time. Paired read/shown counters for the summary and the check-in
 * make sure only the most recently started read is applied. Static helpers build the texts and
 * journal editor arguments, and the invokable methods pass user actions to Navigator and AppShell.
 */
#include "home_screen_state.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "services/faith_activity_service.h"
#include "services/faith_check_in_service.h"
#include "services/profile_identity.h"
#include "services/profile_service.h"
#include "services/streak_service.h"
#include "services/verse_service.h"

#include <QDebug>

#include "shell/app_shell.h"

#include "features/onboarding/faith_preferences.h"
#include "services/planner_service.h"

namespace veloria {

HomeScreenState::HomeScreenState(QObject *parent) : QObject(parent)
{
    // An activity change refreshes only the streak and the task count, while a home refresh
    // request reruns the whole load.
    listeners.append(
        connect(&FaithActivityService::changes(), &Notifier::changed, this, [this] { activityChanged(); }));
    listeners.append(
        connect(&AppShell::homeRefreshRequested(), &Notifier::changed, this, [this] { loadUserData(); }));
    // Both coroutines start here without being awaited, so the goal is read only once, at
    // construction, and not by later reloads.
    loadUserData();
    loadGoal();
}

HomeScreenState::~HomeScreenState()
{
    // Drops each connection made in the constructor.
    for (const auto &listener : std::as_const(listeners))
        disconnect(listener);
}

Greeting HomeScreenState::greeting(const QDateTime &now)
{
    // Morning covers hours 5 to 11 and afternoon covers 12 to 16; every other hour, including 0 to
    // 4, is evening, so 04:59 gives "Good Evening".
    const int hour = now.time().hour();
    if (hour >= 5 && hour <= 11)
        return {QStringLiteral("Good Morning"), QStringLiteral("\u2600\uFE0F")};
    if (hour >= 12 && hour <= 16)
        return {QStringLiteral("Good Afternoon"), QStringLiteral("\U0001F33F")};
    return {QStringLiteral("Good Evening"), QStringLiteral("\u2728")};
}

QString HomeScreenState::headerLineFor(const QString &name, const QDateTime &now)
{
    const Greeting greet = greeting(now);
    // A blank or whitespace-only name becomes "Friend"; any other name is shown as given, without
    // trimming.
    const QString shown = name.trimmed().isEmpty() ? QStringLiteral("Friend") : name;
    return greet.text + QStringLiteral(", ") + shown + QLatin1Char(' ') + greet.emoji;
}

QString HomeScreenState::tasksTitleFor(int count)
{
    // There is no singular form, so a count of 1 gives "1 tasks planned for today".
    return QString::number(count) + QStringLiteral(" tasks planned for today");
}

bool HomeScreenState::wantsQuickActionsFirst(const std::optional<QString> &goal)
{
    // This is a case-sensitive substring test, and no goal gives false.
    return goal && goal->contains(QStringLiteral("Productivity"));
}

QVariantMap HomeScreenState::verseReflection(const QString &reference, const QString &text)
{
    // With no verse text the editor content is empty; otherwise it is the quoted verse, a blank
    // line, the question and a final blank line.
    const QString content = text.isEmpty() ? QString()
                                           : QStringLiteral("\u201C") + text +
                                                 QStringLiteral("\u201D\n\nWhat is God showing me "
                                                                "through this passage?\n\n");
    // An empty reference gives the title "Verse Reflection — Verse of the Day".
    return {
        {QStringLiteral("title"), QStringLiteral("Verse Reflection \u2014 ") +
                                      (reference.isEmpty() ? QStringLiteral("Verse of the Day") : reference)},
        {QStringLiteral("content"), content},
        {QStringLiteral("category"), QStringLiteral("Study")}};
}

QVariantMap HomeScreenState::checkInReflection(const FaithCheckInModel &checkIn)
{
    return {{QStringLiteral("title"), checkIn.label() + QStringLiteral(" \u2014 Daily Faith Check-in")},
            {QStringLiteral("content"),
             checkIn.verseReference() + QStringLiteral("\n\n") + checkIn.prompt() + QStringLiteral("\n\n")},
            {QStringLiteral("category"), QStringLiteral("Reflection")}};
}

QString HomeScreenState::headerLine() const
{
    // The greeting is computed from Clock::now() on each read, and QML re-reads it only when
    // changed is emitted.
    return headerLineFor(name, Clock::now());
}

QString HomeScreenState::verseQuote() const
{
    // This fallback quote is shown until a verse text has loaded.
    if (text.isEmpty())
        return QStringLiteral("\u201CWrite the vision and make it plain.\u201D");
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

QVariantMap HomeScreenState::checkInMap() const
{
    // With no check-in today, QML receives an empty map.
    if (!todayCheckIn)
        return {};
    return {{QStringLiteral("mood"), todayCheckIn->mood()},
            {QStringLiteral("label"), todayCheckIn->label()},
            {QStringLiteral("verseReference"), todayCheckIn->verseReference()},
            {QStringLiteral("verseText"), todayCheckIn->verseText()},
            {QStringLiteral("prayer"), todayCheckIn->prayer()},
            {QStringLiteral("prompt"), todayCheckIn->prompt()}};
}

QVariantList HomeScreenState::quickActions() const
{
    auto tile = [](const char *icon, const QString &title, const QString &subtitle) {
        return QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("subtitle"), subtitle}};
    };
    // runQuickAction selects by position in this list, so the order here must match its cases 0 to
    // 3.
    return {tile("book_open", QStringLiteral("Read today\u2019s verse"), QStringLiteral("Open Scripture")),
            tile("focus", QStringLiteral("Start Word Focus"), QStringLiteral("Study without distractions")),
            tile("edit_note", QStringLiteral("Write reflection"),
                 QStringLiteral("Respond to today\u2019s verse")),
            tile("calendar", QStringLiteral("Plan my day"), QStringLiteral("Set today\u2019s priorities"))};
}

void HomeScreenState::loadUserData()
{
    // The coroutine is started and not awaited.
    load();
}

QCoro::Task<void> HomeScreenState::load()
{
    StillShown shown(this);
    // The name falls back to "Friend" on every load, so a failed profile read resets it. The verse
    // starts from the current values, so a failed verse read keeps the last verse shown.
    QString nextName = QStringLiteral("Friend");
    QString nextReference = reference;
    QString nextText = text;

    try {
        const std::optional<QJsonObject> profile = co_await ProfileService::getProfile();
        const std::optional<User> user = BackendClient::instance().auth().currentUser();
        // The email and metadata are passed only when a user is signed in; otherwise both are
        // nullopt.
        nextName =
            ProfileIdentity::displayName(user ? std::optional(user->email) : std::nullopt,
                                         user ? std::optional(user->userMetadata) : std::nullopt, profile);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("HOME NAME LOAD ERROR: ") + errorText(error);
    }
    if (!shown)
        co_return;
    // The ticket is taken before the await, and showSummary ignores it if a read that started
    // later has already been shown.
    const quint64 summaryRead = ++summaryReads;
    try {
        const StreakSummary nextSummary = co_await StreakService::getSummary();
        if (!shown)
            co_return;
        showSummary(summaryRead, nextSummary);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("HOME STREAK LOAD ERROR: ") + errorText(error);
    }
    if (!shown)
        co_return;
    const quint64 checkInRead = ++checkInReads;
    try {
        const std::optional<FaithCheckInModel> nextCheckIn = co_await FaithCheckInService::loadToday();
        if (!shown)
            co_return;
        // A save bumps checkInReads and raises checkInShown to its own ticket. For example, if a
        // load takes ticket 3, a save takes 4 and stores the result, then the load returns with 3,
        // which is not above 4, so it is dropped. The isSaving test also keeps a load from showing
        // while a save is still running.
        if (checkInRead > checkInShown && !isSaving) {
            checkInShown = checkInRead;
            todayCheckIn = nextCheckIn;
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("HOME CHECK-IN LOAD ERROR: ") + errorText(error);
    }
    if (!shown)
        co_return;
    try {
        const DailyVerse verse = co_await VerseService::getVerseOfDay();
        nextReference = verse.reference;
        nextText = verse.text;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("HOME VERSE LOAD ERROR: ") + errorText(error);
    }
    if (!shown)
        co_return;
    // countOpenTasks never throws; nullopt means the count could not be read, and the old count
    // stays.
    const std::optional<int> tasks = co_await countOpenTasks();
    if (!shown)
        co_return;
    if (tasks)
        openTasks = *tasks;
    // The name, verse and loading flag are applied together under one changed signal, while the
    // streak and check-in were applied earlier as they arrived.
    name = nextName;
    reference = nextReference;
    text = nextText;
    isLoading = false;
    emit changed();
}

void HomeScreenState::showSummary(quint64 read, const StreakSummary &next)
{
    // Results from a read older than the one already shown are dropped.
    if (read <= summaryShown)
        return;
    summaryShown = read;
    summary = next;
    emit changed();
}

QCoro::Task<std::optional<int>> HomeScreenState::countOpenTasks()
{
    try {
        const auto tasks = co_await PlannerService::getTasks(Clock::now());
        // Counts today's tasks whose isDone() is false.
        co_return int(
            std::count_if(tasks.begin(), tasks.end(), [](const auto &task) { return !task.isDone(); }));
    } catch (...) {
        // The count keeps its last value.
    }
    co_return std::nullopt;
}

QCoro::Task<void> HomeScreenState::loadGoal()
{
    StillShown shown(this);
    // On failure the goal keeps its earlier value and changed is not emitted.
    std::optional<QString> loaded;
    try {
        loaded = co_await FaithPreferences::loadGoal();
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("HOME GOAL LOAD ERROR: ") + errorText(error);
        co_return;
    }
    if (!shown)
        co_return;
    goal = loaded;
    emit changed();
}

QCoro::Task<void> HomeScreenState::activityChanged()
{
    StillShown shown(this);
    // This shares the summary ticket counter with load, so whichever of the two started last wins.
    const quint64 read = ++summaryReads;
    try {
        const StreakSummary next = co_await StreakService::getSummary();
        if (!shown)
            co_return;
        showSummary(read, next);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("HOME STREAK LOAD ERROR: ") + errorText(error);
    }
    if (!shown)
        co_return;
    const std::optional<int> tasks = co_await countOpenTasks();
    // If the task count cannot be read, nothing more is emitted here; the summary already emitted
    // through showSummary.
    if (!shown || !tasks)
        co_return;
    openTasks = *tasks;
    emit changed();
}

void HomeScreenState::saveCheckIn(const QString &mood)
{
    if (isSaving)
        return; // one check-in at a time; a second press while it runs does nothing
    save(mood);
}

QCoro::Task<void> HomeScreenState::save(QString mood)
{
    if (isSaving)
        co_return; // one check-in at a time, whether chosen by click or key
    StillShown shown(this);
    isSaving = true;
    // savingMood exposes this right away, so the card shows the chosen mood before the server
    // answers.
    moodBeingSaved = mood;
    // Whatever a load read before this save must not replace what the save gives.
    const quint64 read = ++checkInReads;
    emit changed();
    try {
        const FaithCheckInModel saved = co_await FaithCheckInService::save(mood);
        if (!shown)
            co_return;
        // The max keeps checkInShown from ever going down, so any load holding an earlier ticket
        // is rejected.
        checkInShown = std::max(checkInShown, read);
        todayCheckIn = saved;
    } catch (const std::exception &error) {
        if (!shown)
            co_return;
        // On failure the previous check-in stays, and the error shows for four seconds; the saving
        // flag is cleared below in both cases.
        emit message(errorText(error), 4000);
    }
    isSaving = false;
    moodBeingSaved.clear();
    emit changed();
}

void HomeScreenState::reflectOnCheckIn()
{
    // Does nothing when there is no check-in today.
    if (todayCheckIn)
        Navigator::instance()->open(QStringLiteral("JournalEditor"), checkInReflection(*todayCheckIn));
}

void HomeScreenState::reflectOnVerse()
{
    Navigator::instance()->open(QStringLiteral("JournalEditor"), verseReflection(reference, text));
}

void HomeScreenState::shareVerse()
{
    // Without verse text no share is requested, which matches canShareVerse.
    if (text.isEmpty())
        return;
    emit shareRequested(reference, text);
}

void HomeScreenState::openWordFocus()
{
    runWordFocus();
}

QCoro::Task<void> HomeScreenState::runWordFocus()
{
    StillShown shown(this);
    // The Word Focus page closes with true after a completion is stored, and only then does the
    // whole tab reload, which also picks up the new streak.
    const QVariant completed = co_await Navigator::instance()->push(QStringLiteral("WordFocusScreen"));
    if (shown && completed == QVariant(true))
        co_await load();
}

void HomeScreenState::selectTab(int index)
{
    AppShell::selectTab(this, index);
}

void HomeScreenState::runQuickAction(int index)
{
    // The indexes follow quickActions: 0 opens tab 2, 1 opens Word Focus, 2 opens a verse
    // reflection, 3 opens tab 4, and any other index is ignored.
    switch (index) {
    case 0:
        selectTab(2);
        break;
    case 1:
        openWordFocus();
        break;
    case 2:
        reflectOnVerse();
        break;
    case 3:
        selectTab(4);
        break;
    default:
        break;
    }
}

} // namespace veloria
