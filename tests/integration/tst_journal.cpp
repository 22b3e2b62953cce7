// Journal entries, notebooks, the device snapshot and the journal screens' states against the real stack.
#include "activity_test_support.h"

#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/store/preference_store.h"
#include "journal_editor_state.h"
#include "journal_screen_state.h"
#include "services/cloud_journal_service.h"
#include "services/faith_activity_service.h"
#include "services/journal_service.h"
#include "services/notebook_service.h"
#include "test_support.h"

#include <QTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace veloria;
using namespace veloria::test;

namespace {

// Shorthand for the process-wide client singleton; the helpers use it to read and write rows
// directly, around the services under test.
BackendClient &backend()
{
    return BackendClient::instance();
}

// Reads one journals row straight from the backend by id; maybeSingle makes a missing row come
// back as an empty object, which the tests use to prove that a delete or a refused update left no
// row.
QJsonObject journalRow(const QString &id)
{
    return await(backend()
                     .from(QStringLiteral("journals"))
                     .select()
                     .eq(QStringLiteral("id"), id)
                     .maybeSingle()
                     .execute())
        .toObject();
}

// The device activity rows of the current user for one entry.
QStringList activityKinds(const QString &entryId)
{
    QStringList kinds;
    // Reads the device cache rather than the backend, and counts an activity as the entry's when
    // the activity id contains the entry id; callers poll it because recording happens after the
    // save call returns.
    for (const QJsonObject &row : FaithActivityService::cached())
        if (row.value(QStringLiteral("id")).toString().contains(entryId))
            kinds.append(row.value(QStringLiteral("kind")).toString());
    kinds.sort(); // a sync may reorder the device list
    return kinds;
}

// Runs fn and returns the message saveError gives for what it throws (empty when it does not throw).
template <typename Fn> QString saveMessageOf(Fn fn)
{
    // Only std::exception subclasses are turned into a message; anything else propagates and fails
    // the test.
    try {
        fn();
    } catch (const std::exception &failure) {
        // BackendError and StateError both reach here, so the tests compare the mapped message
        // rather than the exception type.
        return JournalService::saveError(failure);
    }
    // An empty result means nothing was thrown, so a comparison against an expected message then
    // fails visibly.
    return {};
}

// The fallback text the tests below expect from saveError for a missing row (406), a signed-out
// save and an unreachable backend.
const QString generic = QStringLiteral(
    "Could not save your journal. Your writing is still here; check your connection and try again.");

} // namespace

// Most slots sign up a fresh user, so rows from earlier slots never show in their reads; cleanup
// signs out after every slot.
class JournalTest : public QObject
{
    Q_OBJECT

private slots:
    // Configures the shared client for the default stack once, before any slot runs.
    void initTestCase() { initClient(); }

    void cleanup() { await(backend().auth().signOut()); }

    // Covers one entry's create, two updates and delete, checking how stored values are
    // normalised, how many change notifications fire and the once-per-day activity rule.
    void createUpdateDeleteAndActivity()
    {
        signUpFresh();
        // The spy counts every notification; the totals expected below (1, 3, 4) follow from one
        // per successful write.
        QSignalSpy changes(&JournalService::changes(), &Notifier::changed);
        const QString id = JournalService::newId();
        // newId must give a random (version 4) UUID in the 36-character hyphenated form without
        // braces, because the id exists on the device before any row does.
        QCOMPARE(QUuid::fromString(id).version(), QUuid::Random);
        QCOMPARE(id.size(), 36);

        // Arguments are id, title, content, category, folder: the blank title becomes "Untitled
        // Journal", the content is trimmed to "Grace", and the blank folder becomes "My Notebook".
        await(JournalService::createJournal(id, "   ", "  Grace  ", "Prayer", "   "));
        QCOMPARE(changes.count(), 1);
        QJsonObject row = journalRow(id);
        QCOMPARE(row.value("title").toString(), QString("Untitled Journal"));
        QCOMPARE(row.value("content").toString(), QString("Grace"));
        QCOMPARE(row.value("category").toString(), QString("Prayer"));
        QCOMPARE(row.value("folder").toString(), QString("My Notebook"));
        // Both timestamps are filled on create, so the newest-first ordering never meets an empty
        // value.
        QVERIFY(row.value("updated_at").toString().size() > 0);
        QVERIFY(row.value("created_at").toString().size() > 0);

        // Both updates succeed and each notifies, even though after trimming the second changes
        // only the content; that brings changes to 3 and leaves the trimmed title and folder.
        await(
            JournalService::updateJournal(id, " Psalm 23 ", "The Lord is my shepherd", "Study", " Psalms "));
        await(JournalService::updateJournal(id, "Psalm 23", "He restores my soul", "Study", "Psalms"));
        QCOMPARE(changes.count(), 3);
        row = journalRow(id);
        QCOMPARE(row.value("title").toString(), QString("Psalm 23"));
        QCOMPARE(row.value("folder").toString(), QString("Psalms"));
        QCOMPARE(row.value("content").toString(), QString("He restores my soul"));

        // One activity per kind, entry and day: the create and the two edits.
        QVERIFY(QTest::qWaitFor([&] { return activityKinds(id).size() == 2; }, 5000));
        // A short extra wait lets a late duplicate activity arrive, so the exact comparison would
        // catch a second journal_edit rather than pass before it was written.
        QTest::qWait(200);
        QCOMPARE(activityKinds(id), QStringList({"journal", "journal_edit"}));

        // The user is fresh, so the list must hold exactly this one entry.
        const QList<QJsonObject> listed = await(JournalService::getJournals());
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().value("id").toString(), id);

