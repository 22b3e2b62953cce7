// Keyboard shortcuts act on the page in view, and only there. Every section is visited first (sections stay
// alive once visited, each with its own shortcuts); then each shortcut is pressed on each section and on the
// pages opened over them: a reload reads that page's rows only, Ctrl+N opens that section's own editor once
// (or nothing), and Esc goes back from a page opened over a section.
#include "ui_harness.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/navigation/navigator.h"
#include "slow_proxy.h"
#include "task_wait.h"
#include "test_support.h"

using namespace veloria;
using veloria::test::await;

namespace {

// The reads of the sections and of the pages opened over them, by the table each reloads.
const QList<QByteArray> pageReads = {
    "/rest/v1/journals", "/rest/v1/saved_verses",           "/rest/v1/posts",
    "/rest/v1/tasks",    "/rest/v1/faith_check_ins",        "/rest/v1/profiles",
    "/rest/v1/comments", "/rest/v1/activity_notifications", "/rest/v1/planner_days"};

} // namespace

class ShortcutsUiTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SlowProxy> proxy;
    std::unique_ptr<AppWindow> app;
    Navigator *navigator = Navigator::instance();
    int shellDepth = 1;

    QQuickWindow *window() const { return app->window(); }

    QQuickItem *named(const QString &objectName) const { return ui::findShown(window(), objectName); }

    bool openSection(int index)
    {
        QQuickItem *tab = nullptr;
        if (!QTest::qWaitFor([&] { return (tab = named(QString("destination%1").arg(index))) != nullptr; },
                             10000))
            return false;
        ui::clickWhenSettled(window(), tab);
        return QTest::qWaitFor([&] { return named(QString("section%1").arg(index)) != nullptr; }, 10000);
    }

