// The entry flow against the local stack: e-mail sign-up and sign-in from the sign-in page, the Google
// block's attempt (one at a time, abandoned, finished), the splash's decision, the welcome screen's way on,
// the account entry's notification question and the shell's community alerts.
#include "client_test_support.h"
#include "test_support.h"

#include "core/backend/auth_client.h"
#include "core/clock.h"
#include "core/navigation/app_lifecycle.h"
#include "core/navigation/navigator.h"
#include "features/auth/account_entry_state.h"
#include "features/auth/login_screen_state.h"
#include "features/auth/social_auth_buttons_state.h"
#include "features/onboarding/notification_intro_screen_state.h"
#include "features/splash/splash_screen_state.h"
#include "features/welcome/welcome_screen_state.h"
#include "services/auth_service.h"
#include "services/notification_permission_service.h"
#include "services/profile_service.h"
#include "shell/app_shell.h"

#include <QSignalSpy>
#include <QtTest>

using namespace veloria;
using namespace veloria::test;

namespace {

// Used for every account these tests create; signInOutcomes also types it with trailing spaces.
const QString password = QStringLiteral("secret-123");

AuthClient &auth()
{
    return BackendClient::instance().auth();
}

// Only signs out when there is a session, so init() can call it before any test has signed in.
void signOut()
{
    if (auth().currentSession())
        await(auth().signOut());
}

// A user with a profile row, signed out again.
QString accountWithProfile()
{
    const QString email = randomEmailAddress();
    await(AuthService().signup(email, QStringLiteral("Ruth"), password));
    // Signing out again lets each test choose when, and through which screen state, the sign-in
    // happens.
    signOut();
    return email;
}

// Permission states a test can set; counts the requests.
struct Permission
{
    NotificationPermission state = NotificationPermission::denied;
    int requests = 0;
};

// A function-local static, so the coroutine lambdas below can reach it without captures even
// though they run after installPermission has returned.
Permission &permission()
{
    static Permission current;
    return current;
}

// Each install resets the request count to 0. The request handler answers granted but leaves state
// unchanged, so tests set state themselves.
void installPermission(NotificationPermission state)
{
    permission() = {state, 0};
    // The first function reports the current state; the second counts a request and then grants
    // it.
    NotificationPermissionService::setPermissionSource(
        {[]() -> QCoro::Task<NotificationPermission> { co_return permission().state; },
         []() -> QCoro::Task<std::optional<NotificationPermission>> {
             ++permission().requests;
             co_return NotificationPermission::granted;
         }});
}

} // namespace

// The slots share process-wide singletons (the backend client, Navigator, AppLifecycle), so init()
// puts them back into a known state before each one.
class EntryFlowTest : public QObject
{
    Q_OBJECT

    QList<QUrl> opened;

private slots:
    void initTestCase()
    {
        // Done once for the whole run; stackConfig() with no argument gives this process a session
        // store of its own.
        await(BackendClient::instance().initialize(stackConfig()));
        // Stands in for the browser: each URL is recorded in opened and reported as opened, and
        // the Google tests check what was recorded.
        auth().setUrlOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }

    void init()
    {
        signOut();
        opened.clear();
        // An empty source means no permission service, so the introduction is never due unless a
        // test installs one.
        NotificationPermissionService::setPermissionSource({});
        // Every test starts from a stack holding only WelcomeScreen.
        Navigator::instance()->replaceAll(QStringLiteral("WelcomeScreen"));
    }

