// Reminders, Word Focus, community preferences and the journey against the fixture stack. The scheduling
// paths run on a recording scheduler; the desktop's own scheduler is checked to schedule nothing.

#include "activity_test_support.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/store/preference_store.h"
#include "features/onboarding/faith_preferences.h"
#include "features/reminders/reminders_screen_state.h"
#include "recording_scheduler.h"
#include "services/community_preferences.h"
#include "services/faith_activity_service.h"
#include "services/reminder_service.h"
#include "services/word_focus_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace veloria;
using namespace veloria::test;

namespace {

// The shared client; cleanup signs out through it after every test.
BackendClient &backend()
{
    return BackendClient::instance();
}

// The process-wide store where reminders, goals and focus sessions are kept under keys ending in
// the user's id.
PreferenceStore &store()
{
    return PreferenceStore::instance();
}

// Keeps list order, so comparing id lists checks the merge order too.
QList<int> ids(const QList<ReminderModel> &list)
{
    QList<int> out;
    for (const ReminderModel &reminder : list)
        out.append(reminder.id());
    return out;
}

// The text of the error the task ends with ("" when it succeeds). Errors are caught inside a coroutine:
// waiting on a task that throws would not return.
template <typename Error, typename T> QCoro::Task<QString> failureOf(QCoro::Task<T> task)
{
    // Success falls through to an empty string. An exception of another std::exception type
    // becomes "unexpected: …", so a wrong type fails the text comparison instead of escaping the
    // test.
    try {
        co_await std::move(task);
    } catch (const Error &error) {
        co_return error.text();
    } catch (const std::exception &error) {
        co_return QStringLiteral("unexpected: ") + QString::fromUtf8(error.what());
    }
    co_return QString();
}

// Takes the task as an rvalue, so callers pass a call result directly or std::move a stored task.
template <typename Error, typename T> QString failure(QCoro::Task<T> &&task)
{
    return await(failureOf<Error>(std::move(task)));
}

RecordingScheduler *installRecorder()
{
    auto recorder = std::make_unique<RecordingScheduler>();
    RecordingScheduler *raw = recorder.get();
    // The service takes ownership; the raw pointer stays valid only until the next setScheduler,
    // which cleanup() makes, so a test may use it only within itself.
    ReminderService::setScheduler(std::move(recorder));
    return raw;
}

// The fixed clock time that the scheduling expectations treat as a Monday at 09:00.
const QDateTime monday0900(QDate(2025, 3, 3), QTime(9, 0));

} // namespace

class RhythmTest : public QObject
{
    Q_OBJECT

private slots:
    // Sets up the shared client once for the whole run.
    void initTestCase() { initClient(); }

    void cleanup()
    {
        // Real time, the platform scheduler and no session again, so no test inherits another's
        // clock, recorder or account.
        Clock::reset();
        ReminderService::setScheduler(NotificationScheduler::createDefault());
        await(backend().auth().signOut());
    }

    void loadMergesDefaultsAfterTheStoredList()
    {
        // Signed out, load returns the defaults in their own order: 600, 500, 100, 200, 300, 700.
        QCOMPARE(ids(await(ReminderService::load())), (QList<int>{600, 500, 100, 200, 300, 700}));
        const QString user = signUpFresh();
        const QList<ReminderModel> fresh = await(ReminderService::load());
        QCOMPARE(fresh, ReminderModel::defaults());
        // Every default starts switched off.
        QVERIFY(std::none_of(fresh.begin(), fresh.end(), [](const auto &r) { return r.enabled(); }));

        // Entries are stored as JSON text; hour "7" is read as the number 7.
        store().setStringList("custom_reminders_" + user,
                              {R"({"id":100,"title":"Mine","hour":"7","weekdays":[3],"enabled":true})"});
        const QList<ReminderModel> merged = await(ReminderService::load());
        // A stored entry replaces the default with the same id and comes first; the remaining
        // defaults follow in their default order.
        QCOMPARE(ids(merged), (QList<int>{100, 600, 500, 200, 300, 700}));
        QCOMPARE(merged.first().title(), "Mine");
        QCOMPARE(merged.first().hour(), 7);

        // A damaged entry hides only itself, and a save keeps it as it was.
        store().setStringList("custom_reminders_" + user, {"not json", R"({"id":100,"hour":"7"})"});
        const StoredReminders stored = ReminderService::loadStored();
        QCOMPARE(ids(stored.list), (QList<int>{100, 600, 500, 200, 300, 700}));
        // The unreadable text is kept exactly as stored.
        QCOMPARE(stored.unreadable, QStringList{"not json"});
        await(ReminderService::save(stored.list));
        // A save writes the readable list and appends the unreadable raw entries after it, so the
        // damaged text survives.
        QCOMPARE(store().getStringList("custom_reminders_" + user)->last(), "not json");
        await(ReminderService::discardUnreadable());
        // Six entries remain, the merged readable list, once the unreadable one is discarded.
        QCOMPARE(store().getStringList("custom_reminders_" + user)->size(), 6);
        QVERIFY(ReminderService::loadStored().unreadable.isEmpty());
    }

