/*
 * Keeps the signed-in user's weekly reminders, a once-a-day mood follow-up and community alerts as
 * local notifications, through one lazily created scheduler shared by every static method.
 * Reminders are stored per user as one compact JSON text per entry, and loadStored reads them
 * back, adds missing defaults and sets aside entries it cannot read. restore, save and
 * discardUnreadable pass through one serial chain, so their reads, writes and re-schedules never
 * interleave. apply wipes and re-creates seven weekday slots per reminder id. The ready flag and
 * time zone are shared state: initialize and restoreNow set them, and setScheduler clears them.
 */
#include "services/reminder_service.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/store/preference_store.h"
#include "services/community_preferences.h"
#include "services/serial_chain.h"

#include <QDebug>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace veloria {

namespace {

constexpr int followUpId = 800;
constexpr int retiredId = 400;

const NotificationChannel remindersChannel{
    QStringLiteral("veloria_reminders"), QStringLiteral("Veloria reminders"),
    QStringLiteral("Bible, prayer, planner and encouragement reminders"), true};
const NotificationChannel followUpChannel{
    QStringLiteral("veloria_mood_follow_up"), QStringLiteral("Faith check-in follow-ups"),
    QStringLiteral("Optional encouragement after a faith check-in"), false};

// Swallows a failed cancel and only logs it, so a sign-out handler that does not await it never
// sees an exception.
QCoro::Task<void> cancelQuietly(NotificationScheduler &scheduler, int id)
{
    try {
        co_await scheduler.cancel(id);
    } catch (const std::exception &error) {
        qDebug().noquote() << "Reminder cancel pending: " + errorText(error);
    }
}

// Wraps a task that nobody awaits, so its exception ends up in the debug log instead of being
// lost.
QCoro::Task<void> logRestoreFailure(QCoro::Task<void> restore)
{
    try {
        co_await std::move(restore);
    } catch (const std::exception &error) {
        qDebug().noquote() << "Reminder restore pending: " + errorText(error);
    }
}

} // namespace

std::unique_ptr<NotificationScheduler> ReminderService::scheduler;
// Set only by initialize. While false, each initialize call asks the scheduler again.
bool ReminderService::ready = false;
// Guards the auth subscription so a repeated watchAccount does not connect the handler twice.
bool ReminderService::watching = false;
// The device zone from the last successful restore. It stays empty until then, and localNow falls
// back to the system zone.
std::optional<QTimeZone> ReminderService::zone;

NotificationScheduler &ReminderService::notifications()
{
    // The default scheduler is created on first use and wired to the handlers once. A null
    // scheduler from setScheduler is replaced here the same way.
    if (!scheduler) {
        scheduler = NotificationScheduler::createDefault();
        connectScheduler(*scheduler);
    }
    return *scheduler;
}

void ReminderService::connectScheduler(NotificationScheduler &target)
{
    // A click on a notification goes where a tap goes: through the shell's destination.
    target.setActivationHandler([](const QString &payload) { pendingDestination().set(payload); });
    // A zone change re-runs restore, so every weekly slot is re-computed for the new local time.
    target.setZoneChangeHandler([] { startRestore(); });
}

SerialChain &ReminderService::queue()
{
    // One chain for the whole service, shared by restore, save and discardUnreadable.
    static SerialChain chain;
    return chain;
}

template <typename Job> auto ReminderService::serial(Job job)
{
    return queue().run(std::move(job));
}

void ReminderService::setScheduler(std::unique_ptr<NotificationScheduler> replacement)
{
    scheduler = std::move(replacement);
    if (scheduler)
        connectScheduler(*scheduler);
    // The replacement has not been initialized, and the old zone came from the old scheduler, so
    // both are dropped.
    ready = false;
    zone.reset();
}

bool ReminderService::schedulerReady()
{
    return ready;
}

TextNotifier &ReminderService::pendingDestination()
{
    static TextNotifier destination;
    return destination;
}

QString ReminderService::userId()
{
    return BackendClient::instance().currentUserId();
}