private slots:
    void initTestCase()
    {
        ui::trapMessages();
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_DIR"))
            QSKIP("needs the local stack fixture");
        proxy = std::make_unique<test::SlowProxy>(QUrl(test::readStack().url), 100);
        ui::writeClientFile(proxy->clientJson());
        await(BackendClient::instance().initialize());
        const auto user =
            test::signUpUser(test::randomEmail(), "correct horse 1", {{"journey_completed", true}});
        test::psql(QString("insert into profiles (id, username) values ('%1', 'Priscilla');").arg(user.id));
        // A post of the user's own, for the way to its comments.
        test::psql(
            QString("insert into posts (user_id, content) values ('%1', 'Grace and peace.');").arg(user.id));
        ui::signIn(user);
        app = std::make_unique<AppWindow>();
        QVERIFY(window());
        window()->resize(1280, 900);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        QVERIFY(QTest::qWaitFor(
            [&] { return ui::shown(window(), "notNowButton") || ui::shown(window(), "headerTitle"); },
            20000));
        if (ui::shown(window(), "notNowButton"))
            ui::clickWhenSettled(window(), ui::findItem(window(), "notNowButton"));
        QVERIFY(ui::showsShellOnHome(window()));
        shellDepth = navigator->depth();
        // Every section once, so each one's shortcuts exist from here on. The community guide greets a
        // first visit; it is closed once.
        for (int index : {1, 2, 3, 4, 5, 0}) {
            QVERIFY(openSection(index));
            if (index == 3) {
                QTRY_COMPARE_WITH_TIMEOUT(navigator->currentPage(), QString("CommunityGuide"), 10000);
                QQuickItem *close = nullptr;
                QTRY_VERIFY((close = named("guideCloseButton")) != nullptr);
                ui::clickWhenSettled(window(), close);
                QTRY_COMPARE(navigator->depth(), shellDepth);
            }
        }
        QTRY_COMPARE(navigator->depth(), shellDepth);
    }

    void init()
    {
        while (navigator->depth() > shellDepth)
            navigator->pop();
        QTRY_COMPARE(navigator->depth(), shellDepth);
    }
    void cleanup() { VELORIA_NO_MESSAGES(); }
    void cleanupTestCase() { app.reset(); }

    // A reload reads each table of the page in view once and no table of any other page; where the page
    // was opened over a section (it has a back control), Esc then goes back to that section.
    void reloadReadsThePageInView_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::newRow("Home") << 0 << QString() << QString()
                              << QList<QByteArray>{"/rest/v1/faith_check_ins", "/rest/v1/profiles",
                                                   "/rest/v1/tasks"};
        QTest::newRow("Journal") << 1 << QString() << QString() << QList<QByteArray>{"/rest/v1/journals"};
        QTest::newRow("Bible") << 2 << QString() << QString() << QList<QByteArray>{"/rest/v1/saved_verses"};
        QTest::newRow("Community") << 3 << QString() << QString()
                                   << QList<QByteArray>{"/rest/v1/posts", "/rest/v1/activity_notifications"};
        QTest::newRow("Activity") << 3 << QString("activityButton") << QString("ActivityScreen")
                                  << QList<QByteArray>{"/rest/v1/activity_notifications"};
        QTest::newRow("Comments") << 3 << QString("commentsButton") << QString("CommentsScreen")
                                  << QList<QByteArray>{"/rest/v1/comments"};
        QTest::newRow("Planner") << 4 << QString() << QString()
                                 << QList<QByteArray>{"/rest/v1/tasks", "/rest/v1/planner_days"};
        QTest::newRow("Calendar") << 4 << QString("plannerCalendarButton") << QString("VeloriaCalendar")
                                  << QList<QByteArray>{"/rest/v1/tasks"};
        QTest::newRow("Booklet") << 4 << QString("plannerBookletButton") << QString("PlannerBookletScreen")
                                 << QList<QByteArray>{"/rest/v1/planner_days"};
        QTest::newRow("Profile") << 5 << QString() << QString()
                                 << QList<QByteArray>{"/rest/v1/profiles", "/rest/v1/posts",
                                                      "/rest/v1/journals", "/rest/v1/saved_verses"};
    }
    void reloadReadsThePageInView()
    {
        QFETCH(int, section);
        QFETCH(QString, opener);
        QFETCH(QString, page);
        QFETCH(QList<QByteArray>, reads);
        QVERIFY(openSection(section));
        if (!opener.isEmpty()) {
            QQuickItem *control = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((control = named(opener)) != nullptr, 10000);
            ui::clickWhenSettled(window(), control);
            QTRY_COMPARE_WITH_TIMEOUT(navigator->currentPage(), page, 10000);
        }
        QTest::qWait(1000); // the page's own first reads are over
        for (const QKeySequence &key : {QKeySequence(QKeySequence::Refresh), QKeySequence("Ctrl+R")}) {
            proxy->clearRequests();
            ui::pressKeys(window(), key);
            QTRY_VERIFY_WITH_TIMEOUT(proxy->requests("GET", reads.first()) >= 1, 5000);
            QTest::qWait(500); // reads of other pages would be on their way now
            for (const QByteArray &table : pageReads) {
                const int expected = reads.contains(table) ? 1 : 0;
                QVERIFY2(proxy->requests("GET", table) == expected,
                         qPrintable(table + " read other than " + QByteArray::number(expected) + " times:\n" +
                                    proxy->requestLog()));
            }
        }
        if (opener.isEmpty())
            return;
        ui::pressKey(window(), Qt::Key_Escape);
        QTRY_COMPARE(navigator->depth(), shellDepth);
        QTRY_VERIFY(named(QString("section%1").arg(section)));
    }

    void newOpensThePagesOwnEditor_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("opens");
        QTest::newRow("Home") << 0 << QString();
        QTest::newRow("Journal") << 1 << QString("JournalEditor");
        QTest::newRow("Bible") << 2 << QString();
        QTest::newRow("Community") << 3 << QString("CreatePostScreen");
        QTest::newRow("Planner") << 4 << QString();
        QTest::newRow("Profile") << 5 << QString();
    }
    void newOpensThePagesOwnEditor()
    {
        QFETCH(int, section);
        QFETCH(QString, opens);
        QVERIFY(openSection(section));
        QTest::qWait(700);
        ui::pressKeys(window(), QKeySequence::New);
        if (opens.isEmpty()) {
            QTest::qWait(500);
            QCOMPARE(navigator->depth(), shellDepth);
            return;
        }
        QTRY_COMPARE(navigator->currentPage(), opens);
        QCOMPARE(navigator->depth(), shellDepth + 1);
        // Again on the editor: no second editor over it.
        QTest::qWait(700);
        ui::pressKeys(window(), QKeySequence::New);
        QTest::qWait(500);
        QCOMPARE(navigator->depth(), shellDepth + 1);
        // Esc goes back one page.
        ui::pressKey(window(), Qt::Key_Escape);
        QTRY_COMPARE(navigator->depth(), shellDepth);
    }

    // The editor saves by Ctrl+S once, though the Planner (which saves by Ctrl+S too) is alive below it.
    void saveStoresTheEditorsEntryOnce()
    {
        QVERIFY(openSection(4));
        QVERIFY(openSection(1));
        QTest::qWait(700);
        ui::pressKeys(window(), QKeySequence::New);
        QTRY_COMPARE(navigator->currentPage(), QString("JournalEditor"));
        QTest::qWait(700);
        QVERIFY(ui::typeInto(window(), "journalTitleField", "Kept by keys"));
        proxy->clearRequests();
        ui::pressKeys(window(), QKeySequence::Save);
        QTRY_COMPARE_WITH_TIMEOUT(navigator->depth(), shellDepth, 10000);
        QTest::qWait(500);
        QCOMPARE(proxy->requests("POST", "/rest/v1/journals"), 1);
        QCOMPARE(proxy->requests("POST", "/rest/v1/planner_days"), 0);
    }
};

VELORIA_UI_TEST_MAIN(ShortcutsUiTest)
#include "shortcuts_ui_test.moc"
