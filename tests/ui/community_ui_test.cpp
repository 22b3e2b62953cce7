// The Community pages against the local stack, light and dark: the feed with a private post and the badge,
// the post menus, comments, activity, the guide and the editor in both modes.
#include "ui_harness.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/navigation/navigator.h"
#include "core/store/preference_store.h"
#include "core/theme/veloria_theme.h"
#include "core/theme/veloria_theme_helpers.h"
#include "features/community/comments_screen_state.h"
#include "features/community/community_screen_state.h"
#include "features/community/create_post_screen_state.h"
#include "services/community_service.h"
#include "services/profile_service.h"
#include "task_wait.h"
#include "test_support.h"

#include <QJsonDocument>

using namespace veloria;
using veloria::test::await;

// Two members, Hannah (ada) and Samuel (ben), are made once with profiles, together with their
// posts, likes and comments. Hannah stays signed in except inside failedWritesShowAUserMessage.
// The global theme rows from initTestCase_data make every test run once light and once dark
// against this same data.
class CommunityUiTest : public QObject
{
    Q_OBJECT

    test::TestUser ada, ben;
    // Each holds the id of a post created in initTestCase, so the tests can find their own posts
    // among those of other tests on the stack.
    QString adaPost, privatePost, benPost;

    static std::unique_ptr<AppWindow> open(const QString &page, const QVariantMap &properties = {},
                                           QSize size = {1280, 820})
    {
        // Pages open at 1280x820 unless a test asks for another size, such as the narrow badge
        // check.
        return ui::openPage(page, properties, size);
    }

    static QString text(QQuickWindow *window, const QString &objectName)
    {
        auto *item = ui::findItem(window, objectName);
        return item ? item->property("text").toString() : QString();
    }

    static QString themeName() { return VeloriaTheme::instance()->isDark() ? "dark" : "light"; }

    // Items with this objectName that are on screen.
    static QList<QQuickItem *> shownItems(QQuickItem *root, const QString &objectName)
    {
        // The walk is depth-first in tree order, so the list follows the items' order in the
        // scene. The feed test relies on this to index cards by a post's position in postViews.
        QList<QQuickItem *> found;
        if (root->objectName() == objectName && ui::isShown(root))
            found << root;
        for (QQuickItem *child : root->childItems())
            found << shownItems(child, objectName);
        return found;
    }

    static test::TestUser member(const QString &name)
    {
        const auto user = test::signUpUser(test::randomEmail());
        // The profile row is written over REST with the user's own token.
        const auto made =
            test::request("POST", "/rest/v1/profiles", test::jsonHeaders(user.accessToken),
                          QJsonDocument(QJsonObject{{"id", user.id}, {"username", name}}).toJson());
        // Any status other than 201 aborts the whole run, because every later test needs both
        // profiles.
        if (made.status != 201)
            qFatal("profile: %s", made.body.constData());
        return user;
    }

    // The text of the page's transient message, once one shows.
    static QString snackbarText(QQuickWindow *window)
    {
        QQuickItem *card = ui::waitForItem(window, "snackbar", 10000);
        // The item named "snackbar" does not hold the text itself; its parent does. An empty
        // string comes back when none shows within ten seconds.
        return card ? card->parentItem()->property("text").toString() : QString();
    }