    void saveValidatesAndStoresWithoutSchedulingOnTheDesktop()
    {
        const QString user = signUpFresh();
        QList<ReminderModel> list = ReminderModel::defaults();
        // The explicit QList<int>{} sets no days on an enabled reminder, which is refused; a bare
        // {} elsewhere leaves the field as it was.
        list[1] = list[1].copyWith({}, {}, QList<int>{}, true);
        QCOMPARE(failure<StateError>(ReminderService::save(list)),
                 "Bad state: Choose at least one repeat day.");
        // The refusal comes before any write, so the user's key does not exist yet.
        QVERIFY(!store().contains("custom_reminders_" + user));

        // Disabled with no days is accepted, as the successful save below shows.
        list[1] = list[1].copyWith({}, {}, {}, false);
        list[2] = list[2].copyWith(6, 30, {}, true);
        await(ReminderService::save(list));
        QCOMPARE(await(ReminderService::load()), list);
        // The platform scheduler on this desktop reports not ready, so the save stores but
        // schedules nothing.
        QVERIFY(!ReminderService::schedulerReady());

        await(backend().auth().signOut());
        QCOMPARE(failure<StateError>(ReminderService::save(list)),
                 "Bad state: Sign in again to save reminders.");
    }

    void applyWipesEverySlotThenSchedulesWhatIsOn()
    {
        RecordingScheduler *recorder = installRecorder();
        signUpFresh();
        Clock::set(monday0900);
        QList<ReminderModel> list = await(ReminderService::load());
        // A disabled extra reminder at the front moves the defaults one place down, so index 3 is
        // now id 100.
        list.prepend(ReminderModel(900, "Extra", "Body", 21, 0, {2}, false));
        list[3] = list[3].copyWith(8, 0, QList<int>{1, 3, 5}, true); // 100, Time in the Word
        await(ReminderService::save(list));

        QStringList expected;
        // Each id owns slots id+1 to id+7, one per weekday. The defaults come first in their
        // order, then 900, then 400, which no reminder in this list uses. An enabled reminder's
        // schedules follow straight after its cancels.
        for (int id : {600, 500, 100, 200, 300, 700, 900, 400}) {
            for (int day = 1; day <= 7; ++day)
                expected << QStringLiteral("cancel %1").arg(id + day);
            if (id == 100)
                expected << "schedule 101"
                         << "schedule 103"
                         << "schedule 105";
        }
        QCOMPARE(recorder->calls, expected);
        const auto &first = recorder->scheduled.at(0);
        // Weekday 1 is Monday. At the Monday 09:00 clock, that day's 08:00 has passed, so slot 101
        // first fires a week later at 08:00.
        QCOMPARE(first.when, QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
        // Slot 103, Wednesday, first fires two days after the fixed Monday at 08:00.
        QCOMPARE(recorder->scheduled.at(1).when, QDateTime(QDate(2025, 3, 5), QTime(8, 0)));
        QCOMPARE(first.title, "Time in the Word");
        QCOMPARE(first.channel, "veloria_reminders");
        QCOMPARE(first.payload, "bible");
        // Reminder notifications repeat weekly on the reminders channel, with the payload "bible"
        // for this reminder.
        QVERIFY(first.weekly);

        // Turning it off only cancels.
        recorder->clear();
        list[3] = list[3].copyWith({}, {}, {}, false);
        await(ReminderService::save(list));
        // Switching off still sends all seven cancels, for example cancel 107, the Sunday slot,
        // and no schedule.
        QVERIFY(recorder->calls.filter("schedule").isEmpty());
        QVERIFY(recorder->calls.contains("cancel 107"));
    }

    void aSaveQueuedBeforeAnAccountSwitchFails()
    {
        RecordingScheduler *recorder = installRecorder();
        QString firstEmail;
        const QString first = signUpFresh(&firstEmail);
        // While held, scheduler calls wait, so the restore started next blocks the service's
        // chain.
        recorder->hold();
        auto restoring = ReminderService::restore(); // holds the chain
        // Queued behind the restore while the first account is signed in.
        auto saving = ReminderService::save(ReminderModel::defaults());
        const QString second = signUpFresh();
        recorder->release();
        await(std::move(restoring));
        // The queued save runs only after the switch to the second account and is refused, so
        // neither account's key is written.
        QCOMPARE(failure<StateError>(std::move(saving)), "Bad state: Sign in again to save reminders.");
        QVERIFY(!store().contains("custom_reminders_" + first));
        QVERIFY(!store().contains("custom_reminders_" + second));
        // The chain goes on after the failure.
        await(ReminderService::save(ReminderModel::defaults()));
        QVERIFY(store().contains("custom_reminders_" + second));
    }

    void signingOutCancelsTheFollowUpAndTheDestination()
    {
        RecordingScheduler *recorder = installRecorder();
        signUpFresh();
        // Subscribes the service to auth changes, so signing out triggers the cleanup checked
        // below.
        ReminderService::watchAccount();
        await(ReminderService::initialize());
        ReminderService::pendingDestination().set(QString("planner"));
        recorder->clear();
        await(backend().auth().signOut());
        // The pending destination is cleared by the time signOut returns, so it is checked
        // directly; the cancels come later, hence QTRY.
        QVERIFY(!ReminderService::pendingDestination().value());
        QTRY_VERIFY(recorder->calls.contains("cancel 800"));
        // The restore that follows wipes every reminder slot.
        QTRY_VERIFY(recorder->calls.contains("cancel 407"));
        QVERIFY(recorder->calls.filter("schedule").isEmpty());
    }

    void followUpConditions()
    {
        RecordingScheduler *recorder = installRecorder();
        const QString user = signUpFresh();
        const QDate day(2025, 3, 3);
        // Sets the clock, asks for a follow-up and returns only what this call scheduled, since
        // the recorder is cleared first.
        const auto checkIn = [&](QDate date, QTime time, const QString &mood = "anxious") {
            recorder->clear();
            Clock::set(QDateTime(date, time));
            await(ReminderService::scheduleMoodFollowUp(mood));
            return recorder->scheduled;
        };

        QVERIFY(checkIn(day, QTime(10, 0)).isEmpty()); // switched off
        await(ReminderService::setMoodFollowUpsEnabled(true));
        QVERIFY(await(ReminderService::moodFollowUpsEnabled()));

        const auto first = checkIn(day, QTime(16, 59));
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].id, 800);
        // The follow-up is set four hours after the check-in: 16:59 gives 20:59.
        QCOMPARE(first[0].when, QDateTime(day, QTime(20, 59)));
        QCOMPARE(first[0].title, "A gentle moment with God");
        QCOMPARE(first[0].channel, "veloria_mood_follow_up");
        QCOMPARE(first[0].payload, "faith_check_in");
        QVERIFY(!first[0].weekly);
        QVERIFY(ReminderService::followUpMessages("anxious").contains(first[0].body));
        // A second check-in the same day schedules nothing.
        QVERIFY(checkIn(day, QTime(16, 59, 30)).isEmpty()); // once a day

