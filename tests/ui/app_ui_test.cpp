// The app against the local stack: the start-up hands over to the app root, which opens in the stored theme.
#include "ui_harness.h"

#include "app_root/startup_state.h"
#include "app_root/veloria_app_state.h"
#include "core/store/preference_store.h"
#include "core/theme/veloria_theme.h"

using namespace veloria;

// Each test builds a fresh AppWindow and judges the theme by one pixel, four logical pixels in
// from the top-left corner of a window grab. That pixel is the page background whether or not
// anything is drawn over the middle.
class AppUiTest : public QObject
{
    Q_OBJECT

    static QColor background(const QImage &image) { return image.pixelColor(4, 4); }

    // Starts the whole app and waits for the app root's first page (the callers check that it came).
    static std::unique_ptr<AppWindow> startReady()
    {
        auto app = std::make_unique<AppWindow>();
        // findChild gives null when no StartupState carries that name. The waits are then skipped
        // and the window is returned as it is, so the callers' own checks fail instead of this
        // helper.
        auto *startup = app->window()->findChild<StartupState *>("startupState");
        // The splash plays, then leads a signed-out user to the welcome screen.
        if (startup && QTest::qWaitFor([&] { return startup->ready() || startup->failed(); }, 10000) &&
            startup->ready())
            (void)QTest::qWaitFor([&] { return ui::findItem(app->window(), "welcomePhrase") != nullptr; }, 5000);
        return app;
    }

    // The test polls for up to three seconds because a theme switch is animated. A grab passes
    // once its corner pixel is within a colour distance of 2 of the expected colour.
    static bool pageIs(QQuickWindow *window, const QColor &expected)
    {
        return QTest::qWaitFor([&] { return ui::colorDistance(background(ui::grab(window)), expected) <= 2; },
                               3000);
    }

private slots:
    void initTestCase()
    {
        // Messages are trapped before anything else runs, so cleanup's VELORIA_NO_MESSAGES sees
        // every warning a test produced.
        ui::trapMessages();
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_DIR"))
            QSKIP("needs the local stack fixture");
    }

    void init()
    {
        // Every test starts from a light desktop in System mode with the animation finished, so a
        // dark row of an earlier test cannot carry over.
        ui::setSystemDark(false);
        VeloriaTheme::instance()->setMode(ThemeMode::System);
        VeloriaTheme::instance()->finishAnimation();
    }

    void cleanup() { VELORIA_NO_MESSAGES(); }

    void readyShowsTheAppRoot()
    {
        // With no stored mode, System mode on the light desktop set in init() gives the light page
        // checked below.
        PreferenceStore::instance().remove("theme_mode");
        auto app = startReady();
        QVERIFY(app->window()->findChild<StartupState *>("startupState")->ready());
        auto *text = ui::findItem(app->window(), "welcomePhrase");
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), QString("Let’s focus."));
        // The start-up spinner must be gone once ready, not just covered by the app root.
        QVERIFY(!ui::findItem(app->window(), "startupSpinner")); // the start-up view is gone for good
        QVERIFY(pageIs(app->window(), QColor(0xF8, 0xF5, 0xF2)));
        ui::screenshot(app->window(), "ready-light");
    }

    void storedModeDecides_data()
    {
        // An empty string in this column stands for "remove the key", not "store an empty string".
        QTest::addColumn<QString>("stored"); // empty: no key
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("stored dark, light desktop") << "dark" << false << true;
        QTest::newRow("stored light, dark desktop") << "light" << true << false;
        // A stored word that is neither light nor dark is expected to behave like a missing key
        // and follow the desktop.
        QTest::newRow("unknown word follows a dark desktop") << "sepia" << true << true;
        QTest::newRow("missing follows a light desktop") << "" << false << false;
        QTest::newRow("missing follows a dark desktop") << "" << true << true;
    }

    void storedModeDecides()
    {
        QFETCH(QString, stored);
        QFETCH(bool, systemDark);
        QFETCH(bool, dark);
        if (stored.isEmpty())
            PreferenceStore::instance().remove("theme_mode");
        else
            PreferenceStore::instance().setString("theme_mode", stored);
        ui::setSystemDark(systemDark);

        auto app = startReady();
        QVERIFY(ui::findItem(app->window(), "welcomePhrase"));
        // The theme object and the drawn page are both checked, so a theme that flips without
        // repainting also fails.
        QCOMPARE(VeloriaTheme::instance()->isDark(), dark);
        QVERIFY(pageIs(app->window(), dark ? QColor(0x11, 0x10, 0x10) : QColor(0xF8, 0xF5, 0xF2)));
        // The name is built from the row, for example "ready-none-dark-desktop" for a missing key
        // on a dark desktop.
        ui::screenshot(app->window(),
                       QString("ready-%1-%2-desktop")
                           .arg(stored.isEmpty() ? "none" : stored, systemDark ? "dark" : "light"));
    }

    // With no stored mode, the page follows the desktop both ways while the window stays open.
    void systemModeFollowsADesktopChange()
    {
        PreferenceStore::instance().remove("theme_mode");
        auto app = startReady();
        QVERIFY(pageIs(app->window(), QColor(0xF8, 0xF5, 0xF2)));
        ui::setSystemDark(true);
        QVERIFY(pageIs(app->window(), QColor(0x11, 0x10, 0x10)));
        ui::setSystemDark(false);
        QVERIFY(pageIs(app->window(), QColor(0xF8, 0xF5, 0xF2)));
    }
};

VELORIA_UI_TEST_MAIN(AppUiTest)
#include "app_ui_test.moc"