    // The item's box in scene coordinates.
    static QRectF sceneRect(QQuickItem *item)
    {
        // The item's own box, mapped to the scene, so boxes of different parents can be compared.
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    // The item with this objectName inside `root`, or null.
    static QQuickItem *findInside(QQuickItem *root, const QString &objectName)
    {
        // The search is depth-first and returns the first match. The root itself is never
        // compared.
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == objectName)
                return child;
            if (QQuickItem *found = findInside(child, objectName))
                return found;
        }
        return nullptr;
    }

    // The shown item whose text is exactly `text` (an entry of a drop-down list has no name of its own).
    static QQuickItem *shownWithText(QQuickItem *root, const QString &text)
    {
        for (QQuickItem *child : root->childItems()) {
            // Only shown buttons count, so a closed list's entries and labels with the same text
            // are skipped.
            if (ui::isShown(child) && child->inherits("QQuickAbstractButton") &&
                child->property("text").toString() == text)
                return child;
            if (QQuickItem *found = shownWithText(child, text))
                return found;
        }
        return nullptr;
    }

    // Clicks the one item with this objectName on screen (a card's button), once the page has settled.
    static bool clickTheOnly(QQuickWindow *window, const QString &objectName)
    {
        // The wait requires exactly one shown match, so none or two (for example during a list
        // rebuild) keep waiting. After 300 ms the items are looked up again, because the ones
        // counted may have been rebuilt.
        if (!QTest::qWaitFor([&] { return shownItems(window->contentItem(), objectName).size() == 1; },
                             10000))
            return false;
        QTest::qWait(300);
        ui::click(window, shownItems(window->contentItem(), objectName).first());
        return true;
    }

    void lightOrDark()
    {
        // "dark" is the global column from addThemeRows; this runs in init(), before every test
        // function.
        QFETCH_GLOBAL(bool, dark);
        ui::setSystemDark(dark);
        VeloriaTheme::instance()->setMode(ThemeMode::System);
        VeloriaTheme::instance()->finishAnimation();
    }

