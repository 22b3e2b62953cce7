// The entry screens and the shell in a real window: key texts, the frame's layout at its thresholds, both
// themes, and screenshots of each for a person to look at.
#include "ui_harness.h"

#include "core/navigation/navigator.h"
#include "core/theme/veloria_theme.h"

using namespace veloria;

namespace {

using ui::openPage;
using ui::setDark;
using ui::shown;
using ui::textOf;

} // namespace

// Every test sets the theme with setDark before openPage, checks object names and texts in the
// opened window, then takes a screenshot named after the row so each variant gets its own image.
class EntryShellUiTest : public QObject
{
    Q_OBJECT

private slots:
    // Messages are trapped once for the whole run; cleanup then runs VELORIA_NO_MESSAGES after
    // every test function and data row, so any message a page prints fails that row.
    void initTestCase() { ui::trapMessages(); }
    void cleanup() { VELORIA_NO_MESSAGES(); }
    // Leaves the light theme in place once the last test is done.
    void cleanupTestCase() { setDark(false); }

    // Shared row source: welcome and compactLayout both fetch the bool "dark" column these rows
    // supply.
    void themes_data() { ui::addThemeRows(); }

    void welcome_data() { themes_data(); }
    void welcome()
    {
        QFETCH(bool, dark);
        setDark(dark);
        auto app = openPage("WelcomeScreen");
        QVERIFY(app->window());
        QCOMPARE(textOf(app->window(), "welcomePhrase"), QString("Let’s focus."));
        QCOMPARE(textOf(app->window(), "googleButton"), QString("Continue with Google"));
        QVERIFY(shown(app->window(), "emailButton"));
        QVERIFY(shown(app->window(), "createAccountButton"));
        ui::screenshot(app->window(), QString("welcome-%1").arg(dark ? "dark" : "light"));
    }

    // Four rows covering both form modes in both themes.
    void signIn_data()
    {
        QTest::addColumn<bool>("signup");
        QTest::addColumn<bool>("dark");
        QTest::newRow("sign-in light") << false << false;
        QTest::newRow("sign-in dark") << false << true;
        QTest::newRow("sign-up light") << true << false;
        QTest::newRow("sign-up dark") << true << true;
    }

    void signIn()
    {
        QFETCH(bool, signup);
        QFETCH(bool, dark);
        setDark(dark);
        // startInSignup picks the form's mode, which decides the heading, the button texts and
        // whether the name field or the forgot-password link is shown.
        auto app = openPage("LoginScreen", {{"startInSignup", signup}});
        QQuickWindow *window = app->window();
        QVERIFY(window);
        QCOMPARE(textOf(window, "heading"),
                 signup ? QString("Create your account") : QString("Welcome back"));
        QCOMPARE(textOf(window, "mainButton"), signup ? QString("Create account") : QString("Login"));
        QCOMPARE(textOf(window, "googleButton"),
                 signup ? QString("Sign up with Google") : QString("Continue with Google"));
        QCOMPARE(shown(window, "nameField"), signup);
        QCOMPARE(shown(window, "forgotPasswordButton"), !signup);

        // An empty form is answered at the bottom of the page, nothing sent.
        ui::click(window, ui::findItem(window, "mainButton"));
        // In sign-up mode the name is checked first, so an empty form reports the missing name; in
        // sign-in mode there is no name field and the e-mail and password message comes instead.
        const QString expected = signup ? "Please enter your name." : "Please enter your email and password.";
        // QTRY because the snackbar text is set after the click is handled, not at once.
        QTRY_COMPARE(textOf(window, "snackbarText"), expected);
        QTRY_VERIFY(shown(window, "snackbar"));
        QTest::qWait(200); // fully faded in
        ui::screenshot(window, QString("sign-%1-%2").arg(signup ? "up" : "in", dark ? "dark" : "light"));
    }

