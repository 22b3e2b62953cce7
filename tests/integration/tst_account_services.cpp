// AuthService and ProfileService on the process-wide client, initialised from the build settings
// (the local stack's client.json under XDG_DATA_HOME).

#include "client_test_support.h"
#include "core/backend/auth_client.h"
#include "core/backend/query_builder.h"
#include "core/clock.h"
#include "core/errors.h"
#include "services/auth_service.h"
#include "services/community_service.h"
#include "services/profile_service.h"
#include "test_support.h"

#include <QScopeGuard>
#include <QtTest>

using namespace veloria;
using namespace veloria::test;

namespace {

// Every test slot goes through this one process-wide client. A session signed in by one slot is
// still current in the next, unless that slot signs out or signs up again.
BackendClient &backend()
{
    return BackendClient::instance();
}

// Reads the signed-in user's row straight from the data API rather than through ProfileService, so
// the checks see what was stored and not what the service reports. The row is looked up by the
// current user id, so it must be called while signed in.
QJsonObject profileRow()
{
    return await(backend()
                     .from(QStringLiteral("profiles"))
                     .select()
                     .eq(QStringLiteral("id"), backend().currentUserId())
                     .single()
                     .execute())
        .toObject();
}

} // namespace

// Each slot signs up with a fresh random address. Rows and accounts from earlier slots or runs
// therefore never collide with the ones being checked.
class AccountServicesTest : public QObject
{
    Q_OBJECT

private slots:
    // Initialising may bring back a session stored by an earlier run. Signing out straight after
    // makes the first slot start with no user.
    void initTestCase()
    {
        await(backend().initialize());
        await(backend().auth().signOut());
    }

    // Runs after every slot, so a fixed time set by one slot cannot leak into the timestamps
    // written by later ones.
    void cleanup() { Clock::reset(); }

    void signupTrimsEverythingAndWritesTheProfile()
    {
        // The fixed time carries 123 ms, so both stored forms below can be checked exactly: the
        // row's updated_at ends in ".123", and ProfileService::timestamp() ends in ".123000", with
        // six fractional digits.
        Clock::set(QDateTime(QDate(2025, 3, 4), QTime(18, 22, 5, 123)));
        const QString email = randomEmailAddress();
        // The address, the name and the password are all padded with spaces. The checks that
        // follow expect the address and name trimmed, and the password to match later despite
        // different padding.
        const auto result =
            await(AuthService().signup(QStringLiteral("  ") + email + QStringLiteral(" "),
                                       QStringLiteral("  Miriam  "), QStringLiteral(" pass word  ")));
        QVERIFY(result.session);
        const auto metadata = result.user->userMetadata;
        QCOMPARE(metadata.value(QStringLiteral("name")).toString(), QStringLiteral("Miriam"));
        QCOMPARE(metadata.value(QStringLiteral("username")).toString(), QStringLiteral("Miriam"));
        // Sign-up also marks the account's journey as pending in the auth metadata, apart from the
        // profile row.
        QCOMPARE(metadata.value(QStringLiteral("journey_pending")), QJsonValue(true));
        const QJsonObject row = profileRow();
        QCOMPARE(row.value(QStringLiteral("username")).toString(), QStringLiteral("Miriam"));
        // No bio was given at sign-up, so the row holds the default one.
        QCOMPARE(row.value(QStringLiteral("bio")).toString(), QStringLiteral("Focus • Faith • Fellowship"));
        QCOMPARE(row.value(QStringLiteral("updated_at")).toString(),
                 QStringLiteral("2025-03-04T18:22:05.123"));
        QCOMPARE(ProfileService::timestamp(), QStringLiteral("2025-03-04T18:22:05.123000"));

        // The password typed with spaces around it, at sign-up and now at sign-in, is the same password.
        await(backend().auth().signOut());
        const auto login =
            await(AuthService().login(QStringLiteral(" ") + email, QStringLiteral("pass word   ")));
        QCOMPARE(login.user->id, result.user->id);
        // "pass wordx" differs from "pass word" after trimming. The service's own message is
        // passed through in the AuthError.
        const auto wrong = awaitError<AuthError>(AuthService().login(email, QStringLiteral("pass wordx")));
        QCOMPARE(wrong.message(), QStringLiteral("Invalid login credentials"));
        QCOMPARE(backend().currentUserId(), result.user->id); // a failed attempt leaves the session alone
    }

