// The Bible section against the local stack, light and dark: a search result with note and highlight saved
// to the list, the error cards, the filters and the Faith Progress view.
#include "ui_harness.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/navigation/navigator.h"
#include "core/theme/veloria_theme.h"
#include "features/bible/bible_search_screen_state.h"
#include "features/progress/faith_progress_state.h"
#include "services/faith_activity_service.h"
#include "task_wait.h"
#include "test_support.h"

using namespace veloria;
using veloria::test::await;

// A single signed-in user, created in initTestCase with two recorded activities, drives one Bible
// window through search, saving, filters, error cards and the progress view. The steps run in a
// fixed order because each builds on the state the previous one left.
class BibleUiTest : public QObject
{
    Q_OBJECT

    static std::unique_ptr<AppWindow> open()
    {
        // The Bible search page opens on its own, without the app shell around it.
        auto app =
            std::make_unique<AppWindow>(Navigator::instance()->pageUrl("BibleSearchScreen"), QVariantMap{});
        QTest::qWaitForWindowExposed(app->window());
        return app;
    }

    static QString text(QQuickWindow *window, const QString &objectName)
    {
        auto *item = ui::findItem(window, objectName);
        // A missing item yields an empty string, so a comparison fails cleanly instead of crashing
        // on null.
        return item ? item->property("text").toString() : QString();
    }

    static void setDark(bool dark)
    {
        // System mode takes its darkness from the desktop flag. finishAnimation lets the colours
        // settle at once instead of fading.
        ui::setSystemDark(dark);
        VeloriaTheme::instance()->setMode(ThemeMode::System);
        VeloriaTheme::instance()->finishAnimation();
    }

    // The page as it is now, light and dark; the theme switches while the window is open.
    static void screenshots(QQuickWindow *window, const QString &name)
    {
        // Light is taken first, then dark. The loop then returns to light so the steps that follow
        // always start light.
        for (const bool dark : {false, true}) {
            setDark(dark);
            // The pause gives the window time to redraw in the new colours before the grab.
            QTest::qWait(250);
            ui::screenshot(window, name + (dark ? "-dark" : "-light"));
        }
        setDark(false);
    }

    static int shownCount(QQuickItem *root, const QString &objectName)
    {
        // The bool converts to 1 or 0, so a matching, shown root counts once. Children are counted
        // recursively, and hidden copies with the same name are left out.
        int count = root->objectName() == objectName && ui::isShown(root);
        for (QQuickItem *child : root->childItems())
            count += shownCount(child, objectName);
        return count;
    }

    static void searchFor(QQuickWindow *window, BibleSearchScreenState *state, const QString &reference)
    {
        // As typed: the field's edits go to the state.
        ui::findItem(window, "searchField")->setProperty("text", reference);
        state->setProperty("searchText", reference);
        // The spy exists before the click, so a search that finishes quickly still gets counted.
        QSignalSpy searched(state, &BibleSearchScreenState::searched);
        ui::click(window, ui::findItem(window, "searchButton"));
        QTRY_VERIFY_WITH_TIMEOUT(searched.count() > 0, 10000);
        // The short pause lets the view catch up with the state after the signal.
        QTest::qWait(200);
    }

private slots:
    void initTestCase()
    {
        ui::trapMessages();
        setDark(false);
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_DIR"))
            QSKIP("needs the local stack fixture");
        await(BackendClient::instance().initialize());
        // A fresh user means the saved list and the activity history belong to this test alone.
        const auto user = test::signUpUser(test::randomEmail());
        ui::signIn(user);
        // One check-in and 25 Word Focus minutes are recorded here. faithProgressView later
        // expects a one-day streak and the line "Word Focus minutes: 25".
        await(FaithActivityService::record("check_in", 1, "daily-check-in"));
        await(FaithActivityService::record("word_focus", 25, "session-1"));
        await(FaithActivityService::load());
    }

    void cleanup() { VELORIA_NO_MESSAGES(); }