    // Rows sit on each side of three thresholds: width 1050 switches the side bar from 246 to 84;
    // at 1050 wide, height 700 shows the promotion card and 699 hides it; width 720 keeps the
    // word-focus button and 719 swaps it for the icon button.
    void shellLayout_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("sideBar");
        QTest::addColumn<bool>("promotion");
        QTest::addColumn<bool>("wordFocusButton");
        QTest::newRow("1050x700 light") << QSize(1050, 700) << false << 246 << true << true;
        QTest::newRow("1050x700 dark") << QSize(1050, 700) << true << 246 << true << true;
        QTest::newRow("1050x699 light") << QSize(1050, 699) << false << 246 << false << true;
        QTest::newRow("1049x700 light") << QSize(1049, 700) << false << 84 << false << true;
        QTest::newRow("1049x700 dark") << QSize(1049, 700) << true << 84 << false << true;
        QTest::newRow("720x700 light") << QSize(720, 700) << false << 84 << false << true;
        QTest::newRow("719x700 dark") << QSize(719, 700) << true << 84 << false << false;
    }

    void shellLayout()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        QFETCH(int, sideBar);
        QFETCH(bool, promotion);
        QFETCH(bool, wordFocusButton);
        setDark(dark);
        // Index 3 is the community destination, hence the expected header title.
        auto app = openPage("AppShell", {{"initialIndex", 3}}, size);
        QQuickWindow *window = app->window();
        QVERIFY(window);
        // Waits until the requested size has reached the window, since the layout checks below
        // depend on it.
        QTRY_COMPARE(window->size(), size);
        // Width 246 is the wide side bar, so tag line and settings row show only then, and the
        // compact settings button only otherwise.
        const bool wide = sideBar == 246;
        QTRY_COMPARE(ui::findItem(window, "sideBar")->width(), qreal(sideBar));
        QCOMPARE(shown(window, "tagLine"), wide);
        QCOMPARE(shown(window, "settingsRow"), wide);
        QCOMPARE(shown(window, "settingsButton"), !wide);
        QCOMPARE(shown(window, "wordFocusCard"), promotion);
        QCOMPARE(shown(window, "wordFocusButton"), wordFocusButton);
        QCOMPARE(shown(window, "wordFocusIconButton"), !wordFocusButton);
        QCOMPARE(textOf(window, "headerTitle"), QString("MY VELORIA / COMMUNITY"));
        QVERIFY(!textOf(window, "currentDate").isEmpty());
        ui::screenshot(
            window,
            QString("shell-%1x%2-%3").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light"));
    }

    // Switching tabs and back must reuse the Home page rather than build it again.
    void tabsKeepTheirSections()
    {
        setDark(false);
        auto app = openPage("AppShell");
        QQuickWindow *window = app->window();
        QVERIFY(window);
        auto *home = ui::findItem(window, "section0");
        // The section's "item" property holds its page; it is polled because the page may not
        // exist right after the window opens.
        QTRY_VERIFY(home && home->property("item").value<QQuickItem *>());
        auto *homePage = home->property("item").value<QQuickItem *>();

        ui::click(window, ui::findItem(window, "destination4"));
        QTRY_COMPARE(textOf(window, "headerTitle"), QString("MY VELORIA / PLANNER"));
        QVERIFY(!ui::isShown(homePage));
        ui::click(window, ui::findItem(window, "destination0"));
        QTRY_VERIFY(ui::isShown(homePage));
        // The very same page object: Home was kept, not rebuilt.
        QCOMPARE(home->property("item").value<QQuickItem *>(), homePage);
    }

    void compactLayout_data() { themes_data(); }
    void compactLayout()
    {
        QFETCH(bool, dark);
        setDark(dark);
        // Compact layout at 800 wide: only the bottom bar is shown, at 720 wide; index 1 starts
        // away from section 5 so the click below changes sections.
        auto app = openPage("AppShell", {{"initialIndex", 1}, {"compactLayout", true}}, {800, 700});
        QQuickWindow *window = app->window();
        QVERIFY(window);
        QTRY_VERIFY(shown(window, "bottomBar"));
        QVERIFY(!shown(window, "sideBar"));
        QVERIFY(!shown(window, "header"));
        QCOMPARE(ui::findItem(window, "bottomBar")->width(), qreal(720));
        ui::click(window, ui::findItem(window, "bottomDestination5"));
        QTRY_VERIFY(shown(window, "section5"));
        ui::screenshot(window, QString("shell-compact-%1").arg(dark ? "dark" : "light"));
    }

    // An empty expected text, as for the splash, means only visibility is checked.
    void entryPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dark");
        QTest::newRow("introduction light") << "NotificationIntroScreen"
                                            << "allowButton"
                                            << "Allow notifications" << false;
        QTest::newRow("introduction dark") << "NotificationIntroScreen"
                                           << "allowButton"
                                           << "Allow notifications" << true;
        QTest::newRow("splash") << "SplashScreen"
                                << "splashIcon"
                                << "" << false;
    }

    void entryPages()
    {
        QFETCH(QString, page);
        QFETCH(QString, objectName);
        QFETCH(QString, text);
        QFETCH(bool, dark);
        setDark(dark);
        auto app = openPage(page);
        QVERIFY(app->window());
        QTRY_VERIFY(shown(app->window(), objectName));
        if (!text.isEmpty())
            QCOMPARE(textOf(app->window(), objectName), text);
        // The splash gets 1500 ms so its logo animation finishes before the screenshot; other
        // pages get 100 ms.
        QTest::qWait(page == "SplashScreen" ? 1500 : 100); // let the logo grow in
        ui::screenshot(app->window(), QString("%1-%2").arg(page, dark ? "dark" : "light"));
    }
};

// Supplies main() for this test class.
VELORIA_UI_TEST_MAIN(EntryShellUiTest)
#include "entry_shell_ui_test.moc"
