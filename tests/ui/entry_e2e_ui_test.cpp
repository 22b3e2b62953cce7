// The whole app on the local stack, driven as a person would: a new account by e-mail lands in the shell and
// a second start of the program comes back signed in straight from the splash; the Google button's round trip
// through the stack's development sign-in page lands in the shell too.
#include "ui_harness.h"

#include "client_test_support.h"
#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/navigation/navigator.h"
#include "core/theme/veloria_theme.h"

#include <QProcess>

using namespace veloria;

namespace {

QQuickItem *waitForItem(QQuickWindow *window, const QString &objectName, int timeoutMs = 8000)
{
    QQuickItem *item = nullptr;
    const bool found = QTest::qWaitFor(
        [&] { return (item = ui::findItem(window, objectName)) && ui::isShown(item); }, timeoutMs);
    return found ? item : nullptr;
}

// Clicks once the page transition that brought the item has ended (a busy StackView takes no input).
void clickWhenSettled(QQuickWindow *window, QQuickItem *item)
{
    QTest::qWait(700);
    ui::click(window, item);
}

void typeInto(QQuickWindow *window, const QString &objectName, const QString &text)
{
    QQuickItem *field = waitForItem(window, objectName);
    QVERIFY2(field, qPrintable(objectName));
    ui::click(window, field);
    QTRY_VERIFY(field->hasActiveFocus());
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

bool showsShellOnHome(QQuickWindow *window)
{
    auto *title = waitForItem(window, "headerTitle", 10000);
    if (!title || title->property("text").toString() != QLatin1String("MY VELORIA / HOME"))
        return false;
    QTest::qWait(800); // let the page transitions end before anyone looks
    return true;
}

} // namespace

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
        QQuickItem *create = waitForItem(window, "createAccountButton");
        QVERIFY(create);
        clickWhenSettled(window, create);
        QTRY_COMPARE(Navigator::instance()->currentPage(), QString("LoginScreen"));
        QTest::qWait(700);
        typeInto(window, "nameField", "Ruth");
        typeInto(window, "emailField", test::randomEmailAddress());
        typeInto(window, "passwordField", "secret-123");
        ui::screenshot(window, "e2e-sign-up");
        QTest::keyClick(window, Qt::Key_Return); // Enter submits
        // A new account goes through the first-run journey: companions, goals, rhythm.
        QQuickItem *journey = waitForItem(window, "journeyMain");
        QVERIFY(journey);
        clickWhenSettled(window, journey);
        clickWhenSettled(window, waitForItem(window, "chooseAll"));
        clickWhenSettled(window, journey);
        QVERIFY(waitForItem(window, "journeyTime"));
        clickWhenSettled(window, journey);
        QVERIFY(showsShellOnHome(window));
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
        QQuickItem *google = waitForItem(window, "googleButton");
        QVERIFY(google);
        clickWhenSettled(window, google);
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
        clickWhenSettled(window, start);
        QVERIFY(showsShellOnHome(window));
        ui::screenshot(window, "e2e-shell-after-google");
    }
};

VELORIA_UI_TEST_MAIN(EntryEndToEndTest)
#include "entry_e2e_ui_test.moc"
