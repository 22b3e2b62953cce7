// Years of data in the shell: 2,000 journal entries and a feed of 2,000 posts, opened by clicking their tabs
// and scrolled to the end by their scroll bars. Every row stays reachable and the window keeps answering.
#include "ui_harness.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/store/preference_store.h"
#include "features/community/community_screen_state.h"
#include "features/journal/journal_screen_state.h"
#include "services/profile_service.h"
#include "task_wait.h"
#include "test_support.h"

using namespace veloria;
using veloria::test::await;

namespace {

constexpr int rows = 2000;

// Items with this objectName and text that are on screen.
bool showsText(QQuickItem *root, const QString &objectName, const QString &text)
{
    if (root->objectName() == objectName && root->property("text").toString() == text && ui::isShown(root))
        return true;
    const QList<QQuickItem *> children = root->childItems();
    return std::any_of(children.cbegin(), children.cend(),
                       [&](QQuickItem *child) { return showsText(child, objectName, text); });
}

// Drags the list's scroll bar handle to the bottom (or the top) of the bar, as a user pulls it, until the
// list rests at that end; a list that loads more as it nears its end grows meanwhile, so it may take a few
// pulls. A wheel's turns are held to the view's flick speed, far too slow for a history of this length.
bool scrollTo(QQuickWindow *window, QQuickItem *list, QQuickItem *bar, bool down)
{
    const char *edge = down ? "atYEnd" : "atYBeginning";
    for (int pull = 0; pull < 60; ++pull) {
        if (list->property(edge).toBool()) {
            QTest::qWaitFor([&] { return !list->property("moving").toBool(); }, 3000);
            QTest::qWait(300);
            if (list->property(edge).toBool())
                return true;
        }
        QQuickItem *handle = bar ? bar->property("contentItem").value<QQuickItem *>() : nullptr;
        if (!handle)
            return false;
        const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        // Past the bar's end, but inside the window.
        const int y =
            down ? std::min(window->height() - 1, int(bar->mapToScene(QPointF(0, bar->height())).y()) + 40)
                 : std::max(0, int(bar->mapToScene(QPointF(0, 0)).y()) - 40);
        const QPoint to(from.x(), y);
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(window, from + (to - from) * step / 10, 10);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to, 10);
        QTest::qWait(200);
    }
    return false;
}

} // namespace

class LargeHistoryUiTest : public QObject
{
    Q_OBJECT

    QString userId;

private slots:
    void initTestCase()
    {
        ui::trapMessages();
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_DIR"))
            QSKIP("needs the local stack fixture");
        await(BackendClient::instance().initialize());
        const auto user = test::signUpUser(test::randomEmail());
        userId = user.id;
        ui::signIn(user);
        await(ProfileService::ensureProfile());
        PreferenceStore::instance().setBool(CommunityScreenState::introKey(userId), true);
        // Seeded straight into the database. The posts are private, so no other test's feed shows them, and
        // months old, below anything a test writes now.
        test::psql(
            QStringLiteral("insert into journals (user_id, title, content, category, folder, created_at) "
                           "select '%1', 'Entry ' || n, 'Words for entry ' || n, 'Reflection', "
                           "'Notebook ' || n % 30, now() - n * interval '1 minute' "
                           "from generate_series(1, %2) n")
                .arg(userId)
                .arg(rows));
        test::psql(QStringLiteral("insert into posts (user_id, content, visibility, created_at) "
                                  "select '%1', 'Old post ' || n, 'private', "
                                  "now() - interval '90 days' - n * interval '1 minute' "
                                  "from generate_series(1, %2) n")
                       .arg(userId)
                       .arg(rows));
    }

    void cleanup() { VELORIA_NO_MESSAGES(); }

    void cleanupTestCase()
    {
        if (!userId.isEmpty())
            test::psql(QStringLiteral("delete from posts where user_id = '%1'").arg(userId));
    }

    void journalAndFeedScrollToTheirEnds()
    {
        auto app = ui::openPage("AppShell", {}, {1280, 860});
        QQuickWindow *window = app->window();
        QVERIFY(ui::showsShellOnHome(window));

        // The Journal tab: every entry arrives; the oldest is the last card, reached by the wheel.
        ui::click(window, ui::findItem(window, "destination1"));
        QQuickItem *grid = ui::waitForItem(window, "journalGrid", 10000);
        QVERIFY(grid);
        auto *journal = ui::findItem(window, "journalScreen")->findChild<JournalScreenState *>();
        QVERIFY(journal);
        QTRY_VERIFY_WITH_TIMEOUT(!journal->loading() && !journal->loadingMore(), 20000);
        QCOMPARE(journal->visibleCount(), rows);
        QVERIFY(scrollTo(window, grid, ui::findItem(window, "journalScrollBar"), true));
        QTRY_VERIFY(showsText(grid, "journalCardTitle", QStringLiteral("Entry %1").arg(rows)));
        ui::screenshot(window, "large-journal-end");

        // The Community tab: the feed pages in as the wheel nears its end, down to the oldest post.
        ui::click(window, ui::findItem(window, "destination3"));
        QQuickItem *feed = ui::waitForItem(window, "feedList", 10000);
        QVERIFY(feed);
        QVERIFY(scrollTo(window, feed, ui::findItem(window, "feedScrollBar"), true));
        QTRY_VERIFY_WITH_TIMEOUT(showsText(feed, "postContent", QStringLiteral("Old post %1").arg(rows)),
                                 10000);
        ui::screenshot(window, "large-feed-end");

        // Back on the Journal: its cards are still there and answer the search.
        ui::click(window, ui::findItem(window, "destination1"));
        QVERIFY(scrollTo(window, grid, ui::findItem(window, "journalScrollBar"), false));
        QVERIFY(ui::typeInto(window, "journalSearch", QStringLiteral("Entry 1999")));
        QTRY_COMPARE(journal->visibleCount(), 1);
        QTRY_VERIFY(showsText(grid, "journalCardTitle", QStringLiteral("Entry 1999")));
    }
};

VELORIA_UI_TEST_MAIN(LargeHistoryUiTest)
#include "large_history_ui_test.moc"
