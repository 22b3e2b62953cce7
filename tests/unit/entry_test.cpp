// The entry screens' rules that need no backend: the sign-in page's validation, the account entry's journey
// decision, the rotating welcome phrase and the notification introduction without a user.
#include "core/store/preference_store.h"
#include "features/auth/account_entry_state.h"
#include "features/auth/login_screen_state.h"
#include "features/welcome/welcome_screen_state.h"
#include "services/notification_permission_service.h"

#include <QSignalSpy>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace veloria;

class EntryTest : public QObject
{
    Q_OBJECT

private slots:
    void validation_data()
    {
        QTest::addColumn<bool>("signup");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // The rows fix the order of checks: in sign-up a blank name is reported first, then a
        // blank email or password, then a trimmed password shorter than six characters.
        QTest::newRow("sign-up: empty name first") << true << "  "
                                                   << ""
                                                   << ""
                                                   << "Please enter your name.";
        QTest::newRow("empty e-mail") << false << ""
                                      << "   "
                                      << "secret1"
                                      << "Please enter your email and password.";
        QTest::newRow("empty password") << false << ""
                                        << "a@b.test"
                                        << ""
                                        << "Please enter your email and password.";
        // "  abcde  " is nine characters but five once trimmed, so the six-character minimum
        // counts trimmed length.
        QTest::newRow("five characters and spaces") << false << ""
                                                    << "a@b.test"
                                                    << "  abcde  "
                                                    << "Password must be at least 6 characters.";
        QTest::newRow("sign-up: short password") << true << "Ana"
                                                 << "a@b.test"
                                                 << "abc"
                                                 << "Password must be at least 6 characters.";
        // Sign-in never checks the name, so the empty email is the first fault found.
        QTest::newRow("sign-in ignores the name") << false << ""
                                                  << ""
                                                  << "secret1"
                                                  << "Please enter your email and password.";
    }

