// The auth side of the backend client against the fixture stack: sign-up, sign-in, the stored session,
// refresh, sign-out, metadata, and the Google round trip with the single-instance hand-off.

#include "client_test_support.h"
#include "core/backend/auth_client.h"
#include "core/backend/query_builder.h"
#include "core/backend/single_instance.h"
#include "core/errors.h"
#include "core/platform/secret_store.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalServer>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>
#include <csignal>
#include <unistd.h>

using namespace veloria;
using namespace veloria::test;
using Event = AuthClient::Event;

namespace {

// Turns each recorded emission's first argument into an Event, keeping emission order. A whole
// sequence can then be compared as one list.
QList<Event> events(const QSignalSpy &spy)
{
    QList<Event> list;
    for (const auto &arguments : spy)
        list << arguments.at(0).value<Event>();
    return list;
}

// Reads the "session" secret under the config's service name and parses it as JSON. Both "nothing
// stored" and text that is not a JSON object give an empty object.
QJsonObject storedSession(const BackendConfig &config)
{
    const auto text = await(SecretStore(config.secretService).read(QStringLiteral("session")));
    return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
}

// Overwrites the stored session, so the next client built with this config restores exactly what
// the test planted.
void storeSession(const BackendConfig &config, const QJsonObject &session)
{
    await(SecretStore(config.secretService)
              .write(QStringLiteral("session"), QString::fromUtf8(QJsonDocument(session).toJson())));
}

} // namespace

class AuthClientTest : public QObject
{
    Q_OBJECT

private slots:
    void signUpSignOutSignIn()
    {
        // The same config is used for the client and for the storage checks, so both look under
        // the same secret service name.
        const auto config = stackConfig();
        auto client = newClient(config);
        // The spy is attached before sign-up so that all three state changes of this slot are
        // recorded.
        QSignalSpy spy(&client->auth(), &AuthClient::authStateChanged);
        const QString email = randomEmailAddress();
        QJsonObject metadata{{QStringLiteral("name"), QStringLiteral("Lydia")}};

        const auto signedUp = await(client->auth().signUp(email, QStringLiteral("s3cret pass"), metadata));
        QVERIFY(signedUp.session);
        QCOMPARE(client->currentUserId(), signedUp.user->id);
        QCOMPARE(client->auth().currentUser()->email, email);
        QCOMPARE(client->auth().currentUser()->userMetadata.value(QStringLiteral("name")).toString(),
                 QStringLiteral("Lydia"));

        await(client->auth().signOut());
        QVERIFY(!client->auth().currentUser());
        // Signing out removes the stored session, not just the one in memory.
        QVERIFY(storedSession(config).isEmpty());

        const auto signedIn = await(client->auth().signInWithPassword(email, QStringLiteral("s3cret pass")));
        QCOMPARE(signedIn.user->id, signedUp.user->id);

        // The reset mail goes to the stack's outbox.
        await(client->auth().resetPasswordForEmail(email));
        // Every mail the stack has sent lands in this folder. Any file containing this random
        // address counts as the reset mail.
        const QDir outbox(qEnvironmentVariable("VELORIA_STACK_DIR") + QStringLiteral("/outbox"));
        bool mailed = false;
        for (const QFileInfo &mail : outbox.entryInfoList(QDir::Files)) {
            QFile file(mail.filePath());
            // Once a match is found, the short-circuit stops later files from being opened.
            mailed = mailed || (file.open(QIODevice::ReadOnly) && file.readAll().contains(email.toUtf8()));
        }
        QVERIFY(mailed);
        // Sign-up, sign-out and sign-in each emit exactly one event, in that order; the reset mail
        // emits none.
        QCOMPARE(events(spy), (QList<Event>{Event::SignedIn, Event::SignedOut, Event::SignedIn}));
    }

    void rejectedSignInsCarryTheServiceMessage()
    {
        auto client = newClient(stackConfig());
        const QString email = randomEmailAddress();
        await(client->auth().signUp(email, QStringLiteral("right password"), {}));
        await(client->auth().signOut());

        const auto wrong =
            awaitError<AuthError>(client->auth().signInWithPassword(email, QStringLiteral("wrong password")));
        QCOMPARE(wrong.message(), QStringLiteral("Invalid login credentials"));
        // The HTTP status of the rejection is kept in the error alongside the message.
        QCOMPARE(wrong.status, 400);
        // An address with no account gets the same message as a wrong password, and no user is
        // left signed in.
        const auto unknown = awaitError<AuthError>(
            client->auth().signInWithPassword(randomEmailAddress(), QStringLiteral("x")));
        QCOMPARE(unknown.message(), QStringLiteral("Invalid login credentials"));
        QVERIFY(!client->auth().currentUser());
    }

