// The whole app on the local stack, driven as a person would: a new account by e-mail lands in the shell and
// a second start of the program comes back signed in straight from the splash; the Google button's round trip
// through the stack's development sign-in page lands in the shell too.
#include "ui_harness.h"

#include "client_test_support.h"
#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/navigation/navigator.h"
#include "core/theme/veloria_theme.h"
#include "services/profile_service.h"

#include <QProcess>

using namespace veloria;

class EntryEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ui::trapMessages();
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_DIR"))
            QSKIP("needs the local stack fixture");
        VeloriaTheme::instance()->setMode(ThemeMode::Light);
        VeloriaTheme::instance()->finishAnimation();
    }

    void cleanup() { VELORIA_NO_MESSAGES(); }

    void newAccountByEmailAndBackAfterARestart()
    {
        AppWindow app;
        QQuickWindow *window = app.window();
        QVERIFY(window);
        // Splash, then the welcome screen of a signed-out user.
        QQuickItem *create = ui::waitForItem(window, "createAccountButton");
        QVERIFY(create);
        ui::clickWhenSettled(window, create);
        QTRY_COMPARE(Navigator::instance()->currentPage(), QString("LoginScreen"));
        QTest::qWait(700);
        QVERIFY(ui::typeInto(window, "nameField", "Ruth"));
        QVERIFY(ui::typeInto(window, "emailField", test::randomEmailAddress()));
        QVERIFY(ui::typeInto(window, "passwordField", "secret-123"));
        ui::screenshot(window, "e2e-sign-up");
        QTest::keyClick(window, Qt::Key_Return); // Enter submits
        // A new account goes through the first-run journey: companions, goals, rhythm.
        QVERIFY(ui::walkFirstRunJourney(window));
        QVERIFY(ui::showsShellOnHome(window));
        ui::screenshot(window, "e2e-shell-after-sign-up");
        QVERIFY(BackendClient::instance().auth().currentSession());

        // Quit, start again: the program itself, with the same data folder, comes back signed in.
        const QString shot = QStringLiteral(VELORIA_E2E_RESTART_SHOT);
        QFile::remove(shot);
        QProcess again;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELORIA_SCREENSHOT", shot);
        environment.insert("VELORIA_SCREENSHOT_DELAY_MS", "5000");
        again.setProcessEnvironment(environment);
        again.start(QStringLiteral(VELORIA_APP_BIN));
        QVERIFY(again.waitForFinished(30000));
        const QImage restarted(shot);
        QVERIFY2(!restarted.isNull(), qPrintable(again.readAllStandardError()));
        // The shell's side bar (card colour, white) on the left; the welcome page would be cream there.
        QCOMPARE(restarted.pixelColor(8, restarted.height() / 2), QColor(Qt::white));
    }

    void googleRoundTripLandsInTheShell()
    {
        AuthClient &auth = BackendClient::instance().auth();
        QCoro::waitFor(auth.signOut());
        QUrl authorize;
        auth.setUrlOpener([&authorize](const QUrl &url) {
            authorize = url;
            return true;
        });
        Navigator::instance()->replaceAll("WelcomeScreen");
        AppWindow app;
        QQuickWindow *window = app.window();
        QVERIFY(window);
        QQuickItem *google = ui::waitForItem(window, "googleButton");
        QVERIFY(google);
        ui::clickWhenSettled(window, google);
        QTRY_VERIFY(authorize.isValid());
        QTRY_VERIFY(!ui::findItem(window, "emailButton")->isEnabled()); // the others wait meanwhile
        ui::screenshot(window, "e2e-google-in-progress");

        // The browser part: the development sign-in page sends the browser back to veloria://login-callback.
        const QUrl callback = test::signInOnDevelopmentPage(authorize, test::randomEmailAddress());
        QCOMPARE(callback.scheme(), QString("veloria"));
        QCoro::waitFor(auth.handleCallback(callback));

        // A new Google account has no profile yet: onboarding first, then the shell.
        QQuickItem *start = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((start = ui::findItem(window, "startVeloriaButton")) && ui::isShown(start),
                                 10000);
        ui::clickWhenSettled(window, start);
        QVERIFY(ui::showsShellOnHome(window));
        QVERIFY(QCoro::waitFor(ProfileService::profileExists())); // written on the way in
        ui::screenshot(window, "e2e-shell-after-google");
    }
};

VELORIA_UI_TEST_MAIN(EntryEndToEndTest)
#include "entry_e2e_ui_test.moc"
