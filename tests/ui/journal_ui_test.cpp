// The Journal tab and the editor against the local stack, light and dark: the list in one and two columns,
// the empty state for a search without matches, and the editor with its live preview.
#include "ui_harness.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/date_format.h"
#include "core/navigation/navigator.h"
#include "core/theme/veloria_theme.h"
#include "features/journal/journal_editor_state.h"
#include "features/journal/journal_screen_state.h"
#include "services/journal_service.h"
#include "services/notebook_service.h"
#include "task_wait.h"
#include "test_support.h"

using namespace veloria;
using veloria::test::await;

// Qt Test class whose private slots run as test functions. The global data from initTestCase_data
// makes each case run once per theme row. initTestCase seeds one fresh user's notebooks and four
// entries, and the counts and titles checked below depend on that data.
class JournalUiTest : public QObject
{
    Q_OBJECT

    static std::unique_ptr<AppWindow> open(const QString &page, const QVariantMap &properties, QSize size)
    {
        // Loads the named page on its own, outside the shell, with the given map as its initial
        // properties.
        auto app = std::make_unique<AppWindow>(Navigator::instance()->pageUrl(page), properties);
        // The resize comes before the exposure wait, so every case reads and screenshots the page
        // at the size it asked for.
        app->window()->resize(size);
        // Waits until the window is shown on screen, so the clicks and screenshots that follow
        // reach a rendered page.
        QTest::qWaitForWindowExposed(app->window());
        return app;
    }

    // Suffix for screenshot names, so the light and dark runs of a case write separate files.
    static QString themeName() { return VeloriaTheme::instance()->isDark() ? "dark" : "light"; }

private slots:
    // Each row supplies the "dark" column that init fetches, so every test function runs once in
    // light and once in dark.
    void initTestCase_data() { ui::addThemeRows(); }

    void initTestCase()
    {
        ui::trapMessages();
        // Without the local stack, the whole class is skipped rather than failed.
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_DIR"))
            QSKIP("needs the local stack fixture");
        // A new random user signs up and signs in, so the data seeded below is all this user has
        // and the counts stay exact.
        await(BackendClient::instance().initialize());
        const auto user = test::signUpUser(test::randomEmail());
        ui::signIn(user);
        // The notebooks are created as Prayers then Psalms; the editor case expects them listed
        // the other way round.
        for (const char *name : {"Prayers", "Psalms"})
            await(NotebookService::create(name));
        // The only entry in Psalms, so selecting that chip leaves exactly one card; the markup in
        // its body exercises the card text.
        await(JournalService::createJournal(
            JournalService::newId(), "Morning stillness",
            "Be still, and know that I am God.\n**Rest** before the day begins; "
            "==peace== is a gift, not a prize.",
            "Reflection", "Psalms"));
        // Filed in Prayers, with colour and italic markup in its body.
        await(JournalService::createJournal(
            JournalService::newId(), "For my sister",
            "Lord, give [blue]strength[/blue] and *steady hands* to the doctors.", "Prayer", "Prayers"));
        // An entry with an empty title and no notebook, to cover the list's handling of missing
        // fields.
        await(JournalService::createJournal(JournalService::newId(), "",
                                            "__Three things__: coffee, rain, friends.", "Gratitude", ""));
        // A notebook typed in the editor: the entry carries it, no notebook row exists.
        await(JournalService::createJournal(JournalService::newId(), "Dear Tim", "A note for later.",
                                            "Prayer", "Letters"));
    }

    // Runs before every case with the current theme row.
    void init()
    {
        // The system scheme is set and the theme follows it in System mode; finishing the
        // animation keeps screenshots from catching a half-faded theme.
        QFETCH_GLOBAL(bool, dark);
        ui::setSystemDark(dark);
        VeloriaTheme::instance()->setMode(ThemeMode::System);
        VeloriaTheme::instance()->finishAnimation();
    }

    void cleanup()
    {
        // Qt 6.4's animation timer complains now and then when the editor's window closes; it is no fault of
        // the page, and every other warning still fails the case.
        QStringList messages = ui::takeMessages();
        messages.removeIf(
            [](const QString &line) { return line.contains("QUnifiedTimer::stopAnimationDriver"); });
        // Any message still trapped after the filter fails the case, after its body has already
        // run.
        QVERIFY2(messages.isEmpty(), qPrintable("warnings or errors:\n" + messages.join('\n')));
    }