    void secondInstanceRestoresTheStoredSession()
    {
        const auto config = stackConfig();
        QString userId;
        {
            // The inner scope destroys the first client, so what the second one knows can only
            // come from storage.
            auto first = newClient(config);
            userId =
                await(first->auth().signUp(randomEmailAddress(), QStringLiteral("pass word"), {})).user->id;
        }
        // No keyring service runs here, so the session went to the owner-only file.
        const QFileInfo file(SecretStore(config.secretService).fallbackPath(QStringLiteral("session")));
        // The file is there only when the session fell back to it. If it exists, it must be
        // readable and writable by the owner alone.
        if (file.exists()) {
            // With Qt's permission flags, 0x7077 keeps the owner, group and other bits and drops
            // the user ones. Only owner read and write may remain.
            QCOMPARE(int(file.permissions() & 0x7077), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            // 0x0077 covers the group and other bits of the folder, which must all be clear.
            QCOMPARE(QFileInfo(file.absolutePath()).permissions() & 0x0077, 0);
        }

        // Built by hand, rather than with newClient, so the spy can be attached before initialize
        // runs here with the same config.
        auto second = std::make_unique<BackendClient>();
        QSignalSpy spy(second.get(), &BackendClient::initializedChanged);
        await(second->initialize(config));
        QCOMPARE(second->currentUserId(), userId);
        // The restored token works for the data API.
        const auto rows = await(second->from(QStringLiteral("tasks")).select().execute());
        QVERIFY(rows.isArray());

        // Offline: the backend cannot be reached, yet the app starts signed in.
        auto offline = config;
        offline.url = QUrl(QStringLiteral("http://127.0.0.1:9"));
        auto third = newClient(offline);
        // The user id comes from storage without contacting the server. A failed data call does
        // not clear it.
        QCOMPARE(third->currentUserId(), userId);
        awaitError<NetworkError>(third->from(QStringLiteral("tasks")).select().execute());
        QCOMPARE(third->currentUserId(), userId);
    }

    void refreshRotatesTokensAndRecoversFrom401()
    {
        const auto config = stackConfig();
        auto client = newClient(config);
        await(client->auth().signUp(randomEmailAddress(), QStringLiteral("pass word"), {}));
        QSignalSpy spy(&client->auth(), &AuthClient::authStateChanged);
        // Copied before the refresh, so the old refresh token can be compared with the new one.
        const Session before = *client->auth().currentSession();

        const Session after = await(client->auth().refreshSession());
        // The refresh hands out a new refresh token. The client keeps the new one in memory and in
        // storage.
        QVERIFY(!after.refreshToken.isEmpty() && after.refreshToken != before.refreshToken);
        QCOMPARE(client->auth().currentSession()->refreshToken, after.refreshToken);
        QCOMPARE(storedSession(config).value(QStringLiteral("refresh_token")).toString(), after.refreshToken);
        // The spy was attached after sign-up, so the refresh is the only event recorded.
        QCOMPARE(events(spy), QList<Event>{Event::TokenRefreshed});

        // A stored access token the server rejects: the first data call gets 401, refreshes and succeeds.
        QJsonObject broken = storedSession(config);
        broken.insert(QStringLiteral("access_token"), QStringLiteral("not-a-token"));
        storeSession(config, broken);
        auto restored = newClient(config);
        QSignalSpy restoredSpy(&restored->auth(), &AuthClient::authStateChanged);
        const auto rows = await(restored->from(QStringLiteral("tasks")).select().execute());
        QVERIFY(rows.isArray());
        // One refresh only: the 401 leads to a refresh and a single retry, which succeeds.
        QCOMPARE(events(restoredSpy), QList<Event>{Event::TokenRefreshed});

        // An expired access token is refreshed before the call goes out.
        QJsonObject expired = storedSession(config);
        // expires_at five seconds in the past makes the client refresh before sending. Afterwards,
        // more than 60 s remain.
        expired.insert(QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() - 5);
        storeSession(config, expired);
        auto late = newClient(config);
        QSignalSpy lateSpy(&late->auth(), &AuthClient::authStateChanged);
        await(late->from(QStringLiteral("tasks")).select().execute());
        QVERIFY(events(lateSpy).contains(Event::TokenRefreshed));
        QVERIFY(!late->auth().currentSession()->expiresWithin(60));

        // Close to expiry, the session refreshes by itself, with no call waiting for it.
        QJsonObject due = storedSession(config);
        // expires_at 30 s ahead. With no request made, the refresh must happen by itself within
        // the 10000 ms the check waits.
        due.insert(QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() + 30);
        storeSession(config, due);
        auto idle = newClient(config);
        QSignalSpy idleSpy(&idle->auth(), &AuthClient::authStateChanged);
        QTRY_COMPARE_WITH_TIMEOUT(events(idleSpy), QList<Event>{Event::TokenRefreshed}, 10000);
        QVERIFY(!idle->auth().currentSession()->expiresWithin(60));

        // A refresh token the server does not know signs the user out instead of looping.
        QJsonObject spent = storedSession(config);
        spent.insert(QStringLiteral("refresh_token"), QStringLiteral("revoked-token"));
        // The stored session is both expired and carries a refresh token the server rejects. The
        // refresh raises AuthError, clears the user and emits only SignedOut.
        spent.insert(QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() - 5);
        storeSession(config, spent);
        auto revoked = newClient(config);
        QSignalSpy revokedSpy(&revoked->auth(), &AuthClient::authStateChanged);
        awaitError<AuthError>(revoked->auth().refreshSession());
        QVERIFY(!revoked->auth().currentUser());
        QCOMPARE(events(revokedSpy), QList<Event>{Event::SignedOut});
    }

    void updateUserMergesMetadata()
    {
        auto client = newClient(stackConfig());
        await(client->auth().signUp(randomEmailAddress(), QStringLiteral("pass word"),
                                    {{QStringLiteral("name"), QStringLiteral("Anna")}}));
        QSignalSpy spy(&client->auth(), &AuthClient::authStateChanged);
        // Only the new key is sent. The name set at sign-up must survive, so the metadata is
        // merged rather than replaced.
        const User user = await(client->auth().updateUser({{QStringLiteral("journey_pending"), false}}));
        QCOMPARE(user.userMetadata.value(QStringLiteral("name")).toString(), QStringLiteral("Anna"));
        QCOMPARE(user.userMetadata.value(QStringLiteral("journey_pending")), QJsonValue(false));
        QCOMPARE(client->auth().currentUser()->userMetadata, user.userMetadata);
        // The user's update emits UserUpdated once and no other event.
        QCOMPARE(events(spy), QList<Event>{Event::UserUpdated});
    }

    // With confirmation on, sign-up gives no session; the e-mail's link confirms and leads back into the app
    // (veloria://login-callback?code=...), which signs in with its own verifier.
    void emailConfirmationLinkSignsInThroughTheApp()
    {
        // A second stack of our own with confirmation switched on.
        OwnStack stack({QStringLiteral("--confirm-email")});
        // The check comes after the stack's construction, so without the script the slot is
        // skipped before anything uses the stack.
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_SCRIPT"))
            QSKIP("VELORIA_SERVER_BIN and VELORIA_STACK_SCRIPT are set by ctest");
        QVERIFY(stack.started());
        auto client = newClient(stack.config());
        QSignalSpy spy(&client->auth(), &AuthClient::authStateChanged);
        QSignalSpy linked(&client->auth(), &AuthClient::callbackSignedIn);
        const QString email = randomEmailAddress();
        const auto result = await(client->auth().signUp(email, QStringLiteral("pass word"), {}));
        QVERIFY(result.user);
        QCOMPARE(result.user->email, email);
        // With confirmation on, sign-up returns the user but no session. Nothing is signed in and
        // no state change is emitted.
        QVERIFY(!result.session);
        QVERIFY(!client->auth().currentUser());
        QVERIFY(spy.isEmpty());
        // Until the e-mail is confirmed the password does not open the account.
        awaitError<AuthError>(client->auth().signInWithPassword(email, QStringLiteral("pass word")));

        // The mailed link leads to the app's callback URL carrying a code. QVERIFY2 prints the URL
        // when it does not.
        const QString target = linkTarget(outboxLink(stack.dataDir(), email));
        QVERIFY2(target.startsWith(QStringLiteral("veloria://login-callback?code=")), qPrintable(target));
        await(client->auth().handleCallback(QUrl(target)));
        QCOMPARE(events(spy), QList<Event>{Event::SignedIn});
        // callbackSignedIn's first argument names the kind of link. Here it is "signup".
        QCOMPARE(linked.value(0).value(0).toString(), QStringLiteral("signup"));
        QCOMPARE(client->auth().currentUser()->email, email);
    }

    // "Forgot password?" end to end: the reset e-mail's link leads back into the app, which recognises the
    // recovery; the new password (not the old one again) then opens the account.
    void passwordRecoveryThroughTheApp()
    {
        // The config gets a fresh uniqueName, so this client starts without any stored session.
        auto client = newClient(stackConfig(uniqueName(QStringLiteral("test-"))));
        const QString email = randomEmailAddress();
        await(client->auth().signUp(email, QStringLiteral("old password"), {}));
        await(client->auth().signOut());

        QSignalSpy spy(&client->auth(), &AuthClient::authStateChanged);
        QSignalSpy linked(&client->auth(), &AuthClient::callbackSignedIn);
        await(client->auth().resetPasswordForEmail(email));
        // The reset mail comes from the fixture stack, so its outbox is found through
        // readStack().dataDir.
        const QString target = linkTarget(outboxLink(readStack().dataDir, email));
        QVERIFY2(target.startsWith(QStringLiteral("veloria://login-callback?code=")), qPrintable(target));
        await(client->auth().handleCallback(QUrl(target)));
        // A recovery link emits PasswordRecovery rather than SignedIn, yet still leaves the user
        // signed in.
        QCOMPARE(events(spy), QList<Event>{Event::PasswordRecovery});
        QCOMPARE(linked.value(0).value(0).toString(), QStringLiteral("recovery"));
        QCOMPARE(client->auth().currentUser()->email, email);

        const auto same =
            awaitError<AuthError>(client->auth().updatePassword(QStringLiteral("old password")));
        // Setting the old password again is refused with the service's error code "same_password".
        QCOMPARE(same.code, QStringLiteral("same_password"));
        await(client->auth().updatePassword(QStringLiteral("new password")));
        await(client->auth().signOut());
        // After the change, only the new password opens the account.
        awaitError<AuthError>(client->auth().signInWithPassword(email, QStringLiteral("old password")));
        QCOMPARE(await(client->auth().signInWithPassword(email, QStringLiteral("new password"))).user->email,
                 email);
    }

    void googleSignInHandsTheCallbackToTheRunningInstance()
    {
        auto client = newClient(stackConfig());
        QUrl opened;
        // Captures the authorize URL instead of opening a browser, so its query can be inspected.
        client->auth().setUrlOpener([&](const QUrl &url) {
            opened = url;
            return true;
        });
        QVERIFY(await(client->auth().signInWithGoogle()));
        const QUrlQuery query(opened);
        QCOMPARE(opened.path(), QStringLiteral("/auth/v1/authorize"));
        QCOMPARE(query.queryItemValue(QStringLiteral("provider")), QStringLiteral("google"));
        QCOMPARE(query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded),
                 QStringLiteral("veloria://login-callback"));
        QCOMPARE(query.queryItemValue(QStringLiteral("scopes"), QUrl::FullyDecoded),
                 QStringLiteral("email profile"));
        // A PKCE code challenge is an unpadded base64url SHA-256 digest, which is always 43
        // characters long.
        QCOMPARE(query.queryItemValue(QStringLiteral("code_challenge")).size(), 43);

        const QString email = randomEmailAddress();
        const QUrl callback = signInOnDevelopmentPage(opened, email);
        QCOMPARE(callback.scheme(), QStringLiteral("veloria"));
        QCOMPARE(callback.host(), QStringLiteral("login-callback"));

        // The running instance listens; a second launch carrying the callback hands it over and exits.
        const QString name = uniqueName(QStringLiteral("veloria-test-"));
        // The running instance listens under a unique name. Every URL it receives goes to
        // handleCallback, whose outcome shows up through the two spies rather than being awaited.
        SingleInstance running(name);
        QVERIFY(running.listen());
        connect(&running, &SingleInstance::urlReceived, client.get(),
                [&](const QUrl &url) { client->auth().handleCallback(url); });
        QSignalSpy signedIn(&client->auth(), &AuthClient::authStateChanged);
        QSignalSpy failed(&client->auth(), &AuthClient::callbackFailed);

        SingleInstance second(name);
        // The arguments mirror a second launch: a program name, then the callback URL, fully
        // encoded.
        QVERIFY(second.forwardToRunning({QStringLiteral("veloria"), callback.toString(QUrl::FullyEncoded)}));
        // Waits for either signal, so a failure shows the callback's message instead of a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!signedIn.isEmpty() || !failed.isEmpty(), 10000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        QCOMPARE(events(signedIn), QList<Event>{Event::SignedIn});
        QCOMPARE(client->auth().currentUser()->email, email);

        // The code is spent: a replayed callback fails without touching the session.
        const QString userId = client->currentUserId();
        QVERIFY(second.forwardToRunning({QStringLiteral("veloria"), callback.toString(QUrl::FullyEncoded)}));
        // The same code sent again must produce callbackFailed.
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 10000);
        QCOMPARE(client->currentUserId(), userId);
    }

    // The hand-off socket lives in the user's own runtime folder, or a 0700 folder of the user's own; a
    // socket another user put there is neither spoken to nor replaced.
    void handOffSocketIsPrivate()
    {
        QTemporaryDir runtime;
        // The runtime folder starts at 0700 and owned by this user, the only case in which it is
        // used as is.
        QVERIFY(
            QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        // The guard puts the environment back when the slot ends, so later slots see the real
        // runtime folder.
        auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", saved); });
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        QCOMPARE(SingleInstance::socketFolder(), runtime.path());
        QVERIFY(SingleInstance::defaultServerName().startsWith(runtime.path() + QLatin1Char('/')));

        // A runtime folder others can enter is not used; the fallback is the user's own and closed.
        QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                          QFile::ReadOther | QFile::ExeOther));
        const QString fallback = SingleInstance::socketFolder();
        QVERIFY(!fallback.isEmpty() && fallback != runtime.path());
        QCOMPARE(QFileInfo(fallback).ownerId(), ::getuid());
        // The fallback belongs to this user and has no group or other bits.
        QCOMPARE(QFileInfo(fallback).permissions() & 0x0077, QFile::Permissions());

        // Only root can give the socket to another user, so the rest of the slot needs root.
        if (::geteuid() != 0)
            QSKIP("handing a socket to another user needs root");
        const QString name = fallback + QLatin1Char('/') + uniqueName(QStringLiteral("foreign-"));
        QLocalServer foreign;
        QVERIFY(foreign.listen(name));
        // The socket file now belongs to uid 65534, not to this user.
        QVERIFY(::chown(QFile::encodeName(name).constData(), 65534, 65534) == 0);
        SingleInstance second(name);
        // The hand-off refuses to speak to the foreign socket and reports failure within the 300
        // ms limit.
        QVERIFY(!second.forwardToRunning(
            {QStringLiteral("veloria"), QStringLiteral("veloria://login-callback?code=x")}, 300));
        // listen also refuses, and the foreign socket file is left in place.
        QVERIFY(!second.listen());
        QVERIFY(QFileInfo::exists(name));
    }

    // The running app's socket goes when the app goes: on quit and after SIGTERM.
    void socketIsRemovedAfterSigterm()
    {
#ifndef VELORIA_APP_PATH
        QSKIP("the app is not built");
#else
        QTemporaryDir home;
        // The temporary folder is made 0700 so the app accepts it as its runtime folder, and the
        // sockets can be looked for there.
        QVERIFY(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        app.setProcessEnvironment(env);
        // The app's stderr goes to the test's own, so its output shows in the test log.
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(VELORIA_APP_PATH), {});
        QVERIFY(app.waitForStarted());
        const auto sockets = [&] {
            // QDir::System is needed because a socket is neither a file nor a folder, and QDir
            // would not list it otherwise.
            return QDir(home.path()).entryList({QStringLiteral("veloria-*.socket")}, QDir::System);
        };
        // Allows up to 60 s for the app to start and create its one socket.
        QTRY_VERIFY_WITH_TIMEOUT(sockets().size() == 1, 60000);
        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(30000));
        // After SIGTERM and a normal exit, no socket file is left.
        QCOMPARE(sockets(), QStringList());
#endif
    }

    void noInstanceRunningMeansNoHandOff()
    {
        SingleInstance lone(uniqueName(QStringLiteral("veloria-test-")));
        // With no instance listening, the hand-off fails within 300 ms, and the same object can
        // then become the listener.
        QVERIFY(!lone.forwardToRunning(
            {QStringLiteral("veloria"), QStringLiteral("veloria://login-callback?code=x")}, 300));
        QVERIFY(lone.listen());
    }
};

QTEST_GUILESS_MAIN(AuthClientTest)
#include "tst_auth_client.moc"
