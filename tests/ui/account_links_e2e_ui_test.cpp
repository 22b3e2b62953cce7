// The two ways back into an account through an e-mail link, driven as a person would on the local stack: a
// forgotten password ("Forgot password?", the reset link, "Set a new password") and a confirmed e-mail
// (sign-up with confirmation on, the confirmation link). Both land where a sign-in lands: the first-run
// journey of a new account, then the shell.
#include "ui_harness.h"

#include "client_test_support.h"
#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/navigation/navigator.h"
#include "core/theme/veloria_theme.h"
#include "services/profile_service.h"
#include "test_support.h"

#include <QScopeGuard>

using namespace veloria;

namespace {

// The link of the newest mail to the address, once it has come (empty after ten seconds).
QString waitForLink(const QString &stackDir, const QString &email)
{
    QString link;
    for (int waited = 0; (link = test::outboxLink(stackDir, email)).isEmpty() && waited < 10000;
         waited += 100)
        QTest::qWait(100);
    return link;
}

// The browser opens the link; the stack sends it on to veloria://login-callback?code=..., which the desktop
// hands to the running app.
void openLinkInBrowser(const QString &link)
{
    const QString target = test::linkTarget(link);
    QVERIFY2(target.startsWith("veloria://login-callback?code="), qPrintable(target));
    QCoro::waitFor(BackendClient::instance().auth().handleCallback(QUrl(target)));
}

} // namespace

class AccountLinksTest : public QObject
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
        QCoro::waitFor(BackendClient::instance().initialize());
    }

    void cleanup() { VELORIA_NO_MESSAGES(); }

    void forgottenPasswordLeadsBackIn()
    {
        AuthClient &auth = BackendClient::instance().auth();
        const QString email = test::randomEmailAddress();
        QCoro::waitFor(auth.signUp(email, "an old password"));
        QCoro::waitFor(auth.signOut());

        Navigator::instance()->replaceAll("WelcomeScreen");
        AppWindow app;
        QQuickWindow *window = app.window();
        QVERIFY(window);
        QQuickItem *withEmail = ui::waitForItem(window, "emailButton");
        QVERIFY(withEmail);
        ui::clickWhenSettled(window, withEmail);
        QTRY_COMPARE(Navigator::instance()->currentPage(), QString("LoginScreen"));
        QTest::qWait(700);
        QVERIFY(ui::typeInto(window, "emailField", email));
        QQuickItem *forgot = ui::waitForItem(window, "forgotPasswordButton");
        ui::clickWhenSettled(window, forgot);
        openLinkInBrowser(waitForLink(test::readStack().dataDir, email));

        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance()->currentPage(), QString("NewPasswordScreen"), 10000);
        QVERIFY(ui::waitForItem(window, "newPasswordField", 10000));
        QTest::qWait(700); // the page transition
        QVERIFY(ui::typeInto(window, "newPasswordField", " a new password "));
        QVERIFY(ui::typeInto(window, "repeatPasswordField", "a new password"));
        ui::screenshot(window, "e2e-new-password");
        ui::clickWhenSettled(window, ui::findItem(window, "savePasswordButton"));
        // Created a moment ago: the first-run journey, then the shell, signed in.
        QVERIFY(ui::walkFirstRunJourney(window));
        QVERIFY(ui::showsShellOnHome(window));
        QVERIFY(auth.currentSession());
        QVERIFY(QCoro::waitFor(ProfileService::profileExists()));

        QCoro::waitFor(auth.signOut());
        QCOMPARE(QCoro::waitFor(auth.signInWithPassword(email, "a new password")).user->email, email);
        QCoro::waitFor(auth.signOut());
    }

    void confirmedEmailLeadsIn()
    {
        test::OwnStack stack({QStringLiteral("--confirm-email")});
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_SCRIPT"))
            QSKIP("VELORIA_SERVER_BIN and VELORIA_STACK_SCRIPT are set by ctest");
        QVERIFY(stack.started());
        Navigator::instance()->replaceAll("WelcomeScreen");
        AppWindow app;
        QQuickWindow *window = app.window();
        QVERIFY(window);
        QQuickItem *create = ui::waitForItem(window, "createAccountButton");
        QVERIFY(create);
        // Started on the fixture's stack; from here on the one that asks for confirmation.
        const BackendConfig saved = BackendClient::instance().config();
        QCoro::waitFor(BackendClient::instance().initialize(stack.config()));
        auto restore = qScopeGuard([&] { QCoro::waitFor(BackendClient::instance().initialize(saved)); });
        ui::clickWhenSettled(window, create);
        QTRY_COMPARE(Navigator::instance()->currentPage(), QString("LoginScreen"));
        QTest::qWait(700);
        const QString email = test::randomEmailAddress();
        QVERIFY(ui::typeInto(window, "nameField", "Dorcas"));
        QVERIFY(ui::typeInto(window, "emailField", email));
        QVERIFY(ui::typeInto(window, "passwordField", "secret-123"));
        QTest::keyClick(window, Qt::Key_Return);
        const QString link = waitForLink(stack.dataDir(), email);
        QCOMPARE(Navigator::instance()->currentPage(), QString("LoginScreen")); // waiting for the e-mail

        openLinkInBrowser(link);
        QVERIFY(ui::walkFirstRunJourney(window));
        QVERIFY(ui::showsShellOnHome(window));
        const auto profile = QCoro::waitFor(ProfileService::getProfile());
        QVERIFY(profile);
        QCOMPARE(profile->value("username").toString(), QString("Dorcas"));
        ui::screenshot(window, "e2e-shell-after-confirmation");
        QCoro::waitFor(BackendClient::instance().auth().signOut());
    }
};

VELORIA_UI_TEST_MAIN(AccountLinksTest)
#include "account_links_e2e_ui_test.moc"