private slots:
    // Global data rows make each test function run once per theme row.
    void initTestCase_data() { ui::addThemeRows(); }

    void initTestCase()
    {
        ui::trapMessages();
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_DIR"))
            QSKIP("needs the local stack fixture");
        await(BackendClient::instance().initialize());
        ada = member("Hannah");
        ben = member("Samuel");
        ui::signIn(ada);
        // The community intro flag for Hannah's id is stored as true before any Community page
        // opens.
        PreferenceStore::instance().setBool(CommunityScreenState::introKey(ada.id), true);

        // The lambda writes as Samuel over REST. return=representation makes the answer carry the
        // new row, and the lambda returns that row's id.
        const auto benSays = [&](const QByteArray &method, const QString &path, const QJsonObject &body) {
            auto headers = test::jsonHeaders(ben.accessToken);
            headers.append(std::pair<QByteArray, QByteArray>("Prefer", "return=representation"));
            return test::request(method, "/rest/v1/" + path, headers, QJsonDocument(body).toJson())
                .array()
                .first()
                .toObject()
                .value("id")
                .toString();
        };
        // Samuel's post comes first, so it is the oldest of the three. The feed, newest first,
        // therefore lists it after both of Hannah's.
        benPost = benSays("POST", "posts",
                          {{"user_id", ben.id},
                           {"content", "Grateful for a quiet morning and a full heart."},
                           {"type", "praise"}});
        await(CommunityService::createPost("Please pray for my sister's surgery on Thursday.", "prayer",
                                           "public"));
        // getUserPosts lists the newest first, so its first entry is the post just created.
        adaPost = await(ProfileService::getUserPosts(ada.id)).first().id;
        await(
            CommunityService::createPost("Notes to self: rest is also obedience.", "reflection", "private"));
        privatePost = await(ProfileService::getUserPosts(ada.id)).first().id;
        // Samuel likes and comments on Hannah's public post, and Hannah adds and then edits a
        // comment there. That gives the "2 comments" count on her post, none on Samuel's, and one
        // "Edited" mark.
        benSays("POST", "likes", {{"post_id", adaPost}, {"user_id", ben.id}});
        benSays("POST", "comments",
                {{"post_id", adaPost}, {"user_id", ben.id}, {"content", "Praying with you, Hannah."}});
        await(CommunityService::toggleLike(benPost));
        await(CommunityService::createComment(adaPost, "Thank you so much."));
        // The last fetched comment is taken as Hannah's new one.
        const QString mine = await(CommunityService::fetchComments(adaPost)).last().id;
        await(CommunityService::updateComment(mine, "Thank you so much, Samuel."));
    }

    void init() { lightOrDark(); }

    void cleanup() { VELORIA_NO_MESSAGES(); }

    void feedShowsPostsPrivacyAndBadge()
    {
        auto app = open("CommunityScreen");
        QQuickWindow *window = app->window();
        auto *state = window->findChild<CommunityScreenState *>();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), 10000);
        QTRY_VERIFY(ui::findItem(window, "postContent"));

        // Other tests on the same stack may post too: find this test's posts by id.
        const QVariantList posts = state->postViews();
        // The lambda returns the post's index in the feed, or -1 when it is missing, which then
        // fails the order check below.
        const auto at = [&](const QString &id) {
            for (int i = 0; i < posts.size(); ++i)
                if (posts.at(i).toMap().value("id").toString() == id)
                    return i;
            return -1;
        };
        const int privateAt = at(privatePost), ownAt = at(adaPost), otherAt = at(benPost);
        QVERIFY(privateAt >= 0 && privateAt < ownAt && ownAt < otherAt); // newest first
        // The feed creates cards only for what is on screen; posts of tests running beside this one may push
        // this test's posts below the fold, and then the checks by position cannot be made.
        const auto contents = shownItems(window->contentItem(), "postContent");
        QVERIFY(!contents.isEmpty() && contents.size() <= posts.size());
        // Samuel's post has the largest index of the three, so if its card is on screen, all three
        // are.
        if (otherAt >= contents.size())
            QSKIP("newer posts of other tests fill the first screen");
        QCOMPARE(contents.at(privateAt)->property("text").toString(),
                 QString("Notes to self: rest is also obedience."));
        // Across all cards on screen, exactly one carries the private mark.
        QCOMPARE(shownItems(window->contentItem(), "privateMark").size(),
                 1); // only the private post is marked
        // The post was created moments ago in initTestCase, so its age reads "now".
        QCOMPARE(shownItems(window->contentItem(), "postAge").at(ownAt)->property("text").toString(),
                 QString("now"));
        const auto counts = shownItems(window->contentItem(), "commentsLabel");
        QCOMPARE(counts.at(ownAt)->property("text").toString(), QString("2 comments"));
        QCOMPARE(counts.at(otherAt)->property("text").toString(), QString("0 comments"));
        QVERIFY(ui::isShown(ui::findItem(window, "activityButton")));
        // With few unread entries, the badge shows the exact count. The "99+" cap is checked in
        // unreadBadgeAndLongActivity.
        QCOMPARE(state->badgeLabel(), QString::number(state->unreadCount()));
        QCOMPARE(ui::isShown(ui::findItem(window, "activityBadge")), state->unreadCount() > 0);
        QTest::qWait(300);
        ui::screenshot(window, "community-feed-" + themeName());

        // The owner's menu and a reader's menu.
        ui::click(window, shownItems(window->contentItem(), "postMenuButton").at(ownAt));
        QTest::qWait(400);
        ui::screenshot(window, "community-menu-own-" + themeName());
        QTest::keyClick(window, Qt::Key_Escape);
        QTest::qWait(300);
        ui::click(window, shownItems(window->contentItem(), "postMenuButton").at(otherAt));
        QTest::qWait(400);
        ui::screenshot(window, "community-menu-other-" + themeName());
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(posts.at(ownAt).toMap().value("isOwner").toBool());
        QVERIFY(!posts.at(otherAt).toMap().value("isOwner").toBool());
    }

    void commentsPage()
    {
        auto app = open("CommentsScreen", {{"postId", adaPost}});
        QQuickWindow *window = app->window();
        // A reload (the realtime echo of the set-up's own writes) may rebuild the list meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(shownItems(window->contentItem(), "commentText").size(), 2, 10000);
        QCOMPARE(text(window, "pageTitle"), QString("Comments"));
        QTest::qWait(300);
        ui::screenshot(window, "community-comments-" + themeName());
        const auto comments = shownItems(window->contentItem(), "commentText");
        QCOMPARE(comments.size(), 2);
        // Samuel's comment is older, so it comes first.
        QCOMPARE(comments.first()->property("text").toString(), QString("Praying with you, Hannah."));
        // Only Hannah's comment was updated in initTestCase, so only it carries the mark.
        QCOMPARE(shownItems(window->contentItem(), "editedMark").size(), 1);
        // Samuel's comment offers the report menu; Hannah's offers edit and delete.
        QCOMPARE(shownItems(window->contentItem(), "commentMenuButton").size(), 1);
        QCOMPARE(shownItems(window->contentItem(), "editCommentButton").size(), 1);
    }

    void activityPage()
    {
        // A fresh user with a like and a comment waiting.
        auto app = open("ActivityScreen");
        QQuickWindow *window = app->window();
        QTRY_VERIFY_WITH_TIMEOUT(!ui::isShown(ui::findItem(window, "activityLoading")), 10000);
        QCOMPARE(text(window, "pageTitle"), QString("Activity"));
        // Either the list or the empty state is accepted; the page only has to leave its loading
        // state.
        QVERIFY(ui::isShown(ui::findItem(window, "activityList")) ||
                ui::isShown(ui::findItem(window, "emptyActivity")));
        QTest::qWait(300);
        ui::screenshot(window, "community-activity-" + themeName());
    }

    void guide()
    {
        // firstVisit alone changes the title and the close label, as the second open with false
        // shows.
        auto app = open("CommunityGuide", {{"firstVisit", true}});
        QQuickWindow *window = app->window();
        QCOMPARE(text(window, "pageTitle"), QString("Welcome to the Veloria Hub"));
        QCOMPARE(text(window, "guideCloseLabel"), QString("Explore the feed"));
        QTest::qWait(300);
        ui::screenshot(window, "community-guide-" + themeName());
        auto later = open("CommunityGuide", {{"firstVisit", false}});
        QCOMPARE(text(later->window(), "pageTitle"), QString("Community Guide"));
        QCOMPARE(text(later->window(), "guideCloseLabel"), QString("Back to Community"));
    }

    void editorInBothModes()
    {
        auto app = open("CreatePostScreen");
        QQuickWindow *window = app->window();
        QCOMPARE(text(window, "pageTitle"), QString("Create Post"));
        QCOMPARE(text(window, "editorHeading"), QString("Share with the community"));
        QCOMPARE(text(window, "publishLabel"), QString("Post"));
        QTest::qWait(300);
        ui::screenshot(window, "community-editor-new-" + themeName());

        // A postId together with the initial values opens the editor in edit mode, with its own
        // title, heading and button label.
        auto edit = open("CreatePostScreen", {{"postId", privatePost},
                                              {"initialContent", "Notes to self: rest is also obedience."},
                                              {"initialType", "reflection"},
                                              {"initialVisibility", "private"}});
        window = edit->window();
        QCOMPARE(text(window, "pageTitle"), QString("Edit Post"));
        QCOMPARE(text(window, "editorHeading"), QString("Edit your post"));
        QCOMPARE(text(window, "publishLabel"), QString("Save Changes"));
        QCOMPARE(text(window, "postText"), QString("Notes to self: rest is also obedience."));
        // The stored type "reflection" shows as "Reflection" in the category box.
        QCOMPARE(ui::findItem(window, "categoryBox")->property("currentText").toString(),
                 QString("Reflection"));
        auto *state = window->findChild<CreatePostScreenState *>();
        QCOMPARE(state->visibility(), QString("private"));
        QTest::qWait(300);
        ui::screenshot(window, "community-editor-edit-" + themeName());
    }

    // Who sees a post is chosen with the app's own radios, by the radio, by its whole tile, or by Tab and
    // Space; exactly one radio shows the choice afterwards, and the focused one wears a halo that stands out
    // from its tile in both themes.
    void visibilityRadios()
    {
        auto app = open("CreatePostScreen");
        QQuickWindow *window = app->window();
        auto *state = window->findChild<CreatePostScreenState *>();
        QQuickItem *publicRadio = ui::waitForItem(window, "visibilityRadio_public");
        QQuickItem *privateRadio = ui::findItem(window, "visibilityRadio_private");
        QVERIFY(publicRadio && privateRadio);
        QTest::qWait(300);
        // The choice counts only when the state and both radios agree, with exactly one radio
        // checked.
        const auto chosen = [&](const QString &value) {
            return state->visibility() == value &&
                   publicRadio->property("checked").toBool() == (value == "public") &&
                   privateRadio->property("checked").toBool() == (value == "private");
        };
        QVERIFY(chosen("public"));
        ui::click(window, privateRadio);
        QTRY_VERIFY(chosen("private"));
        // This click goes to the tile named "visibility_public", not the radio, so choosing by the
        // whole tile is covered too.
        QVERIFY(ui::click(window, "visibility_public"));
        QTRY_VERIFY(chosen("public"));

        // From the chosen radio to the next by Tab, then Space.
        ui::click(window, publicRadio);
        QTRY_VERIFY(publicRadio->hasActiveFocus());
        ui::pressKey(window, Qt::Key_Tab);
        // Tab is pressed at most 40 times until the private radio takes focus. If it never does,
        // the next check fails.
        for (int i = 0; i < 40 && !privateRadio->hasActiveFocus(); ++i)
            ui::pressKey(window, Qt::Key_Tab);
        QVERIFY(privateRadio->hasActiveFocus());
        ui::pressKey(window, Qt::Key_Space);
        QTRY_VERIFY(chosen("private"));
        QQuickItem *halo = ui::findShown(window, "radioFocusHalo");
        // The halo must belong to the private radio, its grandparent, not to whichever radio was
        // clicked earlier.
        QVERIFY(halo && halo->parentItem()->parentItem() == privateRadio);
        const QImage shot = ui::screenshot(window, "community-editor-radio-focus-" + themeName());
        const QPointF centre = halo->mapToScene(QPointF(halo->width() / 2, halo->height() / 2));
        const auto pixel = [&](QPointF at) {
            // Scene coordinates are in logical pixels, so they are scaled by the grab's device
            // pixel ratio before sampling.
            return shot.pixelColor((at * shot.devicePixelRatio()).toPoint());
        };
        // The ring is sampled one pixel inside the halo's top edge and the tile eight pixels above
        // it. A colour distance over 60 between the two is required.
        const QColor ring = pixel(centre - QPointF(0, halo->height() / 2 - 1));
        const QColor tile = pixel(centre - QPointF(0, halo->height() / 2 + 8));
        QVERIFY2(ui::colorDistance(ring, tile) > 60,
                 qPrintable(QString("halo %1 on tile %2").arg(ring.name(), tile.name())));
    }

    // A reader's "…" menu and the report dialog are drawn in the app's colours in both themes (the menu's
    // surface is the card colour, not the stock style's), and the report walks through them by mouse: the
    // reason chosen in the drop-down is the one stored.
    void reportCommentThroughTheMenu()
    {
        auto app = open("CommentsScreen", {{"postId", adaPost}});
        QQuickWindow *window = app->window();
        // Only Samuel's comment offers the report menu, so exactly one menu button shows.
        QVERIFY(clickTheOnly(window, "commentMenuButton"));
        QQuickItem *reportItem = ui::waitForItem(window, "reportCommentItem");
        QVERIFY(reportItem);
        QTest::qWait(300); // the menu's fade-in
        const QRectF itemBox = sceneRect(reportItem);
        const QImage shot = ui::screenshot(window, "community-comment-menu-" + themeName());
        const qreal dpr = shot.devicePixelRatio();
        // The pixel three logical pixels below the report item's centre still lies on the menu's
        // surface. It must be within a distance of 16 from the theme's soft card colour.
        const QColor surface =
            shot.pixelColor(QPointF(itemBox.center().x(), itemBox.bottom() + 3).toPoint() * dpr);
        QVERIFY2(ui::colorDistance(surface, VeloriaThemeHelpers::instance()->veloriaSoftCard()) < 16,
                 qPrintable("menu surface " + surface.name()));

        ui::click(window, reportItem);
        QQuickItem *reason = ui::waitForItem(window, "reportReason");
        QVERIFY(reason);
        QTest::qWait(300);
        // The drop-down starts at its first reason, so the later check proves the choice was
        // actually changed.
        QCOMPARE(reason->property("currentText").toString(), QString("Inappropriate content"));
        ui::click(window, reason);
        QQuickItem *spam = nullptr;
        // The assignment sits inside the retried condition, so spam holds the entry once it shows.
        QTRY_VERIFY((spam = shownWithText(window->contentItem(), "Spam or misleading")));
        QTest::qWait(200);
        ui::screenshot(window, "community-report-reasons-" + themeName());
        ui::click(window, spam);
        QTRY_COMPARE(reason->property("currentText").toString(), QString("Spam or misleading"));
        QVERIFY(ui::click(window, "reportAccept"));
        QCOMPARE(snackbarText(window), QString("Thanks. This comment has been reported."));
        // Samuel has one comment on Hannah's post, so this gives its id; psql returns it trimmed,
        // ready to splice in.
        const QString comment = test::psql("select id from comments where post_id = '" + adaPost +
                                           "' and user_id = '" + ben.id + "'");
        // Each theme row files another report, so only the newest is read back.
        QCOMPARE(test::psql("select reason from reports where target_type = 'comment' and target_id = '" +
                            comment + "' and reporter_id = '" + ada.id +
                            "' order by created_at desc limit 1"),
                 QByteArray("Spam or misleading"));
    }

    // The author edits a comment in the app's dialog: typed text replaces the old one and the card says
    // "Edited".
    void editCommentInTheDialog()
    {
        auto app = open("CommentsScreen", {{"postId", adaPost}});
        QQuickWindow *window = app->window();
        // Only Hannah's own comment offers the edit button.
        QVERIFY(clickTheOnly(window, "editCommentButton"));
        QQuickItem *input = ui::waitForItem(window, "editCommentTextInput");
        QVERIFY(input);
        QTRY_VERIFY(input->hasActiveFocus());
        QTest::qWait(300);
        ui::screenshot(window, "community-edit-comment-" + themeName());
        // Select-all first, so the typed text replaces the old text instead of being added to it.
        ui::pressKeys(window, QKeySequence::SelectAll);
        // The theme name in the text makes the second run's edit differ from the first, so the
        // wait below really sees a change.
        const QString edited = "Thank you so much, Samuel (" + themeName() + ").";
        ui::typeText(window, edited);
        QVERIFY(ui::click(window, "saveCommentButton"));
        // The lambda is called inside the retried condition, so the shown comments are looked up
        // afresh on every poll.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QQuickItem *each : shownItems(window->contentItem(), "commentText"))
                    if (each->property("text").toString() == edited)
                        return true;
                return false;
            }(),
            10000);
        // A successful save closes the dialog, and its input leaves the screen.
        QTRY_VERIFY(!ui::shown(window, "editCommentTextInput"));
    }

    // A press anywhere in a multi-line input's box puts the keyboard there (its label, its empty lines);
    // a press on the page beside the inputs takes it away.
    void multiLineInputsTakeTheKeyboardFromAnywhereInTheirBox_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("background");
        QTest::newRow("post editor") << "CreatePostScreen"
                                     << "postText"
                                     << "editorBackground";
        QTest::newRow("profile bio") << "EditProfileScreen"
                                     << "bioInput"
                                     << "editProfileBackground";
        QTest::newRow("favourite verse") << "EditProfileScreen"
                                         << "verseInput"
                                         << "editProfileBackground";
    }
    void multiLineInputsTakeTheKeyboardFromAnywhereInTheirBox()
    {
        QFETCH(QString, page);
        QFETCH(QString, field);
        QFETCH(QString, background);
        QVariantMap properties;
        // The profile page needs the current profile passed in. Hannah is signed in here, so it is
        // hers.
        if (page == "EditProfileScreen")
            properties.insert("profile", await(ProfileService::getProfile())->toVariantMap());
        auto app = open(page, properties);
        QQuickWindow *window = app->window();
        QQuickItem *box = ui::waitForItem(window, field);
        QVERIFY(box);
        // The focusable text input is the field's child named with "Input" appended.
        QQuickItem *input = ui::findItem(window, field + "Input");
        QVERIFY(input);
        // The first child is the frame; the counter under it is not part of the box being pressed.
        QQuickItem *frame = box->childItems().first(); // the box, without the counter under it
        QTest::qWait(300);
        // Beside or under the text, the bottom margin, the top margin by the label (which puts the caret
        // at the end).
        const QList<QPointF> spots{{frame->width() / 2, frame->height() * 0.6},
                                   {frame->width() - 24, frame->height() - 8},
                                   {frame->width() - 12, 6}};
        for (const QPointF spot : spots) {
            // Each spot starts from a press on the page's background at 4,4, so focus has to be
            // taken away and then won back every time.
            ui::clickAt(window, ui::findItem(window, background), {4, 4});
            QTRY_VERIFY2(!input->hasActiveFocus(), "a press beside the inputs takes the keyboard away");
            ui::clickAt(window, frame, spot);
            QTRY_VERIFY2(input->hasActiveFocus(),
                         qPrintable(QString("a press at %1,%2 of the box").arg(spot.x()).arg(spot.y())));
        }
        // The last spot, the top margin by the label, leaves the caret at the end, so typed text
        // must land there.
        ui::typeText(window, "!");
        QVERIFY(input->property("text").toString().endsWith("!"));
    }

    void blankPostIsRefused()
    {
        auto app = open("CreatePostScreen");
        auto *state = app->window()->findChild<CreatePostScreenState *>();
        QSignalSpy messages(state, &CreatePostScreenState::message);
        // Only whitespace and a newline go in; publish is awaited directly, without any click.
        state->setContent("  \n ");
        await(state->publish());
        // Exactly one message is expected, and publishing must be over again afterwards.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), QString("Write something before posting."));
        QVERIFY(!state->publishing());
    }

    // Posting or commenting as an account whose profile row is gone fails in the database (the rows point
    // at profiles); the user reads our message, never the database's, and keeps what they typed.
    void failedWritesShowAUserMessage()
    {
        const auto loner = test::signUpUser(test::randomEmail());
        // Deleting the profile row makes any later write that points at the profile fail in the
        // database.
        test::psql("delete from profiles where id = '" + loner.id + "'");
        ui::signIn(loner);
        // The guard signs Hannah back in however this test ends, because the tests after it expect
        // her session.
        const auto backToAda = qScopeGuard([&] { ui::signIn(ada); });

        auto editor = open("CreatePostScreen");
        QQuickWindow *window = editor->window();
        QVERIFY(ui::typeInto(window, "postText", "Hello there"));
        ui::click(window, ui::findItem(window, "publishButton"));
        // The snackbar must show the page's own text, not an error passed on from the database.
        QCOMPARE(snackbarText(window), CreatePostScreenState::publishFailed);
        QCOMPARE(text(window, "postText"), QString("Hello there"));
        // After the failure, the button can be pressed again with the same text.
        QVERIFY(ui::findItem(window, "publishButton")->isEnabled());

        auto comments = open("CommentsScreen", {{"postId", benPost}});
        window = comments->window();
        QVERIFY(ui::typeInto(window, "commentInput", "Amen"));
        ui::click(window, ui::findItem(window, "sendButton"));
        QCOMPARE(snackbarText(window), CommentsScreenState::sendFailed);
        QCOMPARE(text(window, "commentInput"), QString("Amen"));
    }

    // Sending only spaces sends nothing and leaves the keyboard in the field: what is typed next lands there.
    void blankCommentKeepsTheKeyboard()
    {
        auto app = open("CommentsScreen", {{"postId", adaPost}});
        QQuickWindow *window = app->window();
        // Two spaces only.
        QVERIFY(ui::typeInto(window, "commentInput", "  "));
        QQuickItem *input = ui::findItem(window, "commentInput");
        ui::click(window, ui::findItem(window, "sendButton"));
        QTest::qWait(100);
        QVERIFY(input->hasActiveFocus());
        QTest::keyClick(window, 'A');
        // The field was not cleared and kept focus, so the key adds to the two spaces.
        QCOMPARE(input->property("text").toString(), QString("  A"));
    }

    // 150 unread entries, the newest one long: the bell keeps its face under a "99+" badge, and the long
    // message is read in full on the activity page.
    void unreadBadgeAndLongActivity()
    {
        // The message contains no single quote, so it can sit inside the SQL literal unchanged.
        const QString longMessage = "Samuel commented on your post: we are praying for your sister, for the "
                                    "surgeons and the nurses, and for your whole family through this week.";
        // 150 likes, each dated n milliseconds back, so every one has its own time. The comment
        // inserted next takes the insert time and is the newest.
        test::psql("insert into activity_notifications (user_id, type, message, created_at) select '" +
                   ada.id +
                   "', 'like', 'Samuel liked your post.', now() - n * interval '1 millisecond'"
                   " from generate_series(1, 150) n");
        test::psql("insert into activity_notifications (user_id, type, message) values ('" + ada.id +
                   "', 'comment', '" + longMessage + "')");

        // The feed opens narrow to check the badge at a phone-like width.
        auto feed = open("CommunityScreen", {}, {560, 820});
        QQuickWindow *window = feed->window();
        // More than 99 unread entries give the capped label.
        QTRY_COMPARE_WITH_TIMEOUT(text(window, "activityBadgeLabel"), QString("99+"), 10000);
        QQuickItem *bell = ui::findItem(window, "activityButton");
        const qreal iconSize = bell->property("iconSize").toReal();
        const QRectF bellBox = sceneRect(bell);
        // The icon is taken as an iconSize square centred on the button.
        const QRectF icon(bellBox.center() - QPointF(iconSize / 2, iconSize / 2), QSizeF(iconSize, iconSize));
        const QRectF badge = sceneRect(ui::findItem(window, "activityBadge"));
        const QRectF covered = icon.intersected(badge);
        // The overlap must stay under 15% of the icon's area. For an iconSize of 24, that is under
        // 86.4 square pixels.
        QVERIFY2(covered.width() * covered.height() < 0.15 * iconSize * iconSize,
                 qPrintable(
                     QString("the badge covers %1 px of the bell").arg(covered.width() * covered.height())));
        QVERIFY(badge.intersects(icon)); // on the corner, not floating away from it
        QTest::qWait(200);
        ui::screenshot(window, "community-badge-" + themeName());

        auto activity = open("ActivityScreen", {}, {560, 820});
        window = activity->window();
        QQuickItem *message = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Every shown message is checked on each poll, and the one with the full long text
                // is kept.
                for (QQuickItem *each : shownItems(window->contentItem(), "activityMessage"))
                    if (each->property("text").toString() == longMessage)
                        message = each;
                return message != nullptr;
            }(),
            10000);
        // The long text must wrap over several lines with no elision.
        QVERIFY(message->property("lineCount").toInt() > 1);
        QVERIFY(!message->property("truncated").toBool());
        // The card grows with its text.
        QVERIFY(sceneRect(message).bottom() <= sceneRect(message->parentItem()->parentItem()).bottom());
        QTest::qWait(200);
        // The grab comes after the short pause, so the card's final size is in the picture.
        ui::screenshot(window, "community-activity-long-" + themeName());
    }
};

VELORIA_UI_TEST_MAIN(CommunityUiTest)
#include "community_ui_test.moc"
