/*
 * Reads and stores the first-run journey's faith goals and drives its page. loadGoals prefers the
 * account metadata, then the per-user device list, then an older single value. Constructing
 * FaithPreferencesState starts restore, which merges the loaded goals and copies the Word Focus
 * reminder's time, then clears loading. advance moves through steps 0 to 2 and then calls save.
 * save writes the reminders, the account metadata and the device list in that order, then pops the
 * page with the joined goals. After each await, the code touches members only while shown still
 * holds.
 */
#include "features/onboarding/faith_preferences.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/date_format.h"
#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "core/store/preference_store.h"
#include "services/reminder_service.h"

#include <QDebug>
#include <QJsonArray>

namespace veloria {

namespace {

// Used both by loadGoal and as the result save pops the page with, so both produce the same
// string.
const QString goalSeparator = QStringLiteral(" · ");
// The id that restore and save look for among the loaded reminders.
constexpr int wordFocusReminder = 600;

QString goalsKey(const QString &userId)
{
    return QStringLiteral("faith_goals_") + userId;
}

} // namespace

const QStringList &FaithPreferences::allGoals()
{
    static const QStringList goals{QStringLiteral("Bible consistency"), QStringLiteral("Prayer"),
                                   QStringLiteral("Productivity"), QStringLiteral("Journaling")};
    return goals;
}

// With no signed-in user the result is empty. A metadata array wins even when it is empty, and
// non-string items in it are dropped.
QCoro::Task<QStringList> FaithPreferences::loadGoals()
{
    BackendClient &backend = BackendClient::instance();
    const QString user = backend.currentUserId();
    if (user.isEmpty())
        co_return {};
    const auto account = backend.auth().currentUser();
    const QJsonValue stored =
        account ? account->userMetadata.value(QLatin1String("veloria_goals")) : QJsonValue();
    if (stored.isArray()) {
        QStringList goals;
        for (const QJsonValue &goal : stored.toArray())
            if (goal.isString())
                goals.append(goal.toString());
        co_return goals;
    }
    PreferenceStore &store = PreferenceStore::instance();
    if (const auto local = store.getStringList(goalsKey(user)))
        co_return *local;
    const auto older = store.getString(QStringLiteral("faith_goal_") + user);
    if (!older)
        co_return {};
    // The older value "Everything" expands to all four goals in canonical order; any other value
    // becomes a one-goal list.
    if (*older == QLatin1String("Everything"))
        co_return allGoals();
    co_return QStringList{*older};
}

QCoro::Task<std::optional<QString>> FaithPreferences::loadGoal()
{
    const QStringList goals = co_await loadGoals();
    if (goals.isEmpty())
        co_return std::nullopt;
    co_return goals.join(goalSeparator);
}

FaithPreferencesState::FaithPreferencesState(QObject *parent) : QObject(parent)
{
    // The task is not awaited; loading_ stays true, and canContinue stays false, until it
    // finishes.
    restore();
}

QVariantList FaithPreferencesState::companions()
{
    const auto entry = [](const char *icon, const char *title, const char *description) {
        return QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("title"), QString::fromUtf8(title)},
                           {QStringLiteral("description"), QString::fromUtf8(description)}};
    };
    // Rebuilt on every call; setCompanion calls it only to check the index against its six
    // entries.
    return {entry("home", "A calmer start", "Home brings your daily verse, check-in and plans together."),
            entry("menu_book", "Make room for the Word",
                  "Read Scripture, collect verses and keep your Bible notes close."),
            entry("stories", "A place for your thoughts",
                  "Keep reflections, prayers and gratitude in your own notebooks."),
            entry("event_note", "Plan with purpose",
                  "Give today and tomorrow a little direction with tasks and priorities."),
            entry("groups", "Grow together", "Share encouragement and pray alongside the Veloria community."),
            entry("hourglass", "Time set apart",
                  "Word Focus helps you pause, study and remember what you learned.")};
}

void FaithPreferencesState::setCompanion(int index)
{
    // Out-of-range indexes and the current index are ignored, so changed fires only on a real
    // change.
    if (index < 0 || index >= companions().size() || index == companion_)
        return;
    companion_ = index;
    emit changed();
}

QString FaithPreferencesState::timeLabel() const
{
    return formatDate(QDateTime(QDate(2000, 1, 1), QTime(hour_, minute_)), QStringLiteral("jm"));
}

QString FaithPreferencesState::focusLine() const
{
    return QStringLiteral("Your focus: ") + goals_.join(QStringLiteral(", "));
}

QString FaithPreferencesState::mainLabel() const
{
    if (saving_)
        return QStringLiteral("Saving…");
    return step_ == 2 ? QStringLiteral("Make Veloria mine") : QStringLiteral("Continue");
}

