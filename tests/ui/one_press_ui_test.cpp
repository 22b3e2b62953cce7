// One press, one action: every write action pressed twice quickly (a double click, or the key pressed twice)
// against a backend that answers slowly sends one write. The proxy in front of the stack holds every answer
// back, so the second press lands while the first write is still running. Sections add their rows.
#include "ui_harness.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/clock.h"
#include "core/navigation/navigator.h"
#include "features/reminders/reminders_screen_state.h"
#include "models/saved_verse_model.h"
#include "services/community_service.h"
#include "services/journal_service.h"
#include "services/notebook_service.h"
#include "services/planner_service.h"
#include "services/profile_service.h"
#include "services/saved_verse_service.h"
#include "services/word_focus_service.h"
#include "slow_proxy.h"
#include "task_wait.h"
#include "test_support.h"

#include <QScopeGuard>
#include <QUuid>

using namespace veloria;
using veloria::test::await;

// Each test function opens its own page against the shared proxy and signed-in user from
// initTestCase, clears the proxy's request log just before the double press, then counts what
// reached the backend.
class OnePressUiTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SlowProxy> proxy;
    // userId is the signed-up user's id and filters every SQL count; ownPost is the id of the one
    // post made in initTestCase, which carries the comment edited in sectionWriteSentOnce.
    QString userId, ownPost;

    // Counts only the test user's rows. The table name and id are pasted into the SQL text, so
    // table must name a table with a user_id column; output that is not a number reads as 0.
    int rows(const QString &table) const
    {
        return test::psql(QString("select count(*) from %1 where user_id = '%2'").arg(table, userId)).toInt();
    }

    // The mood chip, reached the way a keyboard user reaches it: Tab from the top of the page.
    static bool tabTo(QQuickWindow *window, QQuickItem *item)
    {
        // At most 40 Tabs: it stops at the first press that gives the item focus, and returns
        // false if 40 presses never reach it.
        for (int i = 0; i < 40 && !item->hasActiveFocus(); ++i)
            ui::pressKey(window, Qt::Key_Tab);
        return item->hasActiveFocus();
    }

    // A quick double press on the item: a double click, or Space pressed twice once it has the focus.
    static void pressTwice(QQuickWindow *window, QQuickItem *item, bool byKeyboard)
    {
        // The mouse path is a single double click; no focus is set first.
        if (!byKeyboard) {
            ui::doubleClick(window, item);
            return;
        }
        // Focus is put on the item directly, so both Space presses land on it however far it is
        // from the page's first control.
        item->forceActiveFocus(Qt::TabFocusReason); // the key path of a focused control, not the Tab walk
        ui::pressKey(window, Qt::Key_Space);
        ui::pressKey(window, Qt::Key_Space);
    }

