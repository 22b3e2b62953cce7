// A new user's first day through the whole app on the local stack: sign up by e-mail and the journey, a
// journal entry, a check-in, a saved verse, a post with a comment, a Word Focus session, dark mode; then
// sign out and back in, and everything is still there.
#include "ui_harness.h"

#include "client_test_support.h"
#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/clock.h"
#include "core/navigation/navigator.h"
#include "core/theme/veloria_theme.h"
#include "features/bible/bible_search_screen_state.h"
#include "features/community/comments_screen_state.h"
#include "features/community/community_screen_state.h"
#include "features/community/create_post_screen_state.h"
#include "features/focus/word_focus_screen_state.h"
#include "features/home/home_screen_state.h"
#include "features/journal/journal_editor_state.h"
#include "features/journal/journal_screen_state.h"
#include "services/word_focus_service.h"
#include "shell/app_shell.h"

#include <QAbstractItemModel>

using namespace veloria;

namespace {

// Every state object a page on screen holds: pages a Loader or StackView made are not QObject children of
// the window, so through the visual tree.
template <typename State> void collectStates(QQuickItem *item, QSet<State *> &found)
{
    // Only direct QObject children of this item are taken, so each state is found at the item that
    // owns it; the set drops duplicates.
    for (State *state : item->findChildren<State *>(Qt::FindDirectChildrenOnly))
        found.insert(state);
    // Recursion follows the visual children, which reach pages that the QObject tree does not.
    for (QQuickItem *child : item->childItems())
        collectStates(child, found);
}

// The one live instance of a page's state (a page being replaced may linger until its deferred delete).
template <typename State> State *waitForState(QQuickWindow *window)
{
    // Polls for up to ten seconds and returns null if that time runs out.
    State *found = nullptr;
    const bool one = QTest::qWaitFor(
        [&] {
            QSet<State *> all;
            collectStates(window->contentItem(), all);
            // While a page is being replaced, the old and new states are both present; a size of 2
            // gives no result, and the polling continues until the old one is deleted.
            found = all.size() == 1 ? *all.begin() : nullptr;
            return found != nullptr;
        },
        10000);
    return one ? found : nullptr;
}

// True when any row's value for the key, read as a string, equals the value exactly.
bool listHas(const QVariantList &rows, const QString &key, const QString &value)
{
    return std::any_of(rows.begin(), rows.end(),
                       [&](const QVariant &row) { return row.toMap().value(key).toString() == value; });
}

// Returns the id of the first post view whose content matches exactly; an empty string means the
// post is not in the feed yet.
QString postIdOf(CommunityScreenState *state, const QString &content)
{
    for (const QVariant &view : state->postViews())
        if (view.toMap().value("content").toString() == content)
            return view.toMap().value("id").toString();
    return {};
}

// Return sent to the window submits whichever form field has focus.
void pressEnter(QQuickWindow *window)
{
    QTest::keyClick(window, Qt::Key_Return);
}

} // namespace

// A single test function walks the app in order; the fields hold what the first pass writes and
// what is checked after signing back in.
class NewUserEndToEndTest : public QObject
{
    Q_OBJECT

    QString email = test::randomEmailAddress();
    const QString password = "secret-123";
    const QString journalTitle = "First morning";
    const QString verse = "John 3:16";
    // The current time in milliseconds makes the post text unique, so postIdOf finds this run's
    // post in a feed that others share.
    const QString post =
        "Thankful for this quiet start " + QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString comment = "Amen to that.";
    const QString intention = "Psalm 23, slowly";

private slots:
    // The light theme is forced, so turning on dark mode later is a real change that must persist.
    void initTestCase()
    {
        ui::trapMessages();
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_DIR"))
            QSKIP("needs the local stack fixture");
        VeloriaTheme::instance()->setMode(ThemeMode::Light);
        VeloriaTheme::instance()->finishAnimation();
    }

    void cleanup()
    {
        // The clock is reset even when a case fails after moving it, so the fake time never leaks
        // out of the case.
        Clock::reset();
        VELORIA_NO_MESSAGES();
    }

