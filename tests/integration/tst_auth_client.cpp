// The auth side of the backend client against the fixture stack: sign-up, sign-in, the stored session,
// refresh, sign-out, metadata, and the Google round trip with the single-instance hand-off.

#include "client_test_support.h"
#include "core/backend/auth_client.h"
#include "core/backend/query_builder.h"
#include "core/backend/single_instance.h"
#include "core/errors.h"
#include "core/platform/secret_store.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using namespace veloria;
using namespace veloria::test;
using Event = AuthClient::Event;

namespace {

QList<Event> events(const QSignalSpy &spy)
{
    QList<Event> list;
    for (const auto &arguments : spy)
        list << arguments.at(0).value<Event>();
    return list;
}

QJsonObject storedSession(const BackendConfig &config)
{
    const auto text = await(SecretStore(config.secretService).read(QStringLiteral("session")));
    return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
}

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
        const auto config = stackConfig();
        auto client = newClient(config);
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
        QVERIFY(storedSession(config).isEmpty());

        const auto signedIn = await(client->auth().signInWithPassword(email, QStringLiteral("s3cret pass")));
        QCOMPARE(signedIn.user->id, signedUp.user->id);

        // The reset mail goes to the stack's outbox.
        await(client->auth().resetPasswordForEmail(email));
        const QDir outbox(qEnvironmentVariable("VELORIA_STACK_DIR") + QStringLiteral("/outbox"));
        bool mailed = false;
        for (const QFileInfo &mail : outbox.entryInfoList(QDir::Files)) {
            QFile file(mail.filePath());
            mailed = mailed || (file.open(QIODevice::ReadOnly) && file.readAll().contains(email.toUtf8()));
        }
        QVERIFY(mailed);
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
        QCOMPARE(wrong.status, 400);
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
            auto first = newClient(config);
            userId =
                await(first->auth().signUp(randomEmailAddress(), QStringLiteral("pass word"), {})).user->id;
        }
        // No keyring service runs here, so the session went to the owner-only file.
        const QFileInfo file(SecretStore(config.secretService).fallbackPath(QStringLiteral("session")));
        if (file.exists()) {
            QCOMPARE(int(file.permissions() & 0x7077), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QCOMPARE(QFileInfo(file.absolutePath()).permissions() & 0x0077, 0);
        }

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
        const Session before = *client->auth().currentSession();

        const Session after = await(client->auth().refreshSession());
        QVERIFY(!after.refreshToken.isEmpty() && after.refreshToken != before.refreshToken);
        QCOMPARE(client->auth().currentSession()->refreshToken, after.refreshToken);
        QCOMPARE(storedSession(config).value(QStringLiteral("refresh_token")).toString(), after.refreshToken);
        QCOMPARE(events(spy), QList<Event>{Event::TokenRefreshed});

        // A stored access token the server rejects: the first data call gets 401, refreshes and succeeds.
        QJsonObject broken = storedSession(config);
        broken.insert(QStringLiteral("access_token"), QStringLiteral("not-a-token"));
        storeSession(config, broken);
        auto restored = newClient(config);
        QSignalSpy restoredSpy(&restored->auth(), &AuthClient::authStateChanged);
        const auto rows = await(restored->from(QStringLiteral("tasks")).select().execute());
        QVERIFY(rows.isArray());
        QCOMPARE(events(restoredSpy), QList<Event>{Event::TokenRefreshed});

        // An expired access token is refreshed before the call goes out.
        QJsonObject expired = storedSession(config);
        expired.insert(QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() - 5);
        storeSession(config, expired);
        auto late = newClient(config);
        QSignalSpy lateSpy(&late->auth(), &AuthClient::authStateChanged);
        await(late->from(QStringLiteral("tasks")).select().execute());
        QVERIFY(events(lateSpy).contains(Event::TokenRefreshed));
        QVERIFY(!late->auth().currentSession()->expiresWithin(60));

        // Close to expiry, the session refreshes by itself, with no call waiting for it.
        QJsonObject due = storedSession(config);
        due.insert(QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() + 30);
        storeSession(config, due);
        auto idle = newClient(config);
        QSignalSpy idleSpy(&idle->auth(), &AuthClient::authStateChanged);
        QTRY_COMPARE_WITH_TIMEOUT(events(idleSpy), QList<Event>{Event::TokenRefreshed}, 10000);
        QVERIFY(!idle->auth().currentSession()->expiresWithin(60));

        // A refresh token the server does not know signs the user out instead of looping.
        QJsonObject spent = storedSession(config);
        spent.insert(QStringLiteral("refresh_token"), QStringLiteral("revoked-token"));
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
        const User user = await(client->auth().updateUser({{QStringLiteral("journey_pending"), false}}));
        QCOMPARE(user.userMetadata.value(QStringLiteral("name")).toString(), QStringLiteral("Anna"));
        QCOMPARE(user.userMetadata.value(QStringLiteral("journey_pending")), QJsonValue(false));
        QCOMPARE(client->auth().currentUser()->userMetadata, user.userMetadata);
        QCOMPARE(events(spy), QList<Event>{Event::UserUpdated});
    }

    void signUpWithEmailConfirmationGivesNoSession()
    {
        // A second stack of our own with confirmation switched on.
        OwnStack stack({QStringLiteral("--confirm-email")});
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_SCRIPT"))
            QSKIP("VELORIA_SERVER_BIN and VELORIA_STACK_SCRIPT are set by ctest");
        QVERIFY(stack.started());
        auto client = newClient(stack.config());
        QSignalSpy spy(&client->auth(), &AuthClient::authStateChanged);
        const QString email = randomEmailAddress();
        const auto result = await(client->auth().signUp(email, QStringLiteral("pass word"), {}));
        QVERIFY(result.user);
        QCOMPARE(result.user->email, email);
        QVERIFY(!result.session);
        QVERIFY(!client->auth().currentUser());
        QVERIFY(spy.isEmpty());
        // Until the e-mail is confirmed the password does not open the account.
        awaitError<AuthError>(client->auth().signInWithPassword(email, QStringLiteral("pass word")));
    }

    void googleSignInHandsTheCallbackToTheRunningInstance()
    {
        auto client = newClient(stackConfig());
        QUrl opened;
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
        QCOMPARE(query.queryItemValue(QStringLiteral("code_challenge")).size(), 43);

        const QString email = randomEmailAddress();
        const QUrl callback = signInOnDevelopmentPage(opened, email);
        QCOMPARE(callback.scheme(), QStringLiteral("veloria"));
        QCOMPARE(callback.host(), QStringLiteral("login-callback"));

        // The running instance listens; a second launch carrying the callback hands it over and exits.
        const QString name = uniqueName(QStringLiteral("veloria-test-"));
        SingleInstance running(name);
        QVERIFY(running.listen());
        connect(&running, &SingleInstance::urlReceived, client.get(),
                [&](const QUrl &url) { client->auth().handleCallback(url); });
        QSignalSpy signedIn(&client->auth(), &AuthClient::authStateChanged);
        QSignalSpy failed(&client->auth(), &AuthClient::callbackFailed);

        SingleInstance second(name);
        QVERIFY(second.forwardToRunning({QStringLiteral("veloria"), callback.toString(QUrl::FullyEncoded)}));
        QTRY_VERIFY_WITH_TIMEOUT(!signedIn.isEmpty() || !failed.isEmpty(), 10000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        QCOMPARE(events(signedIn), QList<Event>{Event::SignedIn});
        QCOMPARE(client->auth().currentUser()->email, email);

        // The code is spent: a replayed callback fails without touching the session.
        const QString userId = client->currentUserId();
        QVERIFY(second.forwardToRunning({QStringLiteral("veloria"), callback.toString(QUrl::FullyEncoded)}));
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 10000);
        QCOMPARE(client->currentUserId(), userId);
    }

    void noInstanceRunningMeansNoHandOff()
    {
        SingleInstance lone(uniqueName(QStringLiteral("veloria-test-")));
        QVERIFY(!lone.forwardToRunning(
            {QStringLiteral("veloria"), QStringLiteral("veloria://login-callback?code=x")}, 300));
        QVERIFY(lone.listen());
    }
};

QTEST_GUILESS_MAIN(AuthClientTest)
#include "tst_auth_client.moc"