private slots:
    // Messages are trapped before anything else, so warnings raised during setup are caught too.
    void initTestCase()
    {
        ui::trapMessages();
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_DIR"))
            QSKIP("needs the local stack fixture");
        // Every answer is held back by the proxy's delay (read back later through delayMs), which
        // is what lets a second press arrive while the first write is pending.
        proxy = std::make_unique<test::SlowProxy>(QUrl(test::readStack().url), 900);
        // The client file is written from the proxy's JSON before the backend client is
        // initialized, so the app's requests go through the proxy and can be counted there.
        ui::writeClientFile(proxy->clientJson());
        await(BackendClient::instance().initialize());
        const auto user = test::signUpUser(test::randomEmail());
        userId = user.id;
        // The profile row is written straight into the database, so it is there before the user
        // signs in.
        test::psql(QString("insert into profiles (id, username) values ('%1', 'Lydia');").arg(userId));
        ui::signIn(user);
        // These setup writes pass through the slow proxy too; each await blocks until its answer
        // arrives.
        await(CommunityService::createPost("Pray for the harvest.", "prayer", "public"));
        // At this point the user has posted only once, so the first of their posts is the one just
        // created.
        ownPost = await(ProfileService::getUserPosts(user.id)).first().id;
        await(CommunityService::createComment(ownPost, "Amen to that."));
    }

    void cleanup() { VELORIA_NO_MESSAGES(); }

    // One row reaches the chip through the Tab walk, the other by mouse.
    void checkInSavedOnce_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("double click on a mood") << false;
        QTest::newRow("Space twice on a focused mood") << true;
    }
    void checkInSavedOnce()
    {
        QFETCH(bool, byKeyboard);
        auto app = ui::openPage("HomeScreen", {}, {1100, 900});
        QQuickWindow *window = app->window();
        // Each row presses a different mood chip.
        QQuickItem *mood = ui::waitForItem(window, byKeyboard ? "mood_peaceful" : "mood_grateful", 15000);
        QVERIFY(mood);
        // The page's first loads are allowed to go out before the log is cleared, so only requests
        // caused by the presses are counted.
        QTest::qWait(300);
        proxy->clearRequests();
        // Unlike pressTwice, the keyboard row reaches the chip by Tab from the top of the page,
        // then presses Space twice.
        if (byKeyboard) {
            QVERIFY(tabTo(window, mood));
            ui::pressKey(window, Qt::Key_Space);
            ui::pressKey(window, Qt::Key_Space);
        } else {
            ui::doubleClick(window, mood);
        }
        // Both presses are in; the first write's answer takes the proxy's delay.
        QTest::qWait(3 * proxy->delayMs());
        // The saving indicator must be gone, so the check-in has finished before the requests are
        // counted.
        QTRY_VERIFY_WITH_TIMEOUT(!ui::shown(window, "checkInSaving"), 15000);
        // Exactly one POST to the check-ins table, whichever way the chip was pressed.
        QCOMPARE(proxy->requests("POST", "/rest/v1/faith_check_ins"), 1);
    }

    // Each row names the page, the field typed into, the button double-clicked, the table counted
    // in the database, and the REST path counted at the proxy.
    void writeStoredOnce_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("post") << "CreatePostScreen"
                              << "postText"
                              << "publishButton"
                              << "posts" << QByteArray("/rest/v1/posts");
        QTest::newRow("comment") << "CommentsScreen"
                                 << "commentInput"
                                 << "sendButton"
                                 << "comments" << QByteArray("/rest/v1/comments");
        QTest::newRow("task add") << "PlannerScreen"
                                  << "newTaskField"
                                  << "addTaskButton"
                                  << "tasks" << QByteArray("/rest/v1/tasks");
        QTest::newRow("feedback send") << "FeedbackScreen"
                                       << "feedbackMessage"
                                       << "sendFeedbackButton"
                                       << "app_feedback" << QByteArray("/rest/v1/app_feedback");
        QTest::newRow("journal save") << "JournalEditor"
                                      << "journalTitleField"
                                      << "journalSaveButton"
                                      << "journals" << QByteArray("/rest/v1/journals");
    }
    void writeStoredOnce()
    {
        QFETCH(QString, page);
        QFETCH(QString, field);
        QFETCH(QString, button);
        QFETCH(QString, table);
        QFETCH(QByteArray, path);
        QVariantMap properties;
        // The comments page needs an existing post: one with a fresh UUID is inserted by SQL and
        // passed in as postId.
        if (page == "CommentsScreen") {
            const QString post = QUuid::createUuid().toString(QUuid::WithoutBraces);
            test::psql(QString("insert into posts (id, user_id, content) values ('%1', '%2', 'Morning');")
                           .arg(post, userId));
            properties = {{"postId", post}};
        }
        auto app = ui::openPage(page, properties, {1200, 900});
        QQuickWindow *window = app->window();
        QVERIFY(ui::waitForItem(window, field, 15000));
        // Two delays (1.8 s) let the page's first reads answer, so their results cannot land after
        // the typing and overwrite it.
        QTest::qWait(2 * proxy->delayMs()); // the page's first reads are in
        QVERIFY(ui::typeInto(window, field, "Grace upon grace"));
        QQuickItem *press = ui::waitForItem(window, button);
        QVERIFY(press);
        // The baseline is taken before the press; rows left by earlier rows or by initTestCase are
        // not counted.
        const int before = rows(table);
        proxy->clearRequests();
        ui::doubleClick(window, press);
        // Waits up to 15 s for the first write to be stored.
        QTRY_COMPARE_WITH_TIMEOUT(rows(table), before + 1, 15000);
        // A second write would start only after the first one's slow answer: give it that long to show.
        QTest::qWait(3 * proxy->delayMs());
        // The write is checked in two places: exactly one new row in the database, and exactly one
        // POST through the proxy.
        QCOMPARE(rows(table), before + 1);
        QCOMPARE(proxy->requests("POST", path), 1);
    }

    // The journal's and the planner's other writes (a double click on a button after typing is above): the
    // page, what leads to the press, the press, then the one request that must reach the backend.
    void journalAndPlannerWriteOnce_data()
    {
        // Each row gives the action, whether it is pressed by keyboard, and the one HTTP method
        // and path that must appear exactly once.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("task add, Enter twice in the field")
            << "addTaskEnter" << true << QByteArray("POST") << QByteArray("/rest/v1/tasks");
        QTest::newRow("task tick") << "tick" << false << QByteArray("PATCH") << QByteArray("/rest/v1/tasks");
        QTest::newRow("task delete") << "deleteTask" << false << QByteArray("DELETE")
                                     << QByteArray("/rest/v1/tasks");
        QTest::newRow("schedule save")
            << "schedule" << false << QByteArray("PATCH") << QByteArray("/rest/v1/tasks");
        QTest::newRow("schedule save, Space twice")
            << "schedule" << true << QByteArray("PATCH") << QByteArray("/rest/v1/tasks");
        QTest::newRow("day save") << "saveDay" << false << QByteArray("POST")
                                  << QByteArray("/rest/v1/planner_days");
        QTest::newRow("notebook create")
            << "createNotebook" << false << QByteArray("POST") << QByteArray("/rest/v1/journal_notebooks");
        QTest::newRow("notebook rename")
            << "renameNotebook" << false << QByteArray("PATCH") << QByteArray("/rest/v1/journal_notebooks");
        QTest::newRow("notebook rename, Enter twice in the name")
            << "renameNotebook" << true << QByteArray("PATCH") << QByteArray("/rest/v1/journal_notebooks");
        QTest::newRow("entry delete")
            << "deleteEntry" << false << QByteArray("DELETE") << QByteArray("/rest/v1/journals");
    }
    void journalAndPlannerWriteOnce()
    {
        QFETCH(QString, action);
        QFETCH(bool, byKeyboard);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        // Notebook and journal-entry actions run on the journal page; every other action runs on
        // the planner page.
        const bool planner =
            action != "createNotebook" && action != "renameNotebook" && action != "deleteEntry";
        // The millisecond timestamp makes the title unique per row, so the notebook chip looked up
        // by its name ("notebookChip_" + title) belongs to this row's notebook.
        const QString title = "Once " + QString::number(QDateTime::currentMSecsSinceEpoch());
        // Every planner action except adding a task seeds a task for the clock's current day, so a
        // task tile is there to tick, delete or schedule.
        if (planner && action != "addTaskEnter")
            await(PlannerService::addTask(title, Clock::now()));
        // Renaming needs an existing notebook, and deleting needs an existing entry; both are made
        // through the services before the page opens.
        if (action == "renameNotebook")
            await(NotebookService::create(title));
        if (action == "deleteEntry")
            await(
                JournalService::createJournal(JournalService::newId(), title, "Words", "Prayer", QString()));

        auto app = ui::openPage(planner ? "PlannerScreen" : "JournalScreen", {}, {1100, 1000});
        QQuickWindow *window = app->window();
        QQuickItem *target = nullptr;
        // The field itself is the target: the task is added by pressing Return in it.
        if (action == "addTaskEnter") {
            QVERIFY(ui::typeInto(window, "newTaskField", title));
            target = ui::findItem(window, "newTaskField");
        } else if (action == "tick" || action == "deleteTask" || action == "schedule") {
            // The first task tile found is used; schedule opens its dialog by clicking the tile,
            // while tick and delete use the tile's own buttons.
            QQuickItem *tile = ui::waitForItem(window, "taskTile", 15000);
            QVERIFY(tile);
            if (action == "schedule") {
                ui::click(window, tile);
                target = ui::waitForItem(window, "scheduleSave");
                QTest::qWait(400); // the dialog's opening transition
            } else {
                target = ui::findItem(window, action == "tick" ? "taskCheck" : "taskDelete");
            }
        } else if (action == "saveDay") {
            QVERIFY(ui::typeInto(window, "note_daily_focus", title));
            auto *flick = ui::findItem(window, "plannerFlick");
            // Scrolls to the very bottom: contentY = contentHeight − height. For example, content
            // 2600 px tall in a 1000 px view gives 1600.
            flick->setProperty("contentY", flick->property("contentHeight").toReal() - flick->height());
            target = ui::waitForItem(window, "savePlannerButton");
        } else if (action == "createNotebook") {
            // The new-notebook dialog opens with the name field, and after the 400 ms transition
            // typeText goes to whatever has focus.
            QVERIFY(ui::click(window, "newNotebookChip", 15000));
            QVERIFY(ui::waitForItem(window, "notebookNameField"));
            QTest::qWait(400);
            ui::typeText(window, title);
            target = ui::findItem(window, "notebookNameSave");
        } else if (action == "renameNotebook") {
            QVERIFY(ui::click(window, "notebookChip_" + title, 15000));
            QVERIFY(ui::click(window, "renameNotebookButton"));
            QVERIFY(ui::waitForItem(window, "notebookNameField"));
            QTest::qWait(400);
            // Select All first, so the typed text replaces the old name rather than adding to it.
            ui::pressKeys(window, QKeySequence::SelectAll);
            ui::typeText(window, title + " renamed");
            // The keyboard row presses Return in the name field; the mouse row double-clicks the
            // save button.
            target = ui::findItem(window, byKeyboard ? "notebookNameField" : "notebookNameSave");
        } else if (action == "deleteEntry") {
            QVERIFY(ui::click(window, "journalCardMenu", 15000));
            QVERIFY(ui::click(window, "journalCardDelete"));
            // Deletion goes through a confirmation dialog, and its confirm button is what gets
            // pressed twice.
            target = ui::waitForItem(window, "journalDialogConfirm");
            QTest::qWait(400);
        }
        QVERIFY(target);
        // The seed writes and the page's loads are cleared from the log, so only the presses are
        // counted.
        QTest::qWait(300);
        proxy->clearRequests();
        // Return is sent to the window and goes to the already focused field. Every other row,
        // including "schedule save, Space twice", goes through pressTwice.
        if (action == "addTaskEnter" || (action == "renameNotebook" && byKeyboard)) {
            ui::pressKey(window, Qt::Key_Return);
            ui::pressKey(window, Qt::Key_Return);
        } else {
            pressTwice(window, target, byKeyboard);
        }
        // Both presses are in; the write's answer takes the proxy's delay.
        QTest::qWait(4 * proxy->delayMs());
        // The count covers every request with this method and path, so an extra PATCH to tasks
        // from any source would fail the row.
        QCOMPARE(proxy->requests(method, path), 1);
    }

    // Writes the device keeps (reminders, Word Focus sessions), pressed twice with a double click: one
    // save said, one session running, one study in the archive.
    void deviceWriteOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("reminders save") << "saveReminders";
        QTest::newRow("Word Focus start") << "beginButton";
        QTest::newRow("Word Focus complete") << "completeButton";
    }
    void deviceWriteOnce()
    {
        QFETCH(QString, action);
        // Any running Word Focus session is ended first, so the start row begins fresh and no
        // earlier row leaves a session behind.
        await(WordFocusService::cancel());
        // The guard puts the clock back when the function returns, whether it finishes or a failed
        // check leaves early.
        const auto resetClock = qScopeGuard([] { Clock::reset(); });
        if (action == "completeButton") {
            // For completion, a session is started and the clock is set 5 s past its end, so the
            // page opens on a session whose time is over.
            const WordFocusSession session = await(WordFocusService::start(10, "Romans 8"));
            Clock::set(session.endsAt().addSecs(5));
        }
        // The archive size before the press; the complete row expects it to grow by exactly one.
        const int archived = await(WordFocusService::history()).size();
        auto app =
            ui::openPage(action == "saveReminders" ? "RemindersScreen" : "WordFocusScreen", {}, {1100, 900});
        QQuickWindow *window = app->window();
        // The action string is also the objectName of the button to press.
        QQuickItem *target = ui::waitForItem(window, action, 15000);
        QVERIFY(target);
        if (action == "completeButton")
            QVERIFY(ui::typeInto(window, "summaryField", "He who began a good work will finish it."));
        // The reminders' button ends a long page: the wheel brings it into view.
        for (int i = 0; i < 40 && target->mapToScene(QPointF(0, target->height())).y() > window->height();
             ++i) {
            ui::wheel(window, ui::findItem(window, "remindersFlick"), -1);
            QTest::qWait(50);
        }
        QTest::qWait(400);
        std::unique_ptr<QSignalSpy> said;
        // Only a page that has a RemindersScreenState gets a spy; on the Word Focus page said
        // stays null.
        if (auto *reminders = window->findChild<RemindersScreenState *>())
            said = std::make_unique<QSignalSpy>(reminders, &RemindersScreenState::message);
        ui::doubleClick(window, target);
        QTest::qWait(4 * proxy->delayMs());
        if (action == "saveReminders") {
            // The button turns enabled again once the save has finished; only then is the count of
            // messages final.
            QTRY_VERIFY_WITH_TIMEOUT(target->isEnabled(), 10000);
            QVERIFY(said);
            // One message means one save was reported, not one per press.
            QCOMPARE(said->count(), 1);
        } else if (action == "beginButton") {
            // The running timer shows, no end dialog was opened by the second press, and one
            // active session is stored.
            QTRY_VERIFY_WITH_TIMEOUT(ui::shown(window, "timeLabel"), 10000);
            QVERIFY(!ui::shown(window, "endDialog"));
            QVERIFY(await(WordFocusService::loadActive()).has_value());
        } else {
            // The archive must reach one more study; after one more delay it is read again, so a
            // late second completion would show.
            QTRY_COMPARE_WITH_TIMEOUT(await(WordFocusService::history()).size(), archived + 1, 10000);
            QTest::qWait(proxy->delayMs());
            QCOMPARE(await(WordFocusService::history()).size(), archived + 1);
        }
    }

    // More community and Bible writes, each pressed twice as a user would (a double click on the button
    // that writes, after whatever the user does first to get there).
    void sectionWriteSentOnce_data()
    {
        // Each row gives the action and the method and path counted at the proxy; the saveVerse
        // row leaves both empty because it counts in the database.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        // (writeStoredOnce counts the stored post; this row looks at the button while it is on its way.)
        QTest::newRow("publish a post, the button turning")
            << "publish" << QByteArray("POST") << QByteArray("/rest/v1/posts");
        QTest::newRow("save a comment edit")
            << "editComment" << QByteArray("PATCH") << QByteArray("/rest/v1/comments");
        QTest::newRow("like a post") << "like" << QByteArray("POST") << QByteArray("/rest/v1/likes");
        QTest::newRow("save the profile")
            << "profile" << QByteArray("POST") << QByteArray("/rest/v1/profiles");
        // Every load of the list also sends the device's copy up, so the saves are counted in the
        // database.
        QTest::newRow("save a verse") << "saveVerse" << QByteArray() << QByteArray();
        QTest::newRow("remove a verse")
            << "removeVerse" << QByteArray("DELETE") << QByteArray("/rest/v1/saved_verses");
    }
    void sectionWriteSentOnce()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        // A verse is saved first, so the saved list has an entry for the remove dialog to remove.
        if (action == "removeVerse")
            await(SavedVerseService::saveVerse(SavedVerseModel(
                "one-press-verse", "Psalm 121:1", "I will lift up my eyes to the hills.", {}, {}, false)));
        std::unique_ptr<AppWindow> app;
        QString button;
        if (action == "publish") {
            app = ui::openPage("CreatePostScreen");
            QVERIFY(ui::typeInto(app->window(), "postText", "Sowing in tears, reaping in joy."));
            button = "publishButton";
        } else if (action == "editComment") {
            app = ui::openPage("CommentsScreen", {{"postId", ownPost}});
            QVERIFY(ui::click(app->window(), "editCommentButton", 15000));
            QQuickItem *input = ui::waitForItem(app->window(), "editCommentTextInput");
            QVERIFY(input);
            // Typing only starts once the edit field has focus, so " Truly." is appended to the
            // existing comment.
            QTRY_VERIFY(input->hasActiveFocus());
            ui::typeText(app->window(), " Truly.");
            button = "saveCommentButton";
        } else if (action == "like") {
            app = ui::openPage("CommunityScreen");
            // The first like button found on the feed is pressed.
            button = "likeButton";
        } else if (action == "profile") {
            app = ui::openPage("EditProfileScreen",
                               {{"profile", await(ProfileService::getProfile())->toVariantMap()}});
            button = "saveProfileButton";
        } else if (action == "saveVerse") {
            app = ui::openPage("BibleSearchScreen");
            QVERIFY(ui::typeInto(app->window(), "searchField", "John 3:16"));
            // Return runs the search; the result card holds the save button.
            ui::pressKey(app->window(), Qt::Key_Return);
            QVERIFY(ui::waitForItem(app->window(), "resultCard", 15000));
            button = "saveButton";
        } else if (action == "removeVerse") {
            app = ui::openPage("BibleSearchScreen");
            QVERIFY(ui::click(app->window(), "savedMenuButton", 15000));
            QVERIFY(ui::click(app->window(), "removeVerseItem"));
            button = "confirmRemove";
        }
        QQuickWindow *window = app->window();
        QQuickItem *target = ui::waitForItem(window, button, 15000);
        QVERIFY(target);
        // The request log is cleared after the transitions, so the page's loads do not count.
        QTest::qWait(400); // page and dialog transitions
        proxy->clearRequests();
        ui::doubleClick(window, target);
        // While the proxy holds the post back, the publish button is checked in its busy state
        // right after the press.
        if (action == "publish") {
            // The button turns in its middle while the post is on its way; its label steps aside.
            QQuickItem *spinner = nullptr;
            // The spinner is looked up among the button's descendants by objectName; if more than
            // one matches, the last one wins.
            for (QQuickItem *child : target->findChildren<QQuickItem *>())
                if (child->objectName() == "buttonSpinner")
                    spinner = child;
            QVERIFY(spinner && ui::isShown(spinner));
            QVERIFY(!ui::shown(window, "publishLabel"));
            // The spinner's horizontal centre must be within 2 px of the button's.
            QVERIFY(qAbs(spinner->mapToScene(QPointF(spinner->width() / 2, 0)).x() -
                         target->mapToScene(QPointF(target->width() / 2, 0)).x()) < 2);
            // Drawn over the button's fill, not under it.
            const QImage shot = ui::screenshot(window, "one-press-publishing");
            const QRectF box = spinner->mapRectToScene(QRectF(0, 0, spinner->width(), spinner->height()));
            // The fill colour is sampled 6 px left of the spinner's top-left corner. The point is
            // scaled by the device pixel ratio because the screenshot is in device pixels.
            const QColor fill =
                shot.pixelColor((box.topLeft() - QPointF(6, 0)).toPoint() * shot.devicePixelRatio());
            int drawn = 0;
            // Counts the pixels inside the spinner's box whose colour is more than 80 away from
            // the fill; more than 10 such pixels means the spinner is drawn over the fill.
            for (int y = int(box.top()); y < int(box.bottom()); ++y)
                for (int x = int(box.left()); x < int(box.right()); ++x)
                    drawn +=
                        ui::colorDistance(shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio()), fill) > 80;
            QVERIFY2(drawn > 10, qPrintable(QString("%1 spinner pixels").arg(drawn)));
        }
        // Four delays before counting, so a second write started after the first answer would have
        // been sent.
        QTest::qWait(4 * proxy->delayMs());
        if (action == "saveVerse") {
            // The count is taken once the save button is no longer busy. psql's raw output must
            // read exactly "1", and the row returns before the proxy check, which has no path for
            // it.
            QTRY_VERIFY_WITH_TIMEOUT(!ui::findItem(window, "saveButton")->property("busy").toBool(), 10000);
            QCOMPARE(test::psql("select count(*) from saved_verses where user_id = '" + userId +
                                "' and reference = 'John 3:16'"),
                     QByteArray("1"));
            return;
        }
        // First wait for the single request, then wait one more delay and require the count to
        // still be 1.
        QTRY_COMPARE_WITH_TIMEOUT(proxy->requests(method, path), 1, 10000);
        QTest::qWait(proxy->delayMs());
        QCOMPARE(proxy->requests(method, path), 1);
    }
};

VELORIA_UI_TEST_MAIN(OnePressUiTest)
#include "one_press_ui_test.moc"