QString ReminderService::storageKey(const QString &userId)
{
    return QStringLiteral("custom_reminders_") + userId;
}

QString ReminderService::moodFollowUpEnabledKey(const QString &userId)
{
    return QStringLiteral("mood_follow_up_enabled_") + userId;
}

QString ReminderService::moodFollowUpScheduledKey(const QString &userId)
{
    return QStringLiteral("mood_follow_up_scheduled_date_") + userId;
}

QString ReminderService::payloadFor(int reminderId)
{
    switch (reminderId) {
    case 300:
        return QStringLiteral("planner");
    case 500:
        return QStringLiteral("tomorrow");
    case 600:
        return QStringLiteral("word_focus");
    // Every other id gets the "bible" payload, including ids a user adds and the retired one.
    default:
        return QStringLiteral("bible");
    }
}

QStringList ReminderService::followUpMessages(const QString &mood)
{
    if (mood == QLatin1String("anxious"))
        return {QStringLiteral("How’s your heart feeling now? Take a moment with God."),
                QStringLiteral("You don’t have to carry it alone. Pause and pray for a moment.")};
    if (mood == QLatin1String("distracted"))
        return {QStringLiteral("Still finding it hard to focus? Take 5 minutes with God."),
                QStringLiteral("Pause the noise and bring your attention back to God.")};
    if (mood == QLatin1String("peaceful"))
        return {QStringLiteral("Still feeling at peace? Take a moment to thank God for it."),
                QStringLiteral("Hold on to this peaceful moment and share your thanks with God.")};
    if (mood == QLatin1String("grateful"))
        return {QStringLiteral("What are you grateful for right now? Tell God about it."),
                QStringLiteral("Pause and name one more thing you can thank God for today.")};
    // Any mood not matched above gets the tired messages.
    return {QStringLiteral("Still feeling tired? Have you checked in with God today?"),
            QStringLiteral("Need another moment of rest? Spend a little time with God.")};
}

QDateTime ReminderService::localNow()
{
    return Clock::now().toTimeZone(zone.value_or(QTimeZone::systemTimeZone()));
}

QCoro::Task<void> ReminderService::initialize()
{
    if (ready)
        co_return;
    // A false result is not cached, so a desktop that gains a notification service later is picked
    // up by the next call.
    ready = co_await notifications().initialize();
}

void ReminderService::watchAccount()
{
    BackendClient &backend = BackendClient::instance();
    // If the backend is not initialized yet, watching stays false so a later call can still
    // subscribe. A restore still starts below.
    if (!watching && backend.isInitialized()) {
        watching = true;
        AuthClient &auth = backend.auth();
        QObject::connect(&auth, &AuthClient::authStateChanged, &auth, [](AuthClient::Event event) {
            // On sign-out the pending destination and the follow-up belong to the old account, so
            // both are dropped before the restore.
            if (event == AuthClient::Event::SignedOut) {
                pendingDestination().clear();
                if (ready)
                    cancelQuietly(notifications(), followUpId);
            }
            // Every auth event, sign-in included, re-applies the reminders of whoever is now
            // signed in.
            startRestore();
        });
    }
    startRestore();
}

void ReminderService::startRestore()
{
    logRestoreFailure(restore());
}

QCoro::Task<void> ReminderService::restore()
{
    // Named, not a temporary: g++ 12 destroys temporaries handed to a coroutine twice.
    auto job = [] { return restoreNow(); };
    // The restore waits its turn behind any queued save, so it reads the store only after that
    // save has written it.
    co_await serial(std::move(job));
}

QCoro::Task<void> ReminderService::restoreNow()
{
    co_await initialize();
    if (!ready)
        co_return;
    // The zone is refreshed on every restore before any time is computed. An unknown name throws,
    // and startRestore only logs it, leaving the previous zone and schedule in place.
    const QString name = co_await notifications().localTimeZone();
    const QTimeZone deviceZone(name.toUtf8());
    if (!deviceZone.isValid())
        throw StateError(QStringLiteral("Unknown time zone: ") + name);
    zone = deviceZone;
    const QList<ReminderModel> list = co_await load();
    // With nobody signed in, the defaults are applied instead of any stored list.
    co_await apply(userId().isEmpty() ? ReminderModel::defaults() : list);
}