        // Deleting notifies once more (4 in all) and removes the row; the activities recorded
        // earlier are kept.
        await(JournalService::deleteJournal(id));
        QCOMPARE(changes.count(), 4);
        QVERIFY(journalRow(id).isEmpty());
        QCOMPARE(activityKinds(id).size(), 2);    // a delete records nothing
        await(JournalService::deleteJournal(id)); // matching nothing is no failure
    }

    // An entry created with nothing in it is still stored, under the default title, yet leaves no
    // activity row.
    void emptyEntryRecordsNoActivity()
    {
        signUpFresh();
        const QString id = JournalService::newId();
        QSignalSpy changes(&JournalService::changes(), &Notifier::changed);
        await(JournalService::createJournal(id, "", "", "Reflection", ""));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(journalRow(id).value("title").toString(), QString("Untitled Journal"));
        // There is nothing to poll for here, so a fixed wait gives an activity time to be recorded
        // before its absence is asserted.
        QTest::qWait(300);
        QVERIFY(activityKinds(id).isEmpty());
    }

    // getJournals returns rows by creation time, newest first; the 20 ms pause gives the two rows
    // distinct created_at values so only time decides the order.
    void newestFirst()
    {
        signUpFresh();
        const QString older = JournalService::newId(), newer = JournalService::newId();
        await(JournalService::createJournal(older, "first", "", "Reflection", ""));
        QTest::qWait(20);
        await(JournalService::createJournal(newer, "second", "", "Reflection", ""));
        const QList<QJsonObject> rows = await(JournalService::getJournals());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value("id").toString(), newer);
        QCOMPARE(rows[1].value("id").toString(), older);
    }

    // The Journal reads a long history in pages. Rows sharing a moment across the pages' ends are neither
    // lost nor doubled, the order is that of one read, and a reload shows a row changed elsewhere.
    void screenReadsALongHistoryInPages()
    {
        const QString userId = signUpFresh();
        // One full first page, two full history pages and 100 more rows, so the last page is
        // partial; with i / 300, rows 0 to 299 share base, rows 300 to 599 share base minus one
        // second, and so on, so a page end can fall inside a run of equal timestamps.
        constexpr int rowCount =
            JournalScreenState::firstPageSize + 2 * JournalScreenState::historyPageSize + 100;
        const QDateTime base = QDateTime::currentDateTimeUtc();
        QJsonArray rows;
        for (int i = 0; i < rowCount; ++i)
            rows.append(QJsonObject{{"id", JournalService::newId()},
                                    {"user_id", userId},
                                    {"title", QStringLiteral("Entry %1").arg(i)},
                                    {"content", QStringLiteral("Text %1").arg(i)},
                                    // Runs of 300 rows written in the same moment.
                                    {"created_at", base.addSecs(-(i / 300)).toString(Qt::ISODateWithMs)}});
        // One bulk insert through the client, bypassing the service, so every row keeps the
        // created_at chosen above.
        await(backend().from(QStringLiteral("journals")).insert(rows).execute());
        // oneRead is the reference order: a single getJournals call that the paged screen must
        // reproduce exactly, with no row missing or repeated.
        QStringList oneRead;
        for (const QJsonObject &row : await(JournalService::getJournals()))
            oneRead.append(row.value("id").toString());
        QCOMPARE(oneRead.size(), rowCount);

        JournalScreenState screen;
        auto shownIds = [&] {
            QStringList ids;
            for (const QVariant &entry : screen.journals())
                ids.append(entry.toMap().value("id").toString());
            return ids;
        };
        // The wait ends only when neither loading nor loadingMore is set, that is after the last
        // history page has arrived.
        screen.load();
        QVERIFY(QTest::qWaitFor([&] { return !screen.loading() && !screen.loadingMore(); }, 20000));
        QCOMPARE(shownIds(), oneRead);

        // Changed on another device, then read again: the new text, the same rows.
        await(backend()
                  .from(QStringLiteral("journals"))
                  .update(QJsonObject{{"content", "Changed elsewhere"}})
                  .eq(QStringLiteral("id"), oneRead.at(1500))
                  .execute());
        // A second load must show the direct update at index 1500 while keeping the same ids in
        // the same order.
        screen.load();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return screen.journals().at(1500).toMap().value("content").toString() == "Changed elsewhere";
            },
            20000));
        QCOMPARE(shownIds(), oneRead);
        // The neighbouring row must match a fresh read as well, so the reload is checked against
        // the backend and not only against the one edited row.
        QCOMPARE(screen.journals().at(1499).toMap().value("content").toString(),
                 await(JournalService::getJournals()).at(1499).value("content").toString());
    }

    // Loads run one at a time; an entry saved while one runs still shows once it has ended.
    void entrySavedDuringALoadShows()
    {
        signUpFresh();
        await(JournalService::createJournal(JournalService::newId(), "Before", "", "Reflection", ""));
        JournalScreenState screen;
        screen.load();
        screen.load(); // asked twice at once, as on a first visit: one load answers both
        // Running the event loop once puts the load in flight before the second entry is created.
        QTest::qWait(0);
        const QString id = JournalService::newId();
        await(JournalService::createJournal(id, "During", "", "Reflection", ""));
        // Passing requires both rows with the new entry on top once loading has cleared; a result
        // from the load that was already running would hold only the first entry.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QVariantList rows = screen.journals();
                return !screen.loading() && rows.size() == 2 && rows.first().toMap().value("id") == id;
            },
            10000));
    }

    // A save whose reply was lost, saved again, leaves one row with the second save's text.
    void savingTheSameNewEntryAgainLeavesOneRow()
    {
        // A second create with the same id behaves as an upsert: one row remains, holding the
        // later content.
        const QString user = signUpFresh();
        const QString id = JournalService::newId();
        await(JournalService::createJournal(id, "Morning", "draft", "Reflection", ""));
        await(JournalService::createJournal(id, "Morning", "final", "Reflection", ""));
        // selectAll reads the user's rows straight from the table, so the count does not depend on
        // the service's own read.
        const QJsonArray rows = selectAll("journals", user);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value("content").toString(), QString("final"));
    }

    void updateOfARowDeletedElsewhere()
    {
        signUpFresh();
        const QString id = JournalService::newId();
        await(JournalService::createJournal(id, "Gone soon", "text", "Reflection", ""));
        // Another device deletes it.
        await(backend().from("journals").remove().eq("id", id).execute());

        // The spy starts after the setup create, so only what the failing update emits is counted.
        QSignalSpy changes(&JournalService::changes(), &Notifier::changed);
        try {
            // With the row gone the update matches nothing; the test expects a BackendError with
            // status 406 rather than a silent success.
            await(JournalService::updateJournal(id, "Edited", "text", "Reflection", ""));
            QFAIL("the update of a missing row succeeded");
        } catch (const BackendError &error) {
            QCOMPARE(error.status, 406);
            QCOMPARE(JournalService::saveError(error), generic);
        }
        // A failed write emits no notification, and the update must not bring the deleted row
        // back.
        QCOMPARE(changes.count(), 0);
        QVERIFY(journalRow(id).isEmpty());
    }

    // The three messages for failures the real stack gives.
    void saveErrorMessages()
    {
        // The first account's id is kept for the refused insert below; signing out and signing up
        // again makes user the session's account.
        const QString other = signUpFresh();
        await(backend().auth().signOut());
        const QString user = signUpFresh();

        // A column the table does not have.
        QCOMPARE(
            saveMessageOf([&] {
                // The raw client insert, not the service, produces the unknown-column failure that
                // saveError turns into the storage message.
                const QJsonObject row{{"id", JournalService::newId()}, {"user_id", user}, {"mood", "calm"}};
                await(backend().from("journals").insert(row).execute());
            }),
            QString("Journal storage needs an update. Your writing is still here. Please contact Veloria "
                    "support."));
        // Row-level security refuses a row of someone else.
        QCOMPARE(
            saveMessageOf([&] {
                // user_id names the other account while user is signed in, which the row policy
                // refuses.
                const QJsonObject row{{"id", JournalService::newId()}, {"user_id", other}, {"title", "x"}};
                await(backend().from("journals").insert(row).execute());
            }),
            QString("Your account could not save this entry. Your writing is still here; please check your "
                    "sign-in."));
        // No single row (406).
        QCOMPARE(saveMessageOf([&] {
                     // A fresh id has no row, so this update fails the same way as the update of a
                     // row deleted elsewhere.
                     await(JournalService::updateJournal(JournalService::newId(), "t", "c", "Prayer", ""));
                 }),
                 generic);
        // Nobody signed in: the failure's own text is never what the editor shows.
        await(backend().auth().signOut());
        try {
            // createJournal checks for a session itself and throws a StateError with its own text;
            // saveError still turns it into the generic message.
            await(JournalService::createJournal(JournalService::newId(), "t", "c", "Prayer", ""));
            QFAIL("saved without a user");
        } catch (const StateError &error) {
            QCOMPARE(error.message(), QString("Sign in to save your journal."));
            QCOMPARE(JournalService::saveError(error), generic);
        }
        // Signed out, reading journals gives an empty list, while deleting an entry and loading
        // notebooks throw StateError.
        QVERIFY(await(JournalService::getJournals()).isEmpty());
        QVERIFY_THROWS_EXCEPTION(StateError, await(JournalService::deleteJournal("x")));
        QVERIFY_THROWS_EXCEPTION(StateError, await(NotebookService::load()));
    }

    void notebooks()
    {
        signUpFresh();
        QSignalSpy changes(&JournalService::changes(), &Notifier::changed);
        // Names are trimmed, so " Prayer " is stored as "Prayer", and load returns them in reverse
        // order of creation, hence Work, Prayer, Bible.
        for (const char *name : {"Bible", " Prayer ", "Work"})
            await(NotebookService::create(name));
        QCOMPARE(await(NotebookService::load()), QStringList({"Work", "Prayer", "Bible"}));
        // Notebook writes notify through JournalService::changes, the same notifier the journal
        // writes use.
        QCOMPARE(changes.count(), 3);

        // Duplicates, renames of a missing notebook and deletes of one that holds entries are refused.
        QVERIFY_THROWS_EXCEPTION(BackendError, await(NotebookService::create("Work")));
        QVERIFY_THROWS_EXCEPTION(BackendError, await(NotebookService::rename("Missing", "Other")));
        // An entry filed under Work makes that notebook non-empty for the delete that follows.
        await(JournalService::createJournal(JournalService::newId(), "In work", "", "Study", "Work"));
        // After clearing, only what the refused delete emits is counted.
        changes.clear();
        QVERIFY_THROWS_EXCEPTION(BackendError, await(NotebookService::deleteEmpty("Work")));
        QCOMPARE(changes.count(), 0);
        QVERIFY(await(NotebookService::load()).contains("Work"));

        // The new name is trimmed as well; after Prayer is deleted, Work and the renamed Scripture
        // remain in that order.
        await(NotebookService::rename("Bible", " Scripture "));
        await(NotebookService::deleteEmpty("Prayer"));
        QCOMPARE(await(NotebookService::load()), QStringList({"Work", "Scripture"}));
        // Two successful writes, two notifications.
        QCOMPARE(changes.count(), 2);
    }

    void syncWritesTheSnapshot()
    {
        const QString user = signUpFresh();
        const QString older = JournalService::newId(), newer = JournalService::newId();
        await(JournalService::createJournal(older, "Old", "no category", "Prayer", ""));
        QTest::qWait(20);
        await(JournalService::createJournal(newer, "New", "**bold**", "Gratitude", ""));
        // psql writes to the database directly to store a null category, a value createJournal is
        // never given here.
        psql(QStringLiteral("update public.journals set category = null where id = '%1'").arg(older));

        // syncFromCloud writes the "journals" preference as a list of JSON strings, one per entry,
        // newest first.
        await(JournalController::syncFromCloud());
        const QStringList snapshot = PreferenceStore::instance().getStringList("journals").value();
        QCOMPARE(snapshot.size(), 2);
        // The prefix check pins the exact keys and their order (id, title, content, category,
        // createdAt), which a comparison of parsed objects would not.
        QVERIFY(
            snapshot[0].startsWith(QStringLiteral("{\"id\":\"%1\",\"title\":\"New\",\"content\":\"**bold**\","
                                                  "\"category\":\"Gratitude\",\"createdAt\":\"")
                                       .arg(newer)));
        const QJsonObject second = QJsonDocument::fromJson(snapshot[1].toUtf8()).object();
        QCOMPARE(second.value("id").toString(), older);
        // A null category appears in the snapshot as "Faith".
        QCOMPARE(second.value("category").toString(), QString("Faith"));
        // createdAt is written as UTC, marked by the trailing Z.
        QVERIFY(second.value("createdAt").toString().endsWith('Z'));
        // The controller's in-memory entries hold the same two rows.
        QCOMPARE(JournalController::entries().size(), 2);

        // Signed out, or with a row that cannot be read: the snapshot stays as it was.
        await(backend().auth().signOut());
        // Signed out, syncFromCloud throws StateError and leaves the stored snapshot as it was, as
        // the comparison after the catch shows.
        try {
            await(JournalController::syncFromCloud());
            QFAIL("synced without a user");
        } catch (const StateError &error) {
            QCOMPARE(error.message(), QString("User not logged in"));
        }
        QCOMPARE(PreferenceStore::instance().getStringList("journals").value(), snapshot);
        Q_UNUSED(user);
    }

    // The editor keeps its id: a save that fails (backend unreachable) and is retried writes one row.
    void editorRetryAfterAFailedSave()
    {
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_SCRIPT"))
            QSKIP("VELORIA_STACK_SCRIPT and VELORIA_SERVER_BIN are set by ctest");
        // A stack owned by this slot, so it can be stopped and restarted; the client is pointed at
        // it here and pointed back at the default stack at the end.
        OwnStack stack({});
        QVERIFY(stack.started());
        initClient(stack.config());
        const QString user = signUpFresh();

        JournalEditorState editor;
        // An empty id opens a new entry: the Faith category passed in comes back as Reflection,
        // and the empty notebook becomes My Notebook.
        editor.open({}, "Evening", "Thank you for today", "Faith", {});
        QCOMPARE(editor.category(), QString("Reflection"));
        QCOMPARE(editor.notebook(), QString("My Notebook"));
        QCOMPARE(editor.heading(), QString("New Journal"));
        QSignalSpy messages(&editor, &JournalEditorState::message);

        // With the stack stopped the save can fail only after the client gives up, hence the 40 s
        // wait.
        QVERIFY(stack.stop());
        editor.save();
        editor.save(); // a second press while saving starts nothing
        QVERIFY(editor.saving());
        QVERIFY(QTest::qWaitFor([&] { return !editor.saving(); }, 40000));
        // Exactly one message, so the second press neither started a save nor reported anything.
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), generic);
        QCOMPARE(editor.title(), QString("Evening")); // the writing stays

        QVERIFY(stack.restart());
        // The retry after the restart keeps the editor's entryId and succeeds without a new
        // message, leaving a single row under that id.
        editor.save();
        QVERIFY(QTest::qWaitFor([&] { return !editor.saving(); }, 20000));
        QCOMPARE(messages.count(), 1);
        const QJsonArray rows = selectAll("journals", user);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value("id").toString(), editor.entryId());
        // initClient() without a config points the client back at the default stack for the slots
        // that follow.
        await(backend().auth().signOut());
        initClient();
    }

    void screenLoadsFiltersAndGuardsNotebooks()
    {
        signUpFresh();
        await(NotebookService::create("Psalms"));
        await(JournalService::createJournal(JournalService::newId(), "Grace", "Amazing **grace**", "Prayer",
                                            "Psalms"));
        await(JournalService::createJournal(JournalService::newId(), "Plain", "nothing marked", "Study", ""));

        JournalScreenState screen;
        // A newly built screen already reports loading, before load() has been called.
        QVERIFY(screen.loading());
        screen.load();
        QVERIFY(QTest::qWaitFor([&] { return !screen.loading(); }, 5000));
        QCOMPARE(screen.journals().size(), 2);
        // The notebook rows and the notebooks entries carry ("Plain" went to the default one).
        QCOMPARE(screen.notebooks(), QStringList({"Psalms", "My Notebook"}));

        // The query is trimmed and matched without regard to case; "**" also matches, because the
        // stored content keeps its markdown.
        screen.setQuery("  GRACE ");
        QCOMPARE(screen.visibleJournals().size(), 1);
        screen.setQuery("**");
        QCOMPARE(screen.visibleJournals().size(), 1);
        screen.setQuery("");
        // Selecting a notebook filters the list to its entries; Plain is there because its empty
        // folder became the default notebook.
        screen.selectNotebook("My Notebook");
        QCOMPARE(screen.visibleJournals().size(), 1);
        QCOMPARE(screen.visibleJournals().first().toMap().value("title").toString(), QString("Plain"));

        // A notebook that holds a loaded entry is not offered for deletion.
        QSignalSpy messages(&screen, &JournalScreenState::message);
        // The guard uses the loaded entries: Psalms holds Grace, so only a message is emitted and
        // no dialog opens.
        screen.deleteNotebook("Psalms");
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(),
                 QString("Move entries to another notebook before deleting this one."));
        QVERIFY(screen.dialog().isEmpty());

        // Renaming to the same name sends nothing; an empty name cannot be saved.
        QSignalSpy changes(&JournalService::changes(), &Notifier::changed);
        // With a name, editNotebook opens the rename dialog; without one it opens the create
        // dialog.
        screen.editNotebook("Psalms");
        QCOMPARE(screen.dialog().value("title").toString(), QString("Rename notebook"));
        // A blank name returns false and leaves the dialog open.
        QVERIFY(!screen.submitNotebookName("   "));
        QVERIFY(!screen.dialog().isEmpty());
        // A name that is equal after trimming is accepted but writes nothing; the 200 ms wait
        // gives a stray write time to show before the count is checked.
        QVERIFY(screen.submitNotebookName(" Psalms "));
        QTest::qWait(200);
        QCOMPARE(changes.count(), 0);

        // A new notebook is created, selected and listed.
        screen.editNotebook();
        QCOMPARE(screen.dialog().value("title").toString(), QString("New notebook"));
        // The create runs after submit returns, and the screen then selects the new notebook, so
        // its filtered list is empty.
        QVERIFY(screen.submitNotebookName("Letters"));
        QVERIFY(QTest::qWaitFor([&] { return screen.notebooks().contains("Letters"); }, 5000));
        QCOMPARE(screen.selectedNotebook(), QString("Letters"));
        QVERIFY(screen.visibleJournals().isEmpty());

        // The empty one is deleted after the confirmation (once the creation has finished: notebook actions
        // wait for the running one).
        QVERIFY(QTest::qWaitFor([&] { return !screen.notebookBusy(); }, 5000));
        // Letters holds no entries, so a confirmation dialog opens with the notebook's name as its
        // text.
        screen.deleteNotebook("Letters");
        QCOMPARE(screen.dialog().value("title").toString(), QString("Delete empty notebook?"));
        QCOMPARE(screen.dialog().value("text").toString(), QString("Letters"));
        // Confirming deletes the notebook and clears the selection, so both entries are visible
        // again.
        screen.closeDialog(true);
        QVERIFY(QTest::qWaitFor([&] { return !screen.notebooks().contains("Letters"); }, 5000));
        QVERIFY(!screen.notebookSelected());
        QCOMPARE(screen.visibleJournals().size(), 2);

        // Deleting an entry asks first; Cancel keeps it.
        screen.deleteEntry(0);
        // deleteEntry takes a row index and only opens a dialog; nothing is removed until it is
        // confirmed.
        QCOMPARE(screen.dialog().value("title").toString(), QString("Delete journal?"));
        // Cancelling deletes nothing; the wait gives a stray delete time to show before the count
        // is checked.
        screen.closeDialog(false);
        QTest::qWait(200);
        QCOMPARE(screen.journals().size(), 2);
        // Confirmed this time, one entry is removed.
        screen.deleteEntry(0);
        screen.closeDialog(true);
        QVERIFY(QTest::qWaitFor([&] { return screen.journals().size() == 1; }, 5000));
    }
};

// A core application without GUI is enough for the event loop that await and qWaitFor rely on.
QTEST_GUILESS_MAIN(JournalTest)
#include "tst_journal.moc"
