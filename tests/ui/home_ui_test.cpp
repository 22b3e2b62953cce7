// The Home tab against the local stack, light and dark, at the full 760-pixel content width and narrow:
// a new user (no check-in, no tasks) and one with a check-in and open tasks.
#include "ui_harness.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/clock.h"
#include "core/navigation/navigator.h"
#include "core/theme/veloria_theme.h"
#include "features/home/home_screen_state.h"
#include "services/faith_check_in_service.h"
#include "services/streak_logic.h"
#include "task_wait.h"
#include "test_support.h"

#include <QJsonDocument>

using namespace veloria;
using veloria::test::await;

// Each test signs up a fresh user through the local stack, seeds that user's profile, tasks or
// check-in, opens the HomeScreen page on its own window and waits until the page's HomeScreenState
// stops loading before checking items by object name.
class HomeUiTest : public QObject
{
    Q_OBJECT

    static QString themeName() { return VeloriaTheme::instance()->isDark() ? "dark" : "light"; }

    // Returns an empty string when no item has that name, so a missing item fails the comparison
    // instead of dereferencing null.
    static QString text(QQuickWindow *window, const QString &objectName)
    {
        auto *item = ui::findItem(window, objectName);
        return item ? item->property("text").toString() : QString();
    }

    // A new user named Anna, signed in on the app's client.
    static test::TestUser signInNewUser()
    {
        const auto user = test::signUpUser(test::randomEmail());
        // The profile row is posted with the user's own access token; without it the header has no
        // username to greet.
        const auto made =
            test::request("POST", "/rest/v1/profiles", test::jsonHeaders(user.accessToken),
                          QJsonDocument(QJsonObject{{"id", user.id}, {"username", "Anna"}}).toJson());
        // 201 is the created status; anything else aborts the whole run, since every later check
        // assumes the profile exists.
        if (made.status != 201)
            qFatal("profile: %s", made.body.constData());
        ui::signIn(user);
        return user;
    }

    static void addTask(const test::TestUser &user, const QString &title, bool done)
    {
        // The task is dated with the app's Clock and StreakLogic day key, so it counts as today's
        // task on the page.
        const auto made =
            test::request("POST", "/rest/v1/tasks", test::jsonHeaders(user.accessToken),
                          QJsonDocument(QJsonObject{{"user_id", user.id},
                                                    {"title", title},
                                                    {"task_date", StreakLogic::dateKey(Clock::now())},
                                                    {"is_done", done}})
                              .toJson());
        if (made.status != 201)
            qFatal("task: %s", made.body.constData());
    }

    // The window is owned here and handed out by a structured binding; state is a non-owning
    // pointer into that window and stays null if the page has no HomeScreenState child.
    struct Opened
    {
        std::unique_ptr<AppWindow> app;
        HomeScreenState *state = nullptr;
    };

    static Opened open(int width)
    {
        Opened opened;
        opened.app = std::make_unique<AppWindow>(Navigator::instance()->pageUrl("HomeScreen"));
        QQuickWindow *window = opened.app->window();
        // Only the width varies between rows; 980 pixels of height is kept so narrow and wide
        // screenshots are comparable.
        window->resize(width, 980);
        window->requestActivate();
        // Active, so keys reach the page (Esc, F5).
        if (!QTest::qWaitForWindowActive(window))
            qWarning("home window not active");
        opened.state = window->findChild<HomeScreenState *>();
        return opened;
    }

    // The top of the page and, scrolled to the end, the rest.
    static void shoot(QQuickWindow *window, const QString &name)
    {
        ui::screenshot(window, name + "-top-" + themeName());
        auto *flick = ui::findItem(window, "homeFlick");
        // Scrolls to the last screenful: with contentHeight 1500 and height 980, contentY becomes
        // 520; a page shorter than the view stays at 0.
        flick->setProperty("contentY",
                           std::max(0.0, flick->property("contentHeight").toReal() - flick->height()));
        QTest::qWait(450);
        ui::screenshot(window, name + "-end-" + themeName());
        // Back at the top, so later clicks find the controls where the user first sees them.
        flick->setProperty("contentY", 0);
    }

private slots:
    // Adds the global light and dark rows; every test below runs once per row.
    void initTestCase_data() { ui::addThemeRows(); }

    void initTestCase()
    {
        ui::trapMessages();
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_DIR"))
            QSKIP("needs the local stack fixture");
        await(BackendClient::instance().initialize());
    }

    void init()
    {
        QFETCH_GLOBAL(bool, dark);
        ui::setSystemDark(dark);
        // The theme follows the system setting just set, and the animation is finished at once so
        // no screenshot catches colours mid-fade.
        VeloriaTheme::instance()->setMode(ThemeMode::System);
        VeloriaTheme::instance()->finishAnimation();
    }

    void cleanup() { VELORIA_NO_MESSAGES(); }