namespace {

// One stored entry, or none when it cannot be read (not a JSON object, or a time that does not exist).
std::optional<ReminderModel> readStored(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const ReminderModel reminder = ReminderModel::fromMap(document.object());
    // Rejects times QTime cannot represent, so a stored 24:00 or a minute of 60 goes to unreadable
    // instead of producing an invalid schedule.
    if (reminder.hour() < 0 || reminder.hour() > 23 || reminder.minute() < 0 || reminder.minute() > 59)
        return std::nullopt;
    return reminder;
}

} // namespace

StoredReminders ReminderService::loadStored()
{
    const QString user = userId();
    // Without a user or a stored list there is nothing to set aside, so the unreadable list is
    // empty.
    if (user.isEmpty())
        return {ReminderModel::defaults(), {}};
    const auto stored = PreferenceStore::instance().getStringList(storageKey(user));
    if (!stored)
        return {ReminderModel::defaults(), {}};

    StoredReminders result;
    QList<int> ids;
    // Stored order is kept. For example, with stored ids 300 and 900 and defaults of 300 and 500,
    // the list is 300, 900, 500.
    for (const QString &text : *stored) {
        const auto reminder = readStored(text);
        if (!reminder) {
            result.unreadable.append(text);
            continue;
        }
        result.list.append(*reminder);
        ids.append(reminder->id());
    }
    if (!result.unreadable.isEmpty())
        qDebug().noquote() << "Reminders partly unreadable: " + QString::number(result.unreadable.size()) +
                                  " stored entries left as they are";
    // Defaults are appended only for ids the user's stored entries lack, so an edited default is
    // not shown twice.
    for (const ReminderModel &reminder : ReminderModel::defaults())
        if (!ids.contains(reminder.id()))
            result.list.append(reminder);
    return result;
}

QCoro::Task<QList<ReminderModel>> ReminderService::load()
{
    co_return loadStored().list;
}

bool ReminderService::anythingEnabled()
{
    const QString user = userId();
    if (user.isEmpty())
        return false;
    // An enabled follow-up counts even when every reminder is off.
    if (PreferenceStore::instance().getBool(moodFollowUpEnabledKey(user)).value_or(false))
        return true;
    const QList<ReminderModel> list = loadStored().list;
    // The defaults filled in by loadStored count too, so an enabled default keeps this true for a
    // user who never saved.
    return std::any_of(list.cbegin(), list.cend(), [](const ReminderModel &r) { return r.enabled(); });
}

QCoro::Task<void> ReminderService::save(QList<ReminderModel> list)
{
    // The account is the one signed in at the call, not when the chain gets to it.
    auto job = [captured = userId(), list = std::move(list)] { return saveNow(captured, list); };
    co_await serial(std::move(job));
}

QCoro::Task<void> ReminderService::saveNow(QString capturedId, QList<ReminderModel> list)
{
    // The account may have changed while the job waited in the chain. Saving then would write one
    // user's list under another's key.
    if (capturedId.isEmpty() || capturedId != userId())
        throw StateError(QStringLiteral("Sign in again to save reminders."));
    // Checked before anything is written, so a rejected list leaves the store untouched.
    for (const ReminderModel &reminder : list)
        if (reminder.enabled() && reminder.weekdays().isEmpty())
            throw StateError(QStringLiteral("Choose at least one repeat day."));

    QStringList texts;
    for (const ReminderModel &reminder : list)
        texts.append(QString::fromUtf8(QJsonDocument(reminder.toMap()).toJson(QJsonDocument::Compact)));
    // What could not be read stays stored until the user chooses to drop it.
    texts.append(loadStored().unreadable);
    PreferenceStore::instance().setStringList(storageKey(capturedId), texts);

    co_await initialize();
    // The user is checked again after the await in initialize. The list stays stored even when
    // scheduling is skipped or unavailable.
    if (ready && capturedId == userId())
        co_await apply(list);
}