    void profileReadsAndWrites()
    {
        // Signing up through AuthService writes the profile row, so the profile exists at once.
        await(AuthService().signup(randomEmailAddress(), QStringLiteral("Tabitha"),
                                   QStringLiteral("pass word")));
        QVERIFY(await(ProfileService::profileExists()));
        QCOMPARE(await(ProfileService::getProfile())->value(QStringLiteral("username")).toString(),
                 QStringLiteral("Tabitha"));

        // An avatar given is stored; a later save without one keeps it; an empty bio is the default one.
        await(ProfileService::updateProfile(QStringLiteral("https://example.test/a.png"),
                                            QStringLiteral(" Serving "), QStringLiteral(" Dorcas ")));
        // The padded bio " Serving " and username " Dorcas " are stored trimmed.
        QJsonObject row = profileRow();
        QCOMPARE(row.value(QStringLiteral("bio")).toString(), QStringLiteral("Serving"));
        QCOMPARE(row.value(QStringLiteral("username")).toString(), QStringLiteral("Dorcas"));
        // std::nullopt for the avatar leaves the stored URL as it is. A bio of only spaces trims
        // to empty and so becomes the default.
        await(ProfileService::updateProfile(std::nullopt, QStringLiteral("   "), QStringLiteral("Dorcas")));
        row = profileRow();
        QCOMPARE(row.value(QStringLiteral("avatar_url")).toString(),
                 QStringLiteral("https://example.test/a.png"));
        QCOMPARE(row.value(QStringLiteral("bio")).toString(), QStringLiteral("Focus • Faith • Fellowship"));

        // A blank username counts as no profile.
        await(ProfileService::createProfile(QStringLiteral("   ")));
        // Existence depends on a non-blank username, not on the row being there. getProfile still
        // returns the row that profileExists ignores.
        QVERIFY(!await(ProfileService::profileExists()));
        QVERIFY(await(ProfileService::getProfile()).has_value());
    }

    // Uses the client's own signUp, which does not go through AuthService, so the account is
    // signed in with no row in profiles.
    void withoutAProfileRow()
    {
        // Sign up through the client so no row is written, as after a confirmed e-mail sign-up.
        await(backend().auth().signUp(randomEmailAddress(), QStringLiteral("pass word"), {}));
        // With no row, profileExists gives false and getProfile gives an empty optional, rather
        // than raising.
        QVERIFY(!await(ProfileService::profileExists()));
        QVERIFY(!await(ProfileService::getProfile()));
        // createProfile inserts the missing row, with the padded name trimmed to "Lois".
        await(ProfileService::createProfile(QStringLiteral(" Lois ")));
        QVERIFY(await(ProfileService::profileExists()));
        QCOMPARE(profileRow().value(QStringLiteral("username")).toString(), QStringLiteral("Lois"));
    }