    // The page's column count changes somewhere between these widths: 600 gives one column, 1200
    // gives two.
    void listColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("600 wide") << 600 << 1;
        QTest::newRow("1200 wide") << 1200 << 2;
    }

    void listColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        // A height of 1000 is used throughout, so only the width varies between rows.
        auto app = open("JournalScreen", {}, QSize(width, 1000));
        QQuickWindow *window = app->window();
        auto *state = window->findChild<JournalScreenState *>();
        QVERIFY(state);
        // The entries come from the backend, so the case waits up to ten seconds for loading to
        // end.
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), 10000);
        // Four is the number seeded in initTestCase; the count holds only while no other entry of
        // this user exists.
        QCOMPARE(state->visibleJournals().size(), 4);
        auto *page = ui::findItem(window, "journalScreen");
        QCOMPARE(page->property("columns").toInt(), columns);
        QVERIFY(ui::isShown(ui::findItem(window, "journalGrid")));
        QVERIFY(!ui::isShown(ui::findItem(window, "journalEmptyState")));
        // The pause lets transitions settle before the screenshot.
        QTest::qWait(300);
        ui::screenshot(window, QString("journal-list-%1-%2").arg(width).arg(themeName()));

        // The extra filter and search checks run only in the wide row, so once per theme.
        if (width == 1200) {
            // A notebook selected shows its actions; a search without matches says so.
            ui::click(window, ui::waitForItem(window, "notebookChip_Psalms"));
            // The rename button shows only once a notebook is selected.
            QTRY_VERIFY(ui::isShown(ui::findItem(window, "renameNotebookButton")));
            // One card, because only "Morning stillness" was filed in Psalms.
            QCOMPARE(state->visibleJournals().size(), 1);
            // The search narrows within the selected notebook, and no entry matches, so the empty
            // state with its search heading appears.
            QVERIFY(ui::typeInto(window, "journalSearch", "nothing like this"));
            QTRY_VERIFY(ui::isShown(ui::findItem(window, "journalEmptyState")));
            QCOMPARE(ui::textOf(window, "journalEmptyHeading"), QString("Nothing matches your search"));
            QTest::qWait(200);
            ui::screenshot(window, "journal-empty-" + themeName());
        }
    }

    // The Letters notebook exists only as the folder text of one seeded entry, never as a created
    // notebook, yet it still gets a chip that filters to that entry.
    void notebookOnlyEntriesCarryGetAChip()
    {
        auto app = open("JournalScreen", {}, QSize(1200, 1000));
        QQuickWindow *window = app->window();
        auto *state = window->findChild<JournalScreenState *>();
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), 10000);
        ui::click(window, ui::waitForItem(window, "notebookChip_Letters"));
        QTRY_COMPARE(state->visibleJournals().size(), 1);
        QCOMPARE(state->visibleJournals().first().toMap().value("title").toString(), QString("Dear Tim"));
    }

    // Checks that the card shows the creation moment in local time, not the stored zone.
    void cardDatesAreLocalDates()
    {
        auto app = open("JournalScreen", {}, QSize(1200, 1000));
        QQuickWindow *window = app->window();
        auto *state = window->findChild<JournalScreenState *>();
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), 10000);
        auto *date = ui::waitForItem(window, "journalCardDate");
        QVERIFY(date);
        // createdAt is an ISO string with milliseconds; it is parsed, moved to local time and
        // formatted with the "yMMMd" skeleton. A stored moment near midnight can fall on another
        // calendar day locally, which this comparison would catch.
        const QString stored = state->visibleJournals().first().toMap().value("createdAt").toString();
        const QDateTime moment = QDateTime::fromString(stored, Qt::ISODateWithMs);
        // On a parse failure the raw stored string is printed.
        QVERIFY2(moment.isValid(), qPrintable(stored));
        QCOMPARE(date->property("text").toString(), formatDate(moment.toLocalTime(), "yMMMd"));
    }

    // Opens the editor with no properties, as for a new entry.
    void notebookSuggestionPickedWithTheMouse()
    {
        auto app = open("JournalEditor", {}, QSize(1200, 1000));
        QQuickWindow *window = app->window();
        auto *state = window->findChild<JournalEditorState *>();
        // The notebooks load asynchronously, so the comparison retries until both are listed,
        // Psalms first.
        QTRY_COMPARE(state->notebooks(), QStringList({"Psalms", "Prayers"}));
        // The notebook field only appears after the details header is clicked.
        ui::click(window, ui::waitForItem(window, "journalDetailsHeader"));
        QVERIFY(ui::waitForItem(window, "journalNotebookField"));
        // Clear the default name by keys, then type part of a name.
        ui::click(window, ui::findItem(window, "journalNotebookField"));
        // Select-all followed by Backspace clears the field's default text by real key events.
        QTest::keySequence(window, QKeySequence::SelectAll);
        QTest::keyClick(window, Qt::Key_Backspace);
        // The letters p then s match Psalms but not Prayers, so only one suggestion should show.
        for (const char c : {'p', 's'})
            QTest::keyClick(window, c);
        auto *suggestion = ui::waitForItem(window, "notebookSuggestion_Psalms");
        QVERIFY2(suggestion, "no suggestion while typing");
        QVERIFY(!ui::shown(window, "notebookSuggestion_Prayers"));
        // Picking the suggestion by mouse must update both the state and the field's own text.
        ui::click(window, suggestion);
        QTRY_COMPARE(state->notebook(), QString("Psalms"));
        QCOMPARE(ui::findItem(window, "journalNotebookField")->property("text").toString(),
                 QString("Psalms"));
    }

    void editorWithPreview()
    {
        // Opens the editor prefilled through its initial properties, including markup of four
        // kinds for the preview.
        auto app = open(
            "JournalEditor",
            {{"title", "Psalm 23"},
             {"content", "The Lord is my **shepherd**; I shall not *want*.\n"
                         "He makes me lie down in ==green pastures==, beside [blue]still waters[/blue]."},
             {"category", "Study"},
             {"folder", "Psalms"}},
            QSize(1200, 1000));
        QQuickWindow *window = app->window();
        auto *state = window->findChild<JournalEditorState *>();
        QVERIFY(state);
        // No existing entry is passed in, so the heading is the new-entry one even though a title
        // is given.
        QCOMPARE(state->heading(), QString("New Journal"));
        // Category and folder are joined by a middle dot.
        QCOMPARE(state->sectionHeading(), QString("Study · Psalms"));
        // The preview starts hidden and is shown through the state, not the toggle button.
        QVERIFY(!ui::isShown(ui::findItem(window, "journalPreview")));
        state->setShowPreview(true);
        QTRY_VERIFY(ui::isShown(ui::findItem(window, "journalPreview")));
        const QString preview = ui::findItem(window, "journalPreviewText")->property("text").toString();
        // Bold markup renders as a span styled with weight 800 that ends just before the word.
        QVERIFY(preview.contains("font-weight:800;\">shepherd</span>"));
        QCOMPARE(ui::findItem(window, "journalPreviewToggle")->property("text").toString(),
                 QString("Hide preview"));

        // Bold on the body's real selection wraps it and the preview follows.
        auto *body = ui::findItem(window, "journalBody");
        // Calls the text edit's select(start, end) on "The Lord is…": T=0, h=1, e=2, space=3, L=4
        // … d=7, and the end of 8 is exclusive, so "Lord" is selected.
        QMetaObject::invokeMethod(body, "select", Q_ARG(int, 4), Q_ARG(int, 8));
        // Emits the tool's clicked signal directly instead of sending a mouse click.
        QMetaObject::invokeMethod(ui::findItem(window, "boldTool"), "clicked");
        // The selected word is wrapped in double asterisks in the state's content.
        QTRY_VERIFY(state->content().startsWith("The **Lord** is"));
        // The preview re-renders from the new content, so "Lord" gets its own span.
        QTRY_VERIFY(
            ui::findItem(window, "journalPreviewText")->property("text").toString().contains(">Lord</span>"));
        QTest::qWait(300);
        ui::screenshot(window, "journal-editor-" + themeName());
    }

    // An entry deleted through its card's menu and the confirmation, by the mouse: the menu and the dialog
    // in the app's style, Cancel keeps the entry, Delete removes it.
    void entryDeletedThroughItsMenu()
    {
        // Each theme run creates and deletes its own entry, so the title carries the theme name.
        const QString title = "To be deleted " + themeName();
        // Created before the page opens, so it is the newest entry and its card comes first.
        await(JournalService::createJournal(JournalService::newId(), title, "Gone soon.", "Prayer", ""));
        auto app = open("JournalScreen", {}, QSize(1200, 1000));
        QQuickWindow *window = app->window();
        auto *state = window->findChild<JournalScreenState *>();
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), 10000);
        QCOMPARE(ui::textOf(window, "journalCardTitle"), title); // the newest card comes first
        // The count before any deletion; Cancel must leave it unchanged and Delete must lower it
        // by one.
        const int before = state->visibleCount();

        // Opens the first card's menu, screenshots it, then picks Delete and waits for the
        // confirmation dialog; it is used once for each answer.
        const auto askToDelete = [&] {
            QVERIFY(ui::click(window, "journalCardMenu"));
            QVERIFY(ui::waitForItem(window, "journalCardDelete"));
            QTest::qWait(300); // the menu's opening transition
            ui::screenshot(window, "journal-card-menu-" + themeName());
            QVERIFY(ui::click(window, "journalCardDelete"));
            QVERIFY(ui::waitForItem(window, "journalDialogConfirm"));
            // Lets the dialog finish opening before it is read or screenshotted.
            QTest::qWait(400);
        };
        askToDelete();
        ui::screenshot(window, "journal-delete-dialog-" + themeName());
        QCOMPARE(ui::textOf(window, "dialogText"),
                 QString("This journal entry will be permanently deleted."));
        // Rejecting must clear the state's dialog and keep the entry.
        QVERIFY(ui::click(window, "dialogReject"));
        QTRY_VERIFY(state->dialog().isEmpty());
        // Lets the dialog finish closing before the count is compared and the menu is opened
        // again.
        QTest::qWait(400);
        QCOMPARE(state->visibleCount(), before);

        // The second attempt confirms.
        askToDelete();
        QVERIFY(ui::click(window, "journalDialogConfirm"));
        // Waits for both the lower count and the end of loading, up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(state->visibleCount() == before - 1 && !state->loading(), 10000);
        QVERIFY(state->dialog().isEmpty());
        // After the deletion completes, no dialog remains and the busy flag is off.
        QVERIFY(!state->dialogBusy());
    }
};

VELORIA_UI_TEST_MAIN(JournalUiTest)
#include "journal_ui_test.moc"