bool FaithPreferencesState::canContinue() const
{
    // Step 0 needs no goal; later steps need at least one. Nothing continues while restore or save
    // is running.
    return !loading_ && !saving_ && (step_ == 0 || !goals_.isEmpty());
}

void FaithPreferencesState::setGoal(const QString &goal, bool chosen)
{
    // Names outside allGoals are ignored. goals_ keeps the order in which goals were checked.
    if (saving_ || !FaithPreferences::allGoals().contains(goal))
        return;
    if (chosen && !goals_.contains(goal))
        goals_.append(goal);
    else if (!chosen)
        goals_.removeAll(goal);
    emit changed();
}

void FaithPreferencesState::chooseAll()
{
    if (saving_)
        return;
    // Replaces the selection outright, so the order becomes canonical.
    goals_ = FaithPreferences::allGoals();
    emit changed();
}

void FaithPreferencesState::setTime(int hour, int minute)
{
    if (saving_ || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return;
    hour_ = hour;
    minute_ = minute;
    emit changed();
}

void FaithPreferencesState::advance()
{
    if (!canContinue())
        return;
    // Steps 0 and 1 move forward. On step 2 the save task is started without being awaited.
    if (step_ < 2) {
        ++step_;
        emit changed();
        emit scrollToTop();
        return;
    }
    save();
}

void FaithPreferencesState::back()
{
    if (saving_ || step_ == 0)
        return;
    --step_;
    emit changed();
    emit scrollToTop();
}

QCoro::Task<void> FaithPreferencesState::restore()
{
    StillShown shown(this);
    QStringList goals;
    std::optional<ReminderModel> wordFocus;
    // Goals read before a failing reminder load are kept. Whatever fails, loading is still cleared
    // below.
    try {
        goals = co_await FaithPreferences::loadGoals();
        // Only the first reminder with that id is used.
        for (const ReminderModel &reminder : co_await ReminderService::load())
            if (reminder.id() == wordFocusReminder && !wordFocus)
                wordFocus = reminder;
    } catch (const std::exception &error) {
        qDebug().noquote() << "FAITH PREFERENCES LOAD ERROR: " + errorText(error);
    }
    if (!shown)
        co_return;
    // Merges rather than replaces: goals checked while loading keep their order, and loaded ones
    // not yet present are appended.
    for (const QString &goal : goals)
        if (!goals_.contains(goal))
            goals_.append(goal);
    if (wordFocus) {
        hour_ = wordFocus->hour();
        minute_ = wordFocus->minute();
    }
    loading_ = false;
    emit changed();
}

QCoro::Task<void> FaithPreferencesState::save()
{
    // Without goals, or while a save is already running, nothing happens.
    if (goals_.isEmpty() || saving_)
        co_return;
    StillShown shown(this);
    saving_ = true;
    emit changed();
    // Local copies are used after the awaits, including for the pop result, instead of reading
    // members again.
    const QStringList goals = goals_;
    const int hour = hour_, minute = minute_;
    try {
        BackendClient &backend = BackendClient::instance();
        const QString user = backend.currentUserId();
        if (user.isEmpty())
            throw StateError(QStringLiteral("Sign in first"));
        // The list is read fresh; only the matching reminder gets the new time, and the others are
        // stored as read.
        QList<ReminderModel> reminders = co_await ReminderService::load();
        for (ReminderModel &reminder : reminders)
            if (reminder.id() == wordFocusReminder)
                reminder = reminder.copyWith(hour, minute);
        // A throw at any step skips the later writes, while the earlier ones stay stored.
        co_await ReminderService::save(reminders);
        QJsonObject metadata;
        metadata.insert(QStringLiteral("veloria_goals"), QJsonArray::fromStringList(goals));
        metadata.insert(QStringLiteral("journey_completed"), true);
        metadata.insert(QStringLiteral("journey_pending"), false);
        co_await backend.auth().updateUser(metadata);
        // Written last; this per-user list is what loadGoals falls back to when the metadata holds
        // no array.
        PreferenceStore::instance().setStringList(goalsKey(user), goals);
    } catch (const std::exception &error) {
        qDebug().noquote() << "FAITH PREFERENCES SAVE ERROR: " + errorText(error);
        // Clearing saving_ re-enables the controls so the user can try again.
        if (shown) {
            saving_ = false;
            emit changed();
            emit message(QStringLiteral("Could not save your journey. Please try again."), 4000);
        }
        co_return;
    }
    // On success, saving_ stays true and the page closes with the joined goals.
    if (shown)
        Navigator::instance()->pop(goals.join(goalSeparator));
}

} // namespace veloria