QCoro::Task<void> ReminderService::discardUnreadable()
{
    auto job = [captured = userId()]() -> QCoro::Task<void> {
        // Same account check as saveNow, made when the job runs, not when it was queued.
        if (captured.isEmpty() || captured != userId())
            throw StateError(QStringLiteral("Sign in again to save reminders."));
        const StoredReminders stored = loadStored();
        if (stored.unreadable.isEmpty())
            co_return;
        const auto texts = PreferenceStore::instance().getStringList(storageKey(captured));
        QStringList kept;
        // Entries are matched by exact text, so every copy of an unreadable text is dropped and
        // every readable one is kept in order.
        for (const QString &text : texts.value_or(QStringList()))
            if (!stored.unreadable.contains(text))
                kept.append(text);
        PreferenceStore::instance().setStringList(storageKey(captured), kept);
    };
    co_await serial(std::move(job));
}

QCoro::Task<AlertDelivery> ReminderService::delivery()
{
    co_await initialize();
    if (!ready)
        co_return AlertDelivery::noService;
    bool allowed = false;
    // A failing permission query is reported as notAllowed, not thrown.
    try {
        allowed = co_await notifications().permitted();
    } catch (const std::exception &) {
        allowed = false;
    }
    co_return allowed ? AlertDelivery::delivered : AlertDelivery::notAllowed;
}

QCoro::Task<bool> ReminderService::notificationsPermitted()
{
    co_await initialize();
    // Unlike delivery, a missing service is an error here, and permitted() may throw as well.
    if (!ready)
        throw StateError(QStringLiteral("No notification service on this desktop"));
    co_return co_await notifications().permitted();
}

QCoro::Task<bool> ReminderService::requestNotificationPermission()
{
    co_return co_await notifications().requestPermission();
}

QCoro::Task<void> ReminderService::apply(QList<ReminderModel> list)
{
    // Every known slot is wiped first, the retired reminder's included, so nothing stale survives.
    QList<int> ids;
    for (const ReminderModel &reminder : ReminderModel::defaults())
        ids.append(reminder.id());
    for (const ReminderModel &reminder : list)
        if (!ids.contains(reminder.id()))
            ids.append(reminder.id());
    if (!ids.contains(retiredId))
        ids.append(retiredId);

    for (int id : ids) {
        const auto found =
            std::find_if(list.cbegin(), list.cend(), [id](const auto &r) { return r.id() == id; });
        const ReminderModel reminder =
            found != list.cend() ? *found : ReminderModel(id, {}, {}, 0, 0, {}, false);
        for (int weekday = 1; weekday <= 7; ++weekday)
            co_await notifications().cancel(id + weekday);
        if (reminder.enabled())
            for (int weekday : reminder.weekdays())
                co_await scheduleWeekday(reminder, weekday);
    }
}

QCoro::Task<void> ReminderService::scheduleWeekday(ReminderModel reminder, int weekday)
{
    // The time is computed in localNow's zone, which restoreNow refreshed before apply ran.
    const QDateTime when = nextOccurrence(reminder, weekday, localNow());
    co_await notifications().schedule(reminder.id() + weekday, reminder.title(), reminder.body(), when,
                                      remindersChannel, payloadFor(reminder.id()), true);
}

QDateTime ReminderService::nextOccurrence(const ReminderModel &reminder, int weekday, const QDateTime &now)
{
    // Days until the wanted weekday, 0..6, with Qt numbering Monday 1 to Sunday 7. Example: now
    // Friday (5), wanted Monday (1): (1 - 5 + 7) % 7 = 3.
    const int daysAhead = (weekday - now.date().dayOfWeek() + 7) % 7;
    const QDate first(now.date().year(), now.date().month(), 1);
    const auto at = [&](int days) {
        // First of the month plus day - 1 plus days is now's date plus days, and addDays carries
        // over month ends. On the 30th of a 30-day month, three days ahead is the 3rd of the next
        // month.
        return QDateTime(first.addDays(now.date().day() - 1 + days),
                         QTime(reminder.hour(), reminder.minute()), now.timeZone());
    };
    const QDateTime candidate = at(daysAhead);
    // A same-weekday time that has passed, or equals now, moves a week ahead. On Friday at 10:00,
    // a Friday 09:00 reminder is set for next Friday.
    return candidate > now ? candidate : at(daysAhead + 7);
}