        // 17:00 is already too late while 16:59 is accepted, so the cutoff sits between them.
        QVERIFY(checkIn(day.addDays(1), QTime(17, 0)).isEmpty()); // too late in the day
        const auto second = checkIn(day.addDays(1), QTime(9, 0));
        QCOMPARE(second.size(), 1);
        QVERIFY(second[0].body != first[0].body); // alternating
        const auto third = checkIn(day.addDays(2), QTime(9, 0));
        // The bodies alternate between two messages: the third day's equals the first's.
        QCOMPARE(third[0].body, first[0].body);

        // Off and on again the same day allows one more.
        recorder->clear();
        await(ReminderService::setMoodFollowUpsEnabled(false));
        // Switching off sends only the follow-up cancel, 800.
        QCOMPARE(recorder->calls, QStringList{"cancel 800"});
        await(ReminderService::setMoodFollowUpsEnabled(true));
        // The re-enabled switch allows one more follow-up on a day that already had one.
        QCOMPARE(checkIn(day.addDays(2), QTime(10, 0)).size(), 1);

        // No permission, or no way to ask: nothing, silently.
        recorder->permission = false;
        QVERIFY(checkIn(day.addDays(3), QTime(9, 0)).isEmpty());
        recorder->permission = true;
        recorder->permissionThrows = true;
        QVERIFY(checkIn(day.addDays(3), QTime(9, 0)).isEmpty());
        // A refused permission records nothing: the stored date is missing or still the day of the
        // last follow-up, two days after the first.
        QVERIFY(!store().contains("mood_follow_up_scheduled_date_" + user) ||
                store().getString("mood_follow_up_scheduled_date_" + user) == "2025-03-05");
    }

    void communityAlertsFollowThePreferences()
    {
        RecordingScheduler *recorder = installRecorder();
        signUpFresh();
        // By default new-post alerts are off and reply alerts are on.
        QVERIFY(!CommunityPreferences::posts());
        QVERIFY(CommunityPreferences::replies());
        // The second argument marks a new post, so only the reply is shown.
        await(ReminderService::showCommunityActivity("A new post", true));
        await(ReminderService::showCommunityActivity("Ruth liked your post", false));
        QCOMPARE(recorder->scheduled.size(), 1);
        QCOMPARE(recorder->scheduled[0].body, "Ruth liked your post");
        QCOMPARE(recorder->scheduled[0].payload, "community");
        // Community alerts take ids in [100000, 200000), away from reminder slots and 800.
        QVERIFY(recorder->scheduled[0].id >= 100000 && recorder->scheduled[0].id < 200000);

        // save(posts, replies) writes both switches to the user's auth metadata.
        await(CommunityPreferences::save(true, false));
        const QJsonObject metadata = backend().auth().currentUser()->userMetadata;
        QCOMPARE(metadata.value("community_posts"), QJsonValue(true));
        QCOMPARE(metadata.value("community_replies"), QJsonValue(false));
        recorder->clear();
        await(ReminderService::showCommunityActivity("A new post", true));
        await(ReminderService::showCommunityActivity("A reply", false));
        // One call in all: the post is shown and the reply is dropped, with no cancels.
        QCOMPARE(recorder->calls.size(), 1);
        QCOMPARE(recorder->scheduled[0].body, "A new post");
    }

    void remindersScreenSavesEveryChange()
    {
        const QString user = signUpFresh();
        RemindersScreenState screen;
        // The screen loads on construction, so the test waits for that before changing anything.
        QTRY_VERIFY(!screen.loading());
        QSignalSpy messages(&screen, &RemindersScreenState::message);
        int writes = 0;  // metadata updates
        // Used as the connection's context, so the lambda, which captures locals by reference, is
        // disconnected when the test returns.
        QObject counter; // ends the connection with this test, even when it fails early
        QObject::connect(&backend().auth(), &AuthClient::authStateChanged, &counter,
                         [&](AuthClient::Event event) { writes += event == AuthClient::Event::UserUpdated; });

        // Weekly encouragement (Sunday only), on; then its last day off: every day again.
        const int weekly = int(ids(screen.reminders()).indexOf(700));
        screen.setEnabled(weekly, true);
        // Reminder 700 starts with Sunday (7) only; removing its only day turns on all seven.
        screen.toggleDay(weekly, 7);
        // Index 0 is reminder 600.
        screen.setTime(0, 6, 30);
        // A disabled reminder may lose all its days.
        const int planner = int(ids(screen.reminders()).indexOf(300));
        // Reminder 300 is disabled, so removing every weekday is allowed.
        for (int day = 1; day <= 5; ++day)
            screen.toggleDay(planner, day);
        QTRY_VERIFY(!screen.saving());
        // One save message per change: enable, day, time and five days make eight.
        QCOMPARE(messages.size(), 8);
        QCOMPARE(messages.last().at(0).toString(),
                 "Preferences saved. Reminders cannot appear: this desktop has no notification service.");
        QCOMPARE(writes, 0); // no community switch changed

        const QList<ReminderModel> stored = await(ReminderService::load());
        QCOMPARE(stored.at(weekly).weekdays(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
        QVERIFY(stored.at(weekly).enabled());
        QCOMPARE(std::pair(stored.at(0).hour(), stored.at(0).minute()), std::pair(6, 30));
        // An entry left untouched keeps its stored hour.
        QCOMPARE(stored.at(1).hour(), 20);
        QVERIFY(stored.at(planner).weekdays().isEmpty());

        screen.setNewPosts(true);
        QTRY_VERIFY(!screen.saving());
        // The community switch is saved to metadata, so one user update arrives.
        QTRY_COMPARE(writes, 1);
        QVERIFY(CommunityPreferences::posts());
        QVERIFY(CommunityPreferences::replies());

        // A rejected save reports the state error's text.
        await(backend().auth().signOut());
        // Signed out, the screen's save reports the service's full error text.
        screen.saveReminders();
        QTRY_VERIFY(!screen.saving());
        QCOMPARE(messages.last().at(0).toString(),
                 "Could not save reminders: Bad state: Sign in again to save reminders.");
        // The refused save leaves the earlier stored list in place.
        QVERIFY(store().contains("custom_reminders_" + user));
    }

    void aDamagedReminderHidesNothingElseAndIsNeverOverwrittenUnasked()
    {
        const QString user = signUpFresh();
        const QString key = "custom_reminders_" + user;
        // A readable, enabled 700 plus one broken entry.
        store().setStringList(key, {R"({"id":700,"hour":"7","weekdays":[7],"enabled":true})", "{broken"});
        store().setBool("mood_follow_up_enabled_" + user, true);
        RemindersScreenState screen;
        QTRY_VERIFY(!screen.loading());
        QCOMPARE(screen.unreadableNote(), "One saved reminder could not be read. It is kept as it was.");
        QVERIFY(screen.followUp());
        // The stored entry comes first and keeps its enabled flag.
        QVERIFY(screen.reminders().first().enabled()); // the readable one, as stored

        // A change saves the readable reminders and the follow-up as shown, and keeps the damaged entry.
        screen.setEnabled(1, true);
        QTRY_VERIFY(!screen.saving());
        const QStringList stored = *store().getStringList(key);
        // Six readable entries plus the broken one, which is kept last.
        QCOMPARE(stored.size(), 7);
        QCOMPARE(stored.last(), "{broken");
        // The follow-up switch is saved as the screen shows it, together with the reminders.
        QVERIFY(*store().getBool("mood_follow_up_enabled_" + user));

        // Only the user's own choice drops it.
        screen.removeUnreadable();
        QTRY_COMPARE(screen.unreadableNote(), "");
        // Removing the unreadable entry leaves the six readable ones.
        QCOMPARE(store().getStringList(key)->size(), 6);
    }

    void wordFocusSessionRoundTrip()
    {
        QCOMPARE(failure<StateError>(WordFocusService::start(15, "x")), "Bad state: User not logged in");
        // Signed out, history is empty rather than an error.
        QVERIFY(await(WordFocusService::history()).isEmpty());
        const QString user = signUpFresh();
        Clock::set(monday0900);
        const WordFocusSession session = await(WordFocusService::start(15, "  Psalm 23  "));
        QCOMPARE(session.intention(), "Psalm 23");
        // The intention is trimmed and the end is 15 minutes after the start.
        QCOMPARE(session.startedAt().secsTo(session.endsAt()), 15 * 60);

        Clock::advance(std::chrono::minutes(2));
        const WordFocusSession again = await(WordFocusService::start(25, "other"));
        // A start while a session runs returns that session: the new duration and intention are
        // ignored.
        QCOMPARE(again.endsAt(), session.endsAt());
        QCOMPARE(again.durationMinutes(), 15);

        QCOMPARE(failure<StateError>(WordFocusService::complete(std::nullopt, "   ")),
                 "Bad state: Add a study photo or a short reflection to complete your session.");
        Clock::set(session.endsAt().addSecs(-1));
        // Completion is refused even one second before the end.
        QCOMPARE(failure<StateError>(WordFocusService::complete(std::nullopt, "Read it")),
                 "Bad state: The focus timer has not finished yet.");
        QVERIFY(await(WordFocusService::loadActive()));
        QVERIFY(await(WordFocusService::history()).isEmpty());

        Clock::set(session.endsAt());
        // At the end, a photo alone completes the session.
        await(WordFocusService::complete(QString("aGVsbG8="), ""));
        QVERIFY(!await(WordFocusService::loadActive()));
        QList<QJsonObject> archive = await(WordFocusService::history());
        QCOMPARE(archive.size(), 1);
        QCOMPARE(archive[0].value("photo_base64").toString(), "aGVsbG8=");
        QCOMPARE(archive[0].value("reflection").toString(), "");
        // Completion time is the session's end, 09:15, as local ISO text with milliseconds and no
        // zone.
        QCOMPARE(archive[0].value("completed_at").toString(), "2025-03-03T09:15:00.000");
        const auto rows = FaithActivityService::cached();
        QVERIFY(std::any_of(rows.begin(), rows.end(), [](const QJsonObject &row) {
            // Completion also records a word_focus activity with the session's minutes.
            return row.value("kind").toString() == "word_focus" && row.value("amount").toInt() == 15;
        }));

        // A second session lands first; without a photo there is no photo key.
        await(WordFocusService::start(10, ""));
        // Eleven minutes passes the ten-minute session's end.
        Clock::advance(std::chrono::minutes(11));
        await(WordFocusService::complete(std::nullopt, " Learned  "));
        archive = await(WordFocusService::history());
        QCOMPARE(archive.size(), 2);
        // The newest session comes first; its reflection is trimmed and there is no photo key.
        QCOMPARE(archive[0].value("duration_minutes").toInt(), 10);
        QCOMPARE(archive[0].value("reflection").toString(), "Learned");
        QVERIFY(!archive[0].contains("photo_base64"));

        // Damage: a broken running session is dropped; a broken archive entry fails the archive.
        store().setString("word_focus_active_" + user, "{broken");
        QVERIFY(!await(WordFocusService::loadActive()));
        // A broken running session reads as none, and its key is removed.
        QVERIFY(!store().contains("word_focus_active_" + user));
        store().setStringList("word_focus_history_" + user, {"{}", "nope"});
        // One unparseable archive entry fails the whole history with a StateError.
        QVERIFY(!failure<StateError>(WordFocusService::history()).isEmpty());

        await(backend().auth().signOut());
        store().setString("word_focus_active_" + user, "{}");
        await(WordFocusService::cancel());
        // Signed out, cancel leaves the stored session untouched.
        QVERIFY(store().contains("word_focus_active_" + user));
    }

    void goalsPrecedence()
    {
        QVERIFY(await(FaithPreferences::loadGoals()).isEmpty());
        const QString user = signUpFresh();
        QCOMPARE(await(FaithPreferences::loadGoal()), std::nullopt);

        store().setString("faith_goal_" + user, "Everything");
        // "Everything" in the single-goal key expands to every goal.
        QCOMPARE(await(FaithPreferences::loadGoals()), FaithPreferences::allGoals());
        store().setString("faith_goal_" + user, "Prayer");
        QCOMPARE(await(FaithPreferences::loadGoals()), QStringList{"Prayer"});

        store().setStringList("faith_goals_" + user, {"Journaling", "Productivity"});
        // The list key wins over the single key, and loadGoal joins the list with " · ".
        QCOMPARE(await(FaithPreferences::loadGoal()), QString("Journaling · Productivity"));

        // Built first: a braced temporary as a coroutine's argument is not safe with this compiler.
        QJsonObject metadata;
        metadata.insert("veloria_goals", QJsonArray{"Bible consistency", 7, "Prayer"});
        await(backend().auth().updateUser(metadata));
        // Metadata goals win over local keys, and non-text entries such as 7 are dropped.
        QCOMPARE(await(FaithPreferences::loadGoals()), (QStringList{"Bible consistency", "Prayer"}));
    }

    void journeySaveMovesTheWordFocusReminderWithoutEnablingIt()
    {
        const QString user = signUpFresh();
        FaithPreferencesState journey;
        QTRY_VERIFY(!journey.loading());
        // A fresh journey offers 10:00 AM.
        QCOMPARE(journey.timeLabel(), "10:00 AM");
        QVERIFY(journey.canContinue());
        journey.advance();
        // The goal step cannot continue with no goal chosen.
        QVERIFY(!journey.canContinue()); // no goal yet
        journey.chooseAll();
        journey.setGoal("Bible consistency", false);
        journey.setGoal("Productivity", false);
        journey.setGoal("Prayer", false);
        journey.setGoal("Prayer", true);
        // Choosing all then removing three leaves Journaling and Prayer, in that order.
        QCOMPARE(journey.goals(), (QStringList{"Journaling", "Prayer"}));
        journey.advance();
        QCOMPARE(journey.step(), 2);
        QCOMPARE(journey.mainLabel(), "Make Veloria mine");
        QCOMPARE(journey.focusLine(), "Your focus: Journaling, Prayer");
        // 7:15 later moves reminder 600 and comes back as "7:15 AM".
        journey.setTime(7, 15);

        Navigator::instance()->replaceAll("FaithPreferences");
        // The journey page is pushed so that advancing from the last step closes it with the
        // joined goals.
        auto closed = Navigator::instance()->push("FaithPreferences");
        journey.advance();
        QCOMPARE(await(std::move(closed)).toString(), "Journaling · Prayer");

        const QList<ReminderModel> reminders = await(ReminderService::load());
        QCOMPARE(reminders.first().id(), 600);
        QCOMPARE(std::pair(reminders.first().hour(), reminders.first().minute()), std::pair(7, 15));
        // The reminder's time moves, but it stays switched off.
        QVERIFY(!reminders.first().enabled());
        const QJsonObject metadata = backend().auth().currentUser()->userMetadata;
        QCOMPARE(metadata.value("veloria_goals").toArray(), (QJsonArray{"Journaling", "Prayer"}));
        QCOMPARE(metadata.value("journey_completed"), QJsonValue(true));
        // The save marks the journey completed and no longer pending in auth metadata.
        QCOMPARE(metadata.value("journey_pending"), QJsonValue(false));
        QCOMPARE(store().getStringList("faith_goals_" + user), (QStringList{"Journaling", "Prayer"}));

        // A second visit starts from what was stored.
        FaithPreferencesState again;
        QTRY_VERIFY(!again.loading());
        QCOMPARE(again.goals(), (QStringList{"Journaling", "Prayer"}));
        QCOMPARE(again.timeLabel(), "7:15 AM");

        // Signed out, the save fails with the page's message and keeps the choices.
        await(backend().auth().signOut());
        QSignalSpy messages(&again, &FaithPreferencesState::message);
        // Three advances go from step 0 through 2 and attempt the save, which fails signed out.
        again.advance();
        again.advance();
        again.advance();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages[0][0].toString(), "Could not save your journey. Please try again.");
        QVERIFY(!again.saving());
        // The failed save keeps the page on step 2 with its choices.
        QCOMPARE(again.step(), 2);
    }
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(RhythmTest)
#include "tst_rhythm.moc"