    void newUserWithoutCheckInOrTasks_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("name");
        QTest::newRow("wide") << 1100 << "home-new-wide";
        QTest::newRow("narrow") << 440 << "home-new-narrow";
    }
    void newUserWithoutCheckInOrTasks()
    {
        QFETCH(int, width);
        QFETCH(QString, name);
        signInNewUser();
        auto [app, state] = open(width);
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), 10000);
        QTest::qWait(450); // the cards' entrance
        QQuickWindow *window = app->window();

        QCOMPARE(text(window, "headerLine"), HomeScreenState::headerLineFor("Anna", Clock::now()));
        QVERIFY(!ui::isShown(ui::findItem(window, "tasksRow")));
        QVERIFY(!ui::isShown(ui::findItem(window, "checkInPanel")));
        QVERIFY(ui::isShown(ui::findItem(window, "quickActionsBottom")));
        QVERIFY(!ui::isShown(ui::findItem(window, "quickActionsTop")));
        QCOMPARE(text(window, "streakNumber"), QString("0"));
        const qreal column = ui::findItem(window, "homeColumn")->width();
        // The column is capped at 760 on wide windows and otherwise takes the width less 48 pixels
        // of margin: 1100 gives 760, 440 gives 392.
        QCOMPARE(column, width > 900 ? 760.0 : width - 48.0);
        shoot(window, name);

        // Choosing a mood shows the verse, prayer and prompt.
        ui::click(window, ui::findItem(window, "mood_anxious"));
        // The mood click saves a check-in; waiting for both the value and the end of saving keeps
        // the panel and streak checks from racing the request.
        QTRY_VERIFY_WITH_TIMEOUT(state->checkIn().has_value() && !state->saving(), 10000);
        QTRY_VERIFY(ui::isShown(ui::findItem(window, "checkInPanel")));
        QCOMPARE(state->checkIn()->mood(), QString("anxious"));
        // The first check-in of the day raises the streak from 0 to 1.
        QTRY_COMPARE(text(window, "streakNumber"), QString("1"));
    }

    void checkInAndOpenTasks_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("name");
        QTest::newRow("wide") << 1100 << "home-checked-in-wide";
        QTest::newRow("narrow") << 440 << "home-checked-in-narrow";
    }
    void checkInAndOpenTasks()
    {
        QFETCH(int, width);
        QFETCH(QString, name);
        const auto user = signInNewUser();
        addTask(user, "Call Mum", false);
        addTask(user, "Read Psalm 23", false);
        addTask(user, "Morning walk", true);
        // Saved before the page opens, so the page loads it from the backend rather than creating
        // it.
        const FaithCheckInModel saved = await(FaithCheckInService::save("grateful"));
        auto [app, state] = open(width);
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), 10000);
        QTest::qWait(450); // the cards' entrance
        QQuickWindow *window = app->window();

        QVERIFY(ui::isShown(ui::findItem(window, "checkInPanel")));
        QCOMPARE(state->checkIn()->verseReference(), saved.verseReference());
        QTRY_COMPARE(text(window, "streakNumber"), QString("1"));
        // Three tasks were added and one is done, so two stay open.
        QCOMPARE(state->openTaskCount(), 2);
        QVERIFY(ui::isShown(ui::findItem(window, "tasksRow")));
        QCOMPARE(state->tasksTitle(), QString("2 tasks planned for today"));
        shoot(window, name);

        // The streak badge explains itself.
        ui::click(window, ui::findItem(window, "streakIndicator"));
        auto *dialogText = ui::findItem(window, "streakDialogText");
        QTRY_VERIFY(dialogText && ui::isShown(dialogText));
        QCOMPARE(dialogText->property("text").toString(),
                 QString("You completed today. Current streak: 1 days. Best: 1 days."));
        QTest::qWait(300);
        ui::screenshot(window, name + "-streak-" + themeName());
        QTest::keyClick(window, Qt::Key_Escape);
        // After Escape the dialog item may be gone from the search, so it is reached through the
        // indicator's dialog property to check that it closed.
        auto *dialog = ui::findItem(window, "streakIndicator")->property("dialog").value<QObject *>();
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    void reflectionsOpenTheJournalEditor()
    {
        signInNewUser();
        await(FaithCheckInService::save("tired"));
        auto [app, state] = open(1100);
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), 10000);
        Navigator &navigator = *Navigator::instance();
        // Depth is taken before the click so the pushed page can be found by index.
        const int depth = navigator.depth();
        if (navigator.pageUrl("JournalEditor").isEmpty())
            QSKIP("the journal editor is not part of the app yet");
        ui::click(app->window(), ui::findItem(app->window(), "reflectOnCheckIn"));
        QTRY_COMPARE(navigator.depth(), depth + 1);
        QCOMPARE(navigator.currentPage(), QString("JournalEditor"));
        // The page at index depth is the one just pushed; its title joins the capitalised mood
        // with an em dash.
        QCOMPARE(navigator.properties(depth).value("title").toString(),
                 QString("Tired \u2014 Daily Faith Check-in"));
        // Popping restores the stack the next test starts from.
        navigator.pop();
    }
};

VELORIA_UI_TEST_MAIN(HomeUiTest)
#include "home_ui_test.moc"