    void validation()
    {
        QFETCH(bool, signup);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, message);
        LoginScreenState state;
        // The mode is set before the inputs, matching how the screen is opened.
        state.setStartInSignup(signup);
        state.setName(name);
        state.setEmail(email);
        state.setPassword(password);
        // The spies are attached after the setters, so they count only what continueAuth emits.
        QSignalSpy messages(&state, &LoginScreenState::message);
        QSignalSpy loading(&state, &LoginScreenState::loadingChanged);
        state.continueAuth();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), message);
        // Every failed check emits exactly one message, with 4000 as its second argument.
        QCOMPARE(messages.at(0).at(1).toInt(), 4000);
        // A failed validation never starts loading and leaves every input as typed.
        QCOMPARE(loading.count(), 0);
        QCOMPARE(state.name(), name);
        QCOMPARE(state.email(), email);
        QCOMPARE(state.password(), password);
    }

    void switchingModeClearsTheName()
    {
        LoginScreenState state;
        state.setStartInSignup(true);
        state.setName("Ana");
        state.setEmail("ana@example.test");
        state.setPassword("secret1");
        // Switching clears the name in both directions but keeps the email and password.
        state.switchMode();
        QVERIFY(!state.isSignup());
        QCOMPARE(state.name(), QString());
        state.switchMode();
        QVERIFY(state.isSignup());
        QCOMPARE(state.name(), QString());
        QCOMPARE(state.email(), QString("ana@example.test"));
        QCOMPARE(state.password(), QString("secret1"));
    }

    void resetPasswordNeedsAnEmail()
    {
        LoginScreenState state;
        state.setEmail("  ");
        // An email of only spaces counts as none.
        QSignalSpy messages(&state, &LoginScreenState::message);
        state.resetPassword();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QString("Enter your email first."));
    }

    void needsJourney_data()
    {
        QTest::addColumn<QJsonObject>("metadata");
        QTest::addColumn<bool>("recent");
        QTest::addColumn<bool>("needs");
        // journey_completed outweighs journey_pending: with both set, no journey is needed.
        const QJsonObject completed{{"journey_completed", true}, {"journey_pending", true}};
        const QJsonObject pending{{"journey_pending", true}};
        QTest::newRow("completed, recent") << completed << true << false;
        QTest::newRow("completed, old") << completed << false << false;
        // A recent account with nothing stored needs the journey; an older account needs it only
        // when journey_pending is the boolean true.
        QTest::newRow("recent, nothing stored") << QJsonObject() << true << true;
        QTest::newRow("old, pending") << pending << false << true;
        QTest::newRow("old, not pending") << QJsonObject{{"journey_pending", false}} << false << false;
        QTest::newRow("old, nothing stored") << QJsonObject() << false << false;
        // The string "true" is not the boolean and does not count.
        QTest::newRow("pending as text is not true")
            << QJsonObject{{"journey_pending", "true"}} << false << false;
    }

    void needsJourney()
    {
        QFETCH(QJsonObject, metadata);
        QFETCH(bool, recent);
        QTEST(AccountEntryState::needsJourney(metadata, recent), "needs");
    }

    void recentAccounts_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<bool>("recent");
        // now is 12:00 UTC. 11:55:01 is 4:59 earlier and counts as recent, but exactly 5:00 does
        // not, so the bound is strict. 13:57:30.123456+02:00 is 11:57:30 UTC, 2.5 minutes before
        // now.
        QTest::newRow("4:59 ago") << "2025-03-04T11:55:01Z" << true;
        QTest::newRow("5:00 ago") << "2025-03-04T11:55:00Z" << false;
        QTest::newRow("microseconds and offset") << "2025-03-04T13:57:30.123456+02:00" << true;
        QTest::newRow("just now") << "2025-03-04T12:00:00Z" << true;
        // A creation time after now is not recent.
        QTest::newRow("in the future") << "2025-03-04T12:00:01Z" << false;
        QTest::newRow("unparsable") << "yesterday" << false;
        QTest::newRow("missing") << "" << false;
    }

    void recentAccounts()
    {
        QFETCH(QString, createdAt);
        const QDateTime now(QDate(2025, 3, 4), QTime(12, 0), Qt::UTC);
        // now is passed as local time, so the check compares instants rather than wall-clock
        // fields.
        QTEST(AccountEntryState::isRecent(createdAt, now.toLocalTime()), "recent");
    }

    void welcomePhraseWraps()
    {
        RotatingWelcomePhraseState phrase;
        // There are five phrases: four advances reach the last one and a fifth wraps back to index
        // 0.
        QCOMPARE(phrase.phrase(), QString("Let’s focus."));
        for (int i = 0; i < 4; ++i)
            phrase.advance();
        QCOMPARE(phrase.phrase(), QString("Focus. Faith. Fellowship."));
        phrase.advance();
        QCOMPARE(phrase.index(), 0);
        QCOMPARE(phrase.phrase(), QString("Let’s focus."));
        // The timer turns it by itself every 2400 ms.
        QSignalSpy turned(&phrase, &RotatingWelcomePhraseState::indexChanged);
        // Waiting 3000 ms leaves room for one 2400 ms tick, and the index then moves from 0 to 1.
        QVERIFY(turned.wait(3000));
        QCOMPARE(phrase.index(), 1);
    }

    void noIntroductionWithoutAUser()
    {
        // A stub that answers denied replaces the permission source, so no platform request is
        // made.
        NotificationPermissionService::setPermissionSource(
            {[]() -> QCoro::Task<NotificationPermission> { co_return NotificationPermission::denied; }, {}});
        // No user is signed in during this test, so no introduction is offered.
        QVERIFY(!QCoro::waitFor(NotificationPermissionService::shouldShowIntroduction()));
        QCoro::waitFor(NotificationPermissionService::markIntroductionHandled());
        // Marking the introduction handled without a user must store no per-user key.
        for (const QString &key : PreferenceStore::instance().keys())
            QVERIFY2(!key.startsWith("notification_intro_handled_"), qPrintable(key));
        // Restores the empty source so other code gets the default behaviour.
        NotificationPermissionService::setPermissionSource({});
    }
};

QTEST_MAIN(EntryTest)
#include "entry_test.moc"