    // Accounts made through Google or a confirmation e-mail get their profile row on the way in (from the
    // account's name, or the e-mail's local part), so posting and commenting work; an existing row is never
    // overwritten.
    void everyWayInGetsAProfile_data()
    {
        // One row per way in. The slot below branches on this flag.
        QTest::addColumn<bool>("google");
        QTest::newRow("Google") << true;
        QTest::newRow("confirmed e-mail") << false;
    }
    void everyWayInGetsAProfile()
    {
        QFETCH(bool, google);
        // The confirmed-e-mail row points the shared client at a stack of its own. The guard puts
        // the saved settings back when the slot ends, including when a QVERIFY or QSKIP returns
        // early.
        const BackendConfig saved = backend().config();
        auto restore = qScopeGuard([&] { await(backend().initialize(saved)); });
        // Declared after the guard, so the stack is destroyed first, before the guard
        // re-initialises the client with the saved settings.
        std::unique_ptr<OwnStack> stack;
        const QString email = randomEmailAddress();
        QString expectedName;
        if (google) {
            QUrl opened;
            // The opener records the authorize URL instead of starting a browser. Returning true
            // reports the URL as opened.
            backend().auth().setUrlOpener([&](const QUrl &url) {
                opened = url;
                return true;
            });
            QVERIFY(await(AuthService().loginWithGoogle()));
            // signInOnDevelopmentPage completes the provider's development page for this address
            // and yields the app's callback URL. handleCallback then signs in with it.
            await(backend().auth().handleCallback(signInOnDevelopmentPage(opened, email)));
            expectedName = QStringLiteral("Ruth Example"); // the name given on the page
        } else {
            // The own-stack path needs the stack script that ctest provides. Without it, only the
            // Google row runs.
            if (qEnvironmentVariableIsEmpty("VELORIA_STACK_SCRIPT"))
                QSKIP("VELORIA_SERVER_BIN and VELORIA_STACK_SCRIPT are set by ctest");
            // This stack is started with confirmation on, so sign-up gives no session until the
            // mailed link is followed.
            stack = std::make_unique<OwnStack>(QStringList{QStringLiteral("--confirm-email")});
            QVERIFY(stack->started());
            await(backend().initialize(stack->config()));
            QVERIFY(
                !await(AuthService().signup(email, QStringLiteral(" Tabitha "), QStringLiteral("pass word")))
                     .session);
            // outboxLink finds this address's mail in the stack's data folder, and linkTarget
            // gives the app URL the link leads to. Following it signs the account in; the name
            // comes from sign-up, trimmed from " Tabitha ".
            await(backend().auth().handleCallback(QUrl(linkTarget(outboxLink(stack->dataDir(), email)))));
            expectedName = QStringLiteral("Tabitha");
        }
        QCOMPARE(backend().auth().currentUser()->email, email);
        // Either way, the user is signed in without a profile row. That is the state ensureProfile
        // has to make up for.
        QVERIFY(!await(ProfileService::profileExists()));

        await(ProfileService::ensureProfile());
        QJsonObject row = profileRow();
        QCOMPARE(row.value(QStringLiteral("username")).toString(), expectedName);
        QCOMPARE(row.value(QStringLiteral("bio")).toString(), ProfileService::defaultBio);

        // A unique text lets the post be picked out of fetchPosts, which also returns posts left
        // by other slots and runs.
        const QString content = uniqueName(QStringLiteral("First words "));
        await(CommunityService::createPost(content, QStringLiteral("post"), QStringLiteral("public")));
        QString postId;
        // The post id is not returned by createPost, so it is recovered by matching the content.
        for (const PostModel &post : await(CommunityService::fetchPosts()))
            if (post.content == content)
                postId = post.id;
        QVERIFY(!postId.isEmpty());
        await(CommunityService::createComment(postId, QStringLiteral("Amen")));
        // The post is brand new, so the one comment just made is its only one.
        QCOMPARE(await(CommunityService::fetchComments(postId)).size(), 1);

        await(ProfileService::updateProfile(std::nullopt, QStringLiteral("Mine"), QStringLiteral("Renamed")));
        // A second ensureProfile after the user's own edit must leave the row alone. The renamed
        // username and custom bio stay.
        await(ProfileService::ensureProfile());
        row = profileRow();
        QCOMPARE(row.value(QStringLiteral("username")).toString(), QStringLiteral("Renamed"));
        QCOMPARE(row.value(QStringLiteral("bio")).toString(), QStringLiteral("Mine"));
        // Leaves the client with no user before the guard re-initialises it with the saved
        // settings.
        await(backend().auth().signOut());
    }

    // Every call here runs with no user. await rethrows any error, so the two writes pass only if
    // they finish quietly.
    void signedOutMeansNothingToDo()
    {
        await(backend().auth().signOut());
        QVERIFY(!await(ProfileService::getProfile()));
        QVERIFY(!await(ProfileService::profileExists()));
        await(ProfileService::createProfile(QStringLiteral("Nobody")));
        await(ProfileService::updateProfile(std::nullopt, {}, QStringLiteral("Nobody")));
    }

    void readFailuresAreLoggedOrDefaulted()
    {
        await(AuthService().signup(randomEmailAddress(), QStringLiteral("Eunice"),
                                   QStringLiteral("pass word")));
        // The backend goes away: reads fall back, writes raise.
        BackendConfig gone = backend().config();
        // The copy keeps the original URL for re-initialising at the end. Only the URL of the
        // working config is changed, so the signed-in session is kept.
        const BackendConfig saved = gone;
        gone.url = QUrl(QStringLiteral("http://127.0.0.1:9"));
        await(backend().initialize(gone));
        // Must be set before the call that prints. Qt Test also fails the slot if no debug line
        // matching this prefix appears.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^GET PROFILE ERROR: ")));
        QVERIFY(!await(ProfileService::getProfile()));
        // When the read fails, profileExists falls back to true rather than to false.
        QVERIFY(await(ProfileService::profileExists()));
        // Writes do not fall back. The unreachable backend surfaces as a NetworkError.
        awaitError<NetworkError>(ProfileService::createProfile(QStringLiteral("Eunice")));
        await(backend().initialize(saved));
    }
};

// The GUI-less main still gives a QCoreApplication event loop, which await relies on to finish
// network replies.
QTEST_GUILESS_MAIN(AccountServicesTest)
#include "tst_account_services.moc"