    void signUpEntersAsANewAccount()
    {
        Navigator::instance()->replaceAll(QStringLiteral("LoginScreen"), {{"startInSignup", true}});
        LoginScreenState state;
        state.setStartInSignup(true);
        // The padding around the name, e-mail and password does not stop the sign-up, and the
        // stored username comes back as "Ruth".
        state.setName(QStringLiteral("  Ruth  "));
        state.setEmail(QStringLiteral(" ") + randomEmailAddress() + QStringLiteral(" "));
        state.setPassword(password + QStringLiteral(" "));
        QSignalSpy loading(&state, &LoginScreenState::loadingChanged);
        QSignalSpy messages(&state, &LoginScreenState::message);

        await(state.runContinueAuth());
        QCOMPARE(messages.count(), 0);
        // Exactly two loadingChanged signals: loading is set for the request and cleared when it
        // ends.
        QCOMPARE(loading.count(), 2); // on, then off
        QVERIFY(!state.loading());
        // The whole page stack is replaced by AccountEntry, flagged as a new account.
        QCOMPARE(Navigator::instance()->pages(), QStringList({"AccountEntry"}));
        QCOMPARE(Navigator::instance()->properties(0).value("newAccount"), QVariant(true));
        const auto profile = await(ProfileService::getProfile());
        QVERIFY(profile);
        QCOMPARE(profile->value("username").toString(), QString("Ruth"));
    }

    void signUpOfAnExistingAccountIsRefused()
    {
        const QString email = accountWithProfile();
        Navigator::instance()->replaceAll(QStringLiteral("LoginScreen"), {{"startInSignup", true}});
        LoginScreenState state;
        state.setStartInSignup(true);
        state.setName(QStringLiteral("Ruth"));
        state.setEmail(email);
        state.setPassword(password);
        QSignalSpy messages(&state, &LoginScreenState::message);
        await(state.runContinueAuth());
        QCOMPARE(messages.count(), 1);
        // The server's error text reaches the user unchanged, and the state stays in signup mode
        // on the login page.
        QCOMPARE(messages.at(0).at(0).toString(), QString("User already registered"));
        QVERIFY(!state.loading());
        QVERIFY(state.isSignup());
        QCOMPARE(Navigator::instance()->currentPage(), QString("LoginScreen"));
    }