    // One window for the whole tab: a theme switch after a closed window trips the animation driver.
    void bibleTab()
    {
        auto app = open();
        QQuickWindow *window = app->window();
        auto *state = window->findChild<BibleSearchScreenState *>();
        QVERIFY(state);
        searchSaveAndFilter(window, state);
        // A failed QVERIFY inside a helper returns only from that helper, so the tab checks for
        // failure before starting the next step.
        if (QTest::currentTestFailed())
            return;
        errorCards(window, state);
        if (QTest::currentTestFailed())
            return;
        faithProgressView(window);
    }

private:
    void searchSaveAndFilter(QQuickWindow *window, BibleSearchScreenState *state)
    {
        // The placeholder or a non-empty list are both accepted, whichever the state currently
        // holds.
        QVERIFY(ui::isShown(ui::findItem(window, "emptySaved")) || state->savedCount() > 0);

        searchFor(window, state, "John 3:16");
        QVERIFY(ui::isShown(ui::findItem(window, "resultCard")));
        QCOMPARE(text(window, "resultReference"), QString("John 3:16"));
        QVERIFY(text(window, "resultText").contains("God so loved the world"));
        ui::findItem(window, "noteField")->setProperty("text", "  Read this slowly ");
        // The note reaches the state untrimmed, leading and trailing spaces included.
        QCOMPARE(state->property("noteText").toString(), QString("  Read this slowly "));
        ui::click(window, ui::findItem(window, "highlightSwitch"));
        QVERIFY(state->property("highlight").toBool());
        screenshots(window, "bible-result");

        const int before = state->savedCount();
        // The spy is in place before the click because the save's completion is signalled by
        // savedLoaded.
        QSignalSpy loaded(state, &BibleSearchScreenState::savedLoaded);
        ui::click(window, ui::findItem(window, "saveButton"));
        QVERIFY(loaded.wait(10000));
        QTRY_COMPARE(text(window, "snackbarText"), QString("Verse saved"));
        QCOMPARE(state->savedCount(), before + 1);
        // A successful save clears the note and switches the highlight off, but leaves the verse
        // on screen.
        QCOMPARE(state->property("noteText").toString(), QString());
        QVERIFY(!state->property("highlight").toBool());
        QVERIFY(ui::isShown(ui::findItem(window, "resultCard"))); // the result stays

        // A new search hides the result while it runs, switches the highlight off and keeps a typed note.
        state->setProperty("noteText", QString("keep me"));
        state->setProperty("highlight", true);
        QSignalSpy searched(state, &BibleSearchScreenState::searched);
        // A topic fills the search text and starts a search at once. The checks that follow run
        // while that search is still in flight.
        ui::click(window, ui::findItem(window, "topicPeace"));
        QCOMPARE(state->property("searchText").toString(), QString("Philippians 4:6-7"));
        QVERIFY(state->loading());
        QVERIFY(!ui::isShown(ui::findItem(window, "resultCard")));
        QVERIFY(!state->property("highlight").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(searched.count() > 0, 10000);
        QCOMPARE(state->currentReference(), QString("Philippians 4:6-7"));
        QCOMPARE(state->property("noteText").toString(), QString("keep me"));
        state->setProperty("noteText", QString());

        // "Journal" switches the shell this page lives in to Journal; it never pushes a second shell (here
        // the page stands alone, so nothing else happens).
        QSignalSpy pushed(Navigator::instance(), &Navigator::pushed);
        ui::click(window, ui::findItem(window, "journalButton"));
        QTest::qWait(300);
        QCOMPARE(pushed.count(), 0);
        QTest::qWait(300);

        // Highlights and notes both pass the new verse.
        for (const QString filter : {"highlights", "notes", "all"}) {
            ui::click(window, ui::findItem(window, "filter_" + filter));
            QCOMPARE(state->savedFilter(), filter);
            QVERIFY(shownCount(window->contentItem(), "savedVerse") >= 1);
        }
        // Scrolled down to the saved list for the picture.
        auto *flick = ui::findItem(window, "bibleFlick");
        auto *savedCard = ui::findItem(window, "savedVerse");
        // The card's position is mapped into the flickable's content coordinates. Setting contentY
        // 120 above that brings the saved list into view with a margin, and contentY goes back to
        // 0 afterwards.
        const QPointF at =
            savedCard->mapToItem(flick->property("contentItem").value<QQuickItem *>(), QPointF(0, 0));
        flick->setProperty("contentY", at.y() - 120);
        screenshots(window, "bible-saved");
        flick->setProperty("contentY", 0);
    }

    void errorCards(QQuickWindow *window, BibleSearchScreenState *state)
    {
        // A blank reference is caught before any request, with a hint message.
        searchFor(window, state, "   ");
        QCOMPARE(text(window, "errorText"), QString("Enter a Bible reference like Romans 8:28."));
        // An unknown reference ends in the generic load error, and the result card stays hidden.
        searchFor(window, state, "Nowhere 99:99");
        QVERIFY(ui::isShown(ui::findItem(window, "errorCard")));
        QCOMPARE(text(window, "errorText"),
                 QString("Unable to load verse. Please check your network and try again."));
        QVERIFY(!ui::isShown(ui::findItem(window, "resultCard")));
        screenshots(window, "bible-error");
    }

    void faithProgressView(QQuickWindow *window)
    {
        // The second segment swaps the search view for Faith Progress in the same window.
        ui::click(window, ui::findItem(window, "segment1"));
        auto *progress = window->findChild<FaithProgressState *>();
        QVERIFY(progress);
        QTRY_VERIFY(!progress->loading());
        QVERIFY(ui::isShown(ui::findItem(window, "faithProgress")));
        QVERIFY(!ui::isShown(ui::findItem(window, "searchField")));
        // The one check-in recorded in initTestCase gives a one-day streak.
        QVERIFY(text(window, "streakLine").startsWith("1 day streak · Best "));
        QVERIFY(progress->dayLines().contains("Word Focus minutes: 25"));
        // Activity recorded elsewhere shows up without reopening the panel.
        await(FaithActivityService::record("planner", 1, "task-ui"));
        // The list updates by itself after the new record, so the wait polls instead of reopening
        // the view.
        QTRY_VERIFY(progress->dayLines().contains("Tasks completed: 1"));
        screenshots(window, "bible-progress");
        // The first segment brings the search field back.
        ui::click(window, ui::findItem(window, "segment0"));
        QVERIFY(ui::isShown(ui::findItem(window, "searchField")));
    }
};

VELORIA_UI_TEST_MAIN(BibleUiTest)
#include "bible_ui_test.moc"