QCoro::Task<bool> ReminderService::moodFollowUpsEnabled()
{
    const QString user = userId();
    if (user.isEmpty())
        co_return false;
    // Off unless the user turned it on.
    co_return PreferenceStore::instance().getBool(moodFollowUpEnabledKey(user)).value_or(false);
}

QCoro::Task<void> ReminderService::setMoodFollowUpsEnabled(bool enabled)
{
    const QString user = userId();
    if (user.isEmpty())
        co_return;
    PreferenceStore::instance().setBool(moodFollowUpEnabledKey(user), enabled);
    // Turning it on only stores the choice. A follow-up is scheduled only by the next check-in.
    if (enabled)
        co_return;
    co_await initialize();
    if (ready)
        co_await notifications().cancel(followUpId);
    // Switching back on the same day allows one more follow-up.
    PreferenceStore::instance().remove(moodFollowUpScheduledKey(user));
}

QCoro::Task<void> ReminderService::scheduleMoodFollowUp(QString mood)
{
    const QString user = userId();
    // The guards run from cheapest to the ones that reach the scheduler. Any failing one returns
    // quietly.
    if (user.isEmpty() || !co_await moodFollowUpsEnabled())
        co_return;
    co_await initialize();
    if (!ready)
        co_return;
    const QDateTime now = localNow();
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    PreferenceStore &store = PreferenceStore::instance();
    // The date is in the device's local zone, so one follow-up per local calendar day.
    if (store.getString(moodFollowUpScheduledKey(user)) == today)
        co_return;
    // From 17:00 on none is sent, so none arrives after 21:00.
    if (now.time().hour() >= 17)
        co_return;
    bool permitted = false;
    try {
        // A permission query that throws counts as no permission. The follow-up is then skipped
        // without recording the day.
        permitted = co_await notifications().permitted();
    } catch (const std::exception &) {
        co_return;
    }
    if (!permitted)
        co_return;

    const QStringList messages = followUpMessages(mood);
    const QString messageKey = QStringLiteral("mood_follow_up_message_") + user + QLatin1Char('_') + mood;
    const auto lastUsed = store.getInt(messageKey);
    QList<int> candidates;
    // The index used last time for this mood is skipped. With two messages and 0 used last, only 1
    // is left, so messages alternate. An unknown or out-of-range stored index leaves both.
    for (int index = 0; index < messages.size(); ++index)
        if (!lastUsed || *lastUsed != index)
            candidates.append(index);
    const int chosen = candidates.at(int(QRandomGenerator::global()->bounded(int(candidates.size()))));

    // The follow-up always uses followUpId, so a new one replaces any pending one, and sign-out or
    // disabling can cancel it by that id.
    co_await notifications().schedule(followUpId, QStringLiteral("A gentle moment with God"),
                                      messages.at(chosen), now.addSecs(4 * 60 * 60), followUpChannel,
                                      QStringLiteral("faith_check_in"), false);
    // The day and message are recorded only after schedule returns. If it throws, a later check-in
    // the same day can try again.
    store.setString(moodFollowUpScheduledKey(user), today);
    store.setInt(messageKey, chosen);
}

QCoro::Task<void> ReminderService::showCommunityActivity(QString message, bool isNewPost)
{
    // New posts and replies each have their own community preference.
    if (!(isNewPost ? CommunityPreferences::posts() : CommunityPreferences::replies()))
        co_return;
    co_await initialize();
    if (!ready)
        co_return;
    // Ids fall in 100000..199999, above the weekly ranges. For example, a clock whose milliseconds
    // end in 12345 gives 112345.
    const int id = 100000 + int(Clock::now().toMSecsSinceEpoch() % 100000);
    co_await notifications().show(id, QStringLiteral("Veloria activity"), message,
                                  QStringLiteral("community"));
}

} // namespace veloria