    void signInOutcomes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: signed in
        // A password typed with trailing spaces still signs in; a wrong password yields the
        // server's message and leaves the login page in place.
        QTest::newRow("trailing space") << password + "  "
                                        << "";
        QTest::newRow("wrong password") << "wrong-password"
                                        << "Invalid login credentials";
    }

    void signInOutcomes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const QString email = accountWithProfile();
        Navigator::instance()->replaceAll(QStringLiteral("LoginScreen"));
        LoginScreenState state;
        state.setEmail(email);
        state.setPassword(typed);
        QSignalSpy messages(&state, &LoginScreenState::message);

        await(state.runContinueAuth());
        QVERIFY(!state.loading());
        if (message.isEmpty()) {
            QCOMPARE(messages.count(), 0);
            QCOMPARE(Navigator::instance()->currentPage(), QString("AccountEntry"));
            QCOMPARE(Navigator::instance()->properties(0).value("newAccount"), QVariant(false));
        } else {
            QCOMPARE(messages.count(), 1);
            QCOMPARE(messages.at(0).at(0).toString(), message);
            QCOMPARE(Navigator::instance()->currentPage(), QString("LoginScreen"));
            // A failed sign-in does not clear or change the password field.
            QCOMPARE(state.password(), typed); // kept as typed
        }
    }

    void resetPasswordSendsTheMail()
    {
        LoginScreenState state;
        state.setEmail(accountWithProfile());
        QSignalSpy messages(&state, &LoginScreenState::message);
        // A reset for a registered address yields exactly one confirmation message.
        await(state.runResetPassword());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QString("Password reset email sent."));
    }

    void googleStartsOnceAndIsReleasedAfterAnAbandonedAttempt()
    {
        SocialAuthButtonsState block;
        QCOMPARE(block.label(), QString("Continue with Google"));
        // Two presses open the authorize URL only once; QTRY waits because the opening happens
        // asynchronously.
        block.start();
        block.start();
        QTRY_COMPARE(opened.count(), 1);
        QVERIFY(block.inProgress());
        QCOMPARE(opened.at(0).path(), QString("/auth/v1/authorize"));

        // Back in the app without a session: released silently, 800 ms later.
        QSignalSpy messages(&block, &SocialAuthButtonsState::message);
        // The resume comes with no session. At 600 ms, still inside the grace, the attempt must be
        // running; QTRY then allows up to 1000 ms more for the release.
        AppLifecycle::instance()->notifyResumed();
        QTest::qWait(600);
        QVERIFY(block.inProgress());
        QTRY_VERIFY_WITH_TIMEOUT(!block.inProgress(), 1000);
        QCOMPARE(messages.count(), 0);

        // A sign-in arriving after the attempt was given up is not followed by the block.
        const TestUser user = signUpUser(randomEmail(), password);
        // A session now arrives for a given-up attempt; after 200 ms the page is still the
        // WelcomeScreen from init() and the block has not started finishing.
        await(auth().signInWithPassword(user.email, password));
        QTest::qWait(200);
        QCOMPARE(Navigator::instance()->currentPage(), QString("WelcomeScreen"));
        QVERIFY(!block.isFinishing());
    }

    void googleFinishesIntoTheAccountEntry()
    {
        // A Google account without a profile row yet: the session arrives while the attempt runs, and the
        // return to the app afterwards does not release it. (Sign-in is not timed against the 800 ms grace:
        // on a loaded machine the password check alone can take longer.)
        const TestUser user = signUpUser(randomEmail(), password);
        // The block runs on top of LoginScreen; depth 1 afterwards shows that AccountEntry
        // replaced the whole stack.
        Navigator::instance()->replaceAll(QStringLiteral("LoginScreen"));
        SocialAuthButtonsState block;
        block.start();
        QTRY_VERIFY(block.inProgress());
        // The session exists before the resume, so the resume finds it and does not release the
        // attempt.
        await(auth().signInWithPassword(user.email, password));
        AppLifecycle::instance()->notifyResumed();
        QTRY_COMPARE(Navigator::instance()->currentPage(), QString("AccountEntry"));
        QCOMPARE(Navigator::instance()->depth(), 1);
        // newAccount is true because this account has no profile row yet.
        QCOMPARE(Navigator::instance()->properties(0).value("newAccount"), QVariant(true));
        QVERIFY(block.isFinishing());
    }

    void splashDecides()
    {
        // The same checks run twice: first signed out, then signed in with an account that has a
        // profile.
        for (const bool signedIn : {false, true}) {
            if (signedIn)
                await(auth().signInWithPassword(accountWithProfile(), password));
            Navigator::instance()->replaceAll(QStringLiteral("SplashScreen"));
            SplashScreenState splash;
            QElapsedTimer shown;
            shown.start();
            splash.start();
            // Allows up to 4000 ms for the splash to leave its page.
            QTRY_VERIFY_WITH_TIMEOUT(Navigator::instance()->currentPage() != QLatin1String("SplashScreen"),
                                     4000);
            // The splash must not leave before 2249 ms have passed since start(); on failure the
            // elapsed time is printed.
            QVERIFY2(shown.elapsed() >= 2249, qPrintable(QString::number(shown.elapsed())));
            // The splash replaces itself instead of pushing, so exactly one page is left.
            QCOMPARE(Navigator::instance()->depth(), 1);
            QCOMPARE(Navigator::instance()->currentPage(),
                     signedIn ? QString("AccountEntry") : QString("WelcomeScreen"));
            if (signedIn)
                QCOMPARE(Navigator::instance()->properties(0).value("newAccount"), QVariant(false));
        }
    }

    // Whether a profile exists chooses between AppShell and OnboardingScreen. When the
    // introduction is due it opens first and carries that destination as "next".
    void welcomeLeadsOnAfterASignIn_data()
    {
        QTest::addColumn<bool>("profile");
        QTest::addColumn<bool>("introduction");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("next");
        QTest::newRow("profile") << true << false << "AppShell"
                                 << "";
        QTest::newRow("no profile") << false << false << "OnboardingScreen"
                                    << "";
        QTest::newRow("profile, introduction due") << true << true << "NotificationIntroScreen"
                                                   << "AppShell";
        QTest::newRow("no profile, introduction due") << false << true << "NotificationIntroScreen"
                                                      << "OnboardingScreen";
    }

    void welcomeLeadsOnAfterASignIn()
    {
        QFETCH(bool, profile);
        QFETCH(bool, introduction);
        QFETCH(QString, page);
        QFETCH(QString, next);
        // Installing a denied permission source is what makes the introduction due; without a
        // source it never is, as the last part of introductionIsAskedOncePerUser shows.
        if (introduction)
            installPermission(NotificationPermission::denied);
        // signUpUser gives an account with no profile row, unlike accountWithProfile.
        const QString email = profile ? accountWithProfile() : signUpUser(randomEmail(), password).email;
        // The welcome state is created before the sign-in so that it sees the sign-in event.
        WelcomeScreenState welcome;
        await(auth().signInWithPassword(email, password));
        QTRY_COMPARE(Navigator::instance()->currentPage(), page);
        QCOMPARE(Navigator::instance()->depth(), 1);
        if (!next.isEmpty())
            QCOMPARE(Navigator::instance()->properties(0).value("next").toString(), next);
        // Later sign-in events change nothing once it has started leaving.
        QVERIFY(welcome.isFinishing());
    }

    void welcomeLeavesAnEmailSignInToThePageAbove()
    {
        // LoginScreen now lies above WelcomeScreen, so the welcome state must leave this sign-in
        // to the page above it.
        Navigator::instance()->open(QStringLiteral("LoginScreen"));
        WelcomeScreenState welcome;
        await(auth().signInWithPassword(accountWithProfile(), password));
        // 200 ms is enough time for any reaction to have shown up.
        QTest::qWait(200);
        QVERIFY(!welcome.isFinishing());
        QCOMPARE(Navigator::instance()->pages(), QStringList({"WelcomeScreen", "LoginScreen"}));
    }

    void introductionIsAskedOncePerUser()
    {
        installPermission(NotificationPermission::denied);
        // Past the first-run journey, which would otherwise open first.
        await(auth().signInWithPassword(
            signUpUser(randomEmail(), password, {{"journey_completed", true}}).email, password));
        // A new user with a denied permission source is due for the introduction.
        QVERIFY(await(NotificationPermissionService::shouldShowIntroduction()));

        AccountEntryState entry;
        await(entry.run());
        QVERIFY(entry.ready());
        // AccountEntryState reports the introduction as due once run() has finished.
        QVERIFY(entry.showIntroduction());

        // Two quick presses of "Allow notifications": one request; the introduction is gone for good.
        Navigator::instance()->replaceAll(QStringLiteral("NotificationIntroScreen"));
        NotificationIntroScreenState intro;
        // The second press comes while the first is still running; the request count below shows
        // that only one request was made.
        intro.continueWith(true);
        intro.continueWith(true);
        QTRY_COMPARE(Navigator::instance()->currentPage(), QString("AppShell"));
        QCOMPARE(Navigator::instance()->depth(), 1);
        QCOMPARE(permission().requests, 1);
        // Once answered, the introduction is no longer due for this user.
        QVERIFY(!await(NotificationPermissionService::shouldShowIntroduction()));

        // Another user on this device is asked separately; a granted permission never asks.
        signOut();
        await(auth().signInWithPassword(signUpUser(randomEmail(), password).email, password));
        // The handled flag is kept per user, so a second account on the same client is asked
        // again.
        QVERIFY(await(NotificationPermissionService::shouldShowIntroduction()));
        permission().state = NotificationPermission::granted;
        // Only a denied permission makes it due; a granted one never does.
        QVERIFY(!await(NotificationPermissionService::shouldShowIntroduction()));

        // "Not now" counts as handled without asking.
        permission().state = NotificationPermission::denied;
        // Declining marks it handled without a request, so the count stays at the 1 from the
        // earlier presses.
        await(NotificationIntroScreenState().runContinue(false));
        QVERIFY(!await(NotificationPermissionService::shouldShowIntroduction()));
        QCOMPARE(permission().requests, 1);

        // This desktop has no permission service: the introduction is never due.
        NotificationPermissionService::setPermissionSource({});
        signOut();
        await(auth().signInWithPassword(signUpUser(randomEmail(), password).email, password));
        // With no permission source, even a brand-new user is never due.
        QVERIFY(!await(NotificationPermissionService::shouldShowIntroduction()));
    }

    void shellAnnouncesCommunityActivity()
    {
        const TestUser user = signUpUser(randomEmail(), password);
        await(auth().signInWithPassword(user.email, password));
        AppShellState shell;
        // The shell starts its subscription to the signed-in user's activity notifications.
        shell.start();
        QSignalSpy alerts(&shell, &AppShellState::communityAlert);
        // The subscription takes a moment to join: announce until one alert arrives.
        const QString insert =
            QStringLiteral("insert into public.activity_notifications (user_id, type, message) "
                           "values ('%1', '%2', '%3')");
        // Up to 10 inserts, each followed by a wait of up to 1 s, until the first alert arrives.
        // Later inserts may raise more alerts, so only the first one is checked, after a 300 ms
        // pause.
        for (int attempt = 0; attempt < 10 && alerts.isEmpty(); ++attempt) {
            // psql writes straight to the database, outside the client; the arguments fill in user
            // id, type and message.
            psql(insert.arg(user.id, "new_post", "Ruth shared a post"));
            alerts.wait(1000);
        }
        QVERIFY(!alerts.isEmpty());
        QTest::qWait(300);
        QCOMPARE(alerts.at(0).at(0).toString(), QString("Ruth shared a post"));
        // The second argument is true for a new_post and false for a comment.
        QCOMPARE(alerts.at(0).at(1).toBool(), true);

        // An empty message is no alert; a reply is not a post.
        alerts.clear();
        // Of these two rows only the comment raises an alert; the 300 ms wait confirms that no
        // second alert follows.
        psql(insert.arg(user.id, "new_post", ""));
        psql(insert.arg(user.id, "comment", "Ruth replied"));
        QTRY_COMPARE(alerts.count(), 1);
        QTest::qWait(300);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.at(0).at(0).toString(), QString("Ruth replied"));
        QCOMPARE(alerts.at(0).at(1).toBool(), false);
    }

    // Last, as it points the app's client at a stack of its own that asks for e-mail confirmation.
    void signUpAwaitingConfirmationStaysOnThePage()
    {
        // Built before the skip check; without the variables it does not start, and the QSKIP
        // below leaves before started() is asserted.
        OwnStack stack({QStringLiteral("--confirm-email")});
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_SCRIPT"))
            QSKIP("VELORIA_SERVER_BIN and VELORIA_STACK_SCRIPT are set by ctest");
        QVERIFY(stack.started());
        // Re-initialises the process-wide client with the settings the app would read from this
        // stack's own folder.
        await(BackendClient::instance().initialize(stack.config()));

        Navigator::instance()->replaceAll(QStringLiteral("LoginScreen"), {{"startInSignup", true}});
        LoginScreenState state;
        state.setStartInSignup(true);
        state.setName(QStringLiteral("Ruth"));
        state.setEmail(randomEmailAddress());
        state.setPassword(password);
        QSignalSpy messages(&state, &LoginScreenState::message);
        await(state.runContinueAuth());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toString(),
                 QString("Account created. Please check your email to verify your account."));
        QVERIFY(!state.loading());
        QVERIFY(state.isSignup());
        // A sign-up that still waits for confirmation changes no pages: only LoginScreen remains.
        QCOMPARE(Navigator::instance()->pages(), QStringList({"LoginScreen"}));
    }
};

QTEST_MAIN(EntryFlowTest)
#include "entry_flow_test.moc"