    void firstDayAndBackAfterSigningOut()
    {
        // Opens the app from its start page, as a user would.
        AppWindow app;
        QQuickWindow *window = app.window();
        QVERIFY(window);
        Navigator &navigator = *Navigator::instance();

        // Sign up by e-mail; the journey follows.
        QQuickItem *create = ui::waitForItem(window, "createAccountButton");
        QVERIFY(create);
        // Create Account leads to the login page, which holds the sign-up form.
        ui::clickWhenSettled(window, create);
        QTRY_COMPARE(navigator.currentPage(), QString("LoginScreen"));
        // Lets the page transition finish before typing into its fields.
        QTest::qWait(700);
        QVERIFY(ui::typeInto(window, "nameField", "Ruth"));
        QVERIFY(ui::typeInto(window, "emailField", email));
        QVERIFY(ui::typeInto(window, "passwordField", password));
        // Enter submits the sign-up; the first-run journey must then lead to the shell on Home.
        pressEnter(window);
        QVERIFY(ui::walkFirstRunJourney(window));
        QVERIFY(ui::showsShellOnHome(window));
        auto *shell = waitForState<AppShellState>(window);
        QVERIFY(shell);
        // The shell's page name is kept, because each flow below must return to it.
        const QString shellPage = navigator.currentPage(); // the page that holds the shell

        // A journal entry through the Write button and the editor.
        shell->changeTab(1);
        QVERIFY(waitForState<JournalScreenState>(window));
        ui::clickWhenSettled(window, ui::waitForItem(window, "writeButton"));
        QTRY_COMPARE(navigator.currentPage(), QString("JournalEditor"));
        auto *editor = waitForState<JournalEditorState>(window);
        QVERIFY(editor);
        editor->setTitle(journalTitle);
        editor->setContent("Be still, and know that I am God.");
        ui::clickWhenSettled(window, ui::waitForItem(window, "journalSaveButton"));
        // Saving leaves the editor for the shell; the server round trip gets ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(navigator.currentPage(), shellPage, 10000);
        auto *journal = waitForState<JournalScreenState>(window);
        // The new title must appear in the journal list.
        QTRY_VERIFY_WITH_TIMEOUT(listHas(journal->journals(), "title", journalTitle), 10000);

        // The check-in on Home.
        shell->changeTab(0);
        auto *home = waitForState<HomeScreenState>(window);
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(!home->loading(), 10000);
        // A mood tap saves the check-in; the wait holds until it exists and saving is over.
        ui::clickWhenSettled(window, ui::waitForItem(window, "mood_grateful"));
        QTRY_VERIFY_WITH_TIMEOUT(home->checkIn().has_value() && !home->saving(), 10000);
        QTRY_VERIFY(ui::isShown(ui::findItem(window, "checkInPanel")));
        ui::screenshot(window, "e2e-walk-home-checked-in");

        // Search a verse and save it.
        shell->changeTab(2);
        auto *bible = waitForState<BibleSearchScreenState>(window);
        QVERIFY(bible);
        QQuickItem *field = ui::waitForItem(window, "searchField");
        QVERIFY(field);
        // The verse is set on both the field and the state's searchText property before the search
        // button is clicked.
        field->setProperty("text", verse);
        bible->setProperty("searchText", verse);
        ui::clickWhenSettled(window, ui::findItem(window, "searchButton"));
        // The search is done only when loading has ended and the reference shown is the one
        // searched.
        QTRY_VERIFY_WITH_TIMEOUT(!bible->loading() && bible->currentReference() == verse, 10000);
        // Count before saving, to check that exactly one verse was added.
        const int saved = bible->savedCount();
        ui::screenshot(window, "e2e-walk-verse");
        bible->save(); // its button sits below the fold of the shell's window
        QTRY_COMPARE_WITH_TIMEOUT(bible->savedCount(), saved + 1, 10000);

        // A post, and a comment on it.
        shell->changeTab(3);
        auto *community = waitForState<CommunityScreenState>(window);
        QVERIFY(community);
        // The community guide greets a first visit.
        QTRY_COMPARE_WITH_TIMEOUT(navigator.currentPage(), QString("CommunityGuide"), 10000);
        // Closing the guide returns to the shell.
        ui::clickWhenSettled(window, ui::waitForItem(window, "guideCloseButton"));
        QTRY_COMPARE(navigator.currentPage(), shellPage);
        ui::clickWhenSettled(window, ui::waitForItem(window, "postButton"));
        QTRY_COMPARE(navigator.currentPage(), QString("CreatePostScreen"));
        auto *composer = waitForState<CreatePostScreenState>(window);
        QVERIFY(composer);
        // The post text is set on the composer state, then published by its button.
        composer->setContent(post);
        ui::clickWhenSettled(window, ui::waitForItem(window, "publishButton"));
        QTRY_COMPARE_WITH_TIMEOUT(navigator.currentPage(), shellPage, 10000);
        // Waits until the feed contains the new post, so its id can be read.
        QTRY_VERIFY_WITH_TIMEOUT(!postIdOf(community, post).isEmpty(), 10000);
        // The comments page opens through the navigator with the post's id.
        navigator.open("CommentsScreen", {{"postId", postIdOf(community, post)}});
        auto *comments = waitForState<CommentsScreenState>(window);
        QVERIFY(comments);
        QTRY_VERIFY_WITH_TIMEOUT(!comments->loading(), 10000);
        comments->setInput(comment);
        ui::clickWhenSettled(window, ui::waitForItem(window, "sendButton"));
        // One comment, the one just sent.
        QTRY_COMPARE_WITH_TIMEOUT(comments->commentsModel()->rowCount(), 1, 10000);
        ui::screenshot(window, "e2e-walk-comment");
        // Pops the comments page back to the shell.
        navigator.pop();
        QTRY_COMPARE(navigator.currentPage(), shellPage);

        // A Word Focus session, run to its end and completed with a reflection.
        shell->openWordFocus();
        QTRY_COMPARE(navigator.currentPage(), QString("WordFocusScreen"));
        auto *focus = waitForState<WordFocusScreenState>(window);
        QVERIFY(focus);
        QTRY_VERIFY_WITH_TIMEOUT(!focus->loading(), 10000);
        // Chooses ten minutes and types the intention, then begins the session.
        ui::clickWhenSettled(window, ui::waitForItem(window, "minutes10"));
        QVERIFY(ui::typeInto(window, "intentionFieldInput", intention));
        ui::clickWhenSettled(window, ui::waitForItem(window, "beginButton"));
        QTRY_COMPARE_WITH_TIMEOUT(focus->phase(), QString("running"), 10000);
        // Blocks on the coroutine until the active session is loaded from the service.
        const auto running = QCoro::waitFor(WordFocusService::loadActive());
        QVERIFY(running);
        // Moves the app clock one second past the session's end, so the screen finishes without
        // ten real minutes of waiting.
        Clock::set(running->endsAt().addSecs(1));
        QTRY_COMPARE(focus->phase(), QString("finished"));
        QQuickItem *summary = ui::waitForItem(window, "summaryField");
        QVERIFY(summary);
        // The reflection is written straight to the field's text.
        summary->setProperty("text", "The Lord leads; I follow.");
        ui::clickWhenSettled(window, ui::waitForItem(window, "completeButton"));
        // The dialog is found by object name among the window's QObject descendants.
        auto *done = window->findChild<QObject *>("doneDialog");
        QVERIFY(done);
        QTRY_VERIFY_WITH_TIMEOUT(done->property("visible").toBool(), 10000);
        // The real clock is restored before the dialog is accepted, so everything after this runs
        // on real time.
        Clock::reset();
        QMetaObject::invokeMethod(done, "accept");
        QTRY_COMPARE(navigator.currentPage(), shellPage);

        // Dark mode in the settings, then sign out.
        shell->openSettings();
        QTRY_COMPARE(navigator.currentPage(), QString("SettingsScreen"));
        // The dark-mode tile switches the theme; finishing the animation gives a settled
        // screenshot.
        ui::clickWhenSettled(window, ui::waitForItem(window, "tileDarkMode"));
        QTRY_VERIFY(VeloriaTheme::instance()->isDark());
        VeloriaTheme::instance()->finishAnimation();
        QTest::qWait(300);
        ui::screenshot(window, "e2e-walk-settings-dark");
        // Logging out must return to the login page and leave no session.
        ui::clickWhenSettled(window, ui::waitForItem(window, "tileLogout"));
        QTRY_COMPARE_WITH_TIMEOUT(navigator.currentPage(), QString("LoginScreen"), 10000);
        QTRY_VERIFY(!BackendClient::instance().auth().currentSession());

        // Back in with the same e-mail and password.
        QTest::qWait(700);
        // The same address and password sign back in; no name field is needed this time.
        QVERIFY(ui::typeInto(window, "emailField", email));
        QVERIFY(ui::typeInto(window, "passwordField", password));
        pressEnter(window);
        QVERIFY(ui::showsShellOnHome(window));
        // Dark mode must survive signing out and back in.
        QVERIFY(VeloriaTheme::instance()->isDark());
        // Signing in builds a new shell, so the state is looked up again.
        shell = waitForState<AppShellState>(window);
        QVERIFY(shell);

        home = waitForState<HomeScreenState>(window);
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(!home->loading(), 10000);
        // The morning check-in must be the one saved before, with the grateful mood.
        QVERIFY(home->checkIn().has_value());
        QCOMPARE(home->checkIn()->mood(), QString("grateful"));
        QTRY_VERIFY(ui::isShown(ui::findItem(window, "checkInPanel")));
        ui::screenshot(window, "e2e-walk-home-after-sign-in");

        shell->changeTab(1);
        journal = waitForState<JournalScreenState>(window);
        QVERIFY(journal);
        QTRY_VERIFY_WITH_TIMEOUT(listHas(journal->journals(), "title", journalTitle), 10000);

        shell->changeTab(2);
        bible = waitForState<BibleSearchScreenState>(window);
        QVERIFY(bible);
        // The saved verse must be among the verses shown.
        QTRY_VERIFY_WITH_TIMEOUT(listHas(bible->shownVerses(), "reference", verse), 10000);

        shell->changeTab(3);
        community = waitForState<CommunityScreenState>(window);
        QVERIFY(community);
        // The post must still be in the feed, and its single comment must load.
        QTRY_VERIFY_WITH_TIMEOUT(!postIdOf(community, post).isEmpty(), 10000);
        QTest::qWait(500);
        ui::screenshot(window, "e2e-walk-community-after-sign-in");
        navigator.open("CommentsScreen", {{"postId", postIdOf(community, post)}});
        comments = waitForState<CommentsScreenState>(window);
        QVERIFY(comments);
        QTRY_COMPARE_WITH_TIMEOUT(comments->commentsModel()->rowCount(), 1, 10000);
        navigator.pop();
        QTRY_COMPARE(navigator.currentPage(), shellPage);

        shell->openWordFocus();
        QTRY_COMPARE(navigator.currentPage(), QString("WordFocusScreen"));
        // The archive button leads to the session history.
        ui::clickWhenSettled(window, ui::waitForItem(window, "archiveButton"));
        QTRY_COMPARE(navigator.currentPage(), QString("WordFocusHistory"));
        auto *archive = waitForState<WordFocusHistoryState>(window);
        QVERIFY(archive);
        QTRY_VERIFY_WITH_TIMEOUT(!archive->loading(), 10000);
        QVERIFY(!archive->failed());
        // Exactly one session, the one finished above, carrying its intention.
        QCOMPARE(archive->records().size(), 1);
        QCOMPARE(archive->records().first().toMap().value("intention").toString(), intention);
        QTest::qWait(500);
        ui::screenshot(window, "e2e-walk-archive-after-sign-in");
    }
};

VELORIA_UI_TEST_MAIN(NewUserEndToEndTest)
#include "new_user_e2e_ui_test.moc"
