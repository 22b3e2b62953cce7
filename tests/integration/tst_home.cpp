// The daily check-in and the home screen's load against the fixture stack.

#include "activity_test_support.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/store/preference_store.h"
#include "features/home/home_screen_state.h"
#include "features/settings/settings_screen_state.h"
#include "services/bible_api_service.h"
#include "services/faith_activity_service.h"
#include "services/faith_check_in_service.h"
#include "services/streak_logic.h"
#include "services/verse_service.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

using namespace veloria;
using namespace veloria::test;

namespace {

// Answers every request with a verse, but only after delayMs.
class SlowVerseServer : public QObject
{
public:
    explicit SlowVerseServer(int delayMs)
    {
        // Port 0 lets the system pick a free port; url() reads the chosen one back, so parallel
        // runs don't clash.
        server.listen(QHostAddress::LocalHost, 0);
        // The request is never read: every connection gets the same fixed reply once delayMs has
        // passed.
        connect(&server, &QTcpServer::newConnection, this, [this, delayMs] {
            // One newConnection signal can stand for several queued connections, so the loop
            // drains them all.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                // Parenting to the server deletes the sockets with it. Because the timer's context
                // is the socket, a socket deleted before the delay ends never gets its reply.
                socket->setParent(this);
                QTimer::singleShot(delayMs, socket, [socket] {
                    const QByteArray body = R"({"reference":"Late 1:1","text":"Too late to be used"})";
                    // Content-Length is taken from the body so the client knows where the reply
                    // ends without waiting for the close.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // The path is /bible so the URL can serve as bibleUrl directly; the frozen-backend test strips
    // the path to use it as the main url.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/bible").arg(server.serverPort())); }

private:
    QTcpServer server;
};

// The stack's own text of a reference in a translation, asked for directly.
QString stackText(const QString &reference, const QString &translation)
{
    // The reply is declared after the manager, so it is destroyed first, while its manager still
    // exists.
    QNetworkAccessManager network;
    // The reference is percent-encoded as one path segment, so "John 3:16" becomes
    // "John%203%3A16".
    QUrl url(BackendClient::instance().config().bibleUrl.toString() + QStringLiteral("/") +
             QString::fromLatin1(QUrl::toPercentEncoding(reference)));
    url.setQuery(QStringLiteral("translation=") + translation);
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // A timeout gives an empty string. So does a body that isn't a JSON object, because the
    // missing "text" key converts to empty.
    if (!finished.wait(10000))
        return {};
    return QJsonDocument::fromJson(reply->readAll())
        .object()
        .value(QStringLiteral("text"))
        .toString()
        .trimmed();
}

// Looks the reference up in the mood's built-in verse table, which is where the check-in's text
// comes from when the lookup fails. Returns empty when the reference isn't in that mood's table.
QString tableText(const QString &mood, const QString &reference)
{
    for (const MoodVerse &verse : FaithCheckInModel::versesFor(mood))
        if (verse.reference == reference)
            return verse.text;
    return {};
}

// Keeps only rows whose kind is "check_in", so other kinds of activity don't change the counts
// being checked.
QList<QJsonObject> checkInActivity(const QList<QJsonObject> &rows)
{
    QList<QJsonObject> found;
    for (const QJsonObject &row : rows)
        if (row.value(QStringLiteral("kind")).toString() == QLatin1String("check_in"))
            found.append(row);
    return found;
}

BackendClient &backend()
{
    return BackendClient::instance();
}

// The client on the same session with some addresses changed; restored when it goes out of scope.
class Reconfigured
{
public:
    // The original config is copied before the change, so the destructor can re-initialize with
    // exactly what was there. Both steps block on initialize and keep the current session.
    explicit Reconfigured(const std::function<void(BackendConfig &)> &change) : saved(backend().config())
    {
        BackendConfig config = saved;
        change(config);
        await(backend().initialize(config));
    }
    ~Reconfigured() { await(backend().initialize(saved)); }

private:
    BackendConfig saved;
};

} // namespace

class HomeTest : public QObject
{
    Q_OBJECT

private slots:
    // Resets the clock so a time set by an earlier test, such as yesterday's evening, doesn't
    // carry over.
    void init()
    {
        Clock::reset();
        initClient();
    }

    // Three saves on the same date must overwrite one row, where the last mood wins, and must
    // record a single check-in activity both locally and remotely.
    void savingThreeTimesInADayKeepsOneRowAndOneActivity()
    {
        const QString user = signUpFresh();
        const QString today = StreakLogic::dateKey(Clock::now());
        // previous starts empty, so the first round only checks that some reference was chosen.
        QString previous;
        FaithCheckInModel last;
        for (const QString &mood :
             {QStringLiteral("anxious"), QStringLiteral("anxious"), QStringLiteral("tired")}) {
            last = await(FaithCheckInService::save(mood));
            QCOMPARE(last.date(), today);
            // The same mood twice in a row never repeats its verse.
            QVERIFY(last.verseReference() != previous);
            previous = last.verseReference();
        }
        // Loading twice checks that a repeated sync merges the activity rather than appending a
        // second check-in.
        await(FaithActivityService::load());
        await(FaithActivityService::load());

        const QJsonArray rows = selectAll(QStringLiteral("faith_check_ins"), user);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()[QStringLiteral("mood")].toString(), QStringLiteral("tired"));
        QCOMPARE(rows.first()[QStringLiteral("verse_reference")].toString(), last.verseReference());
        QCOMPARE(checkInActivity(FaithActivityService::cached()).size(), 1);
        QJsonArray remote = selectAll(QStringLiteral("faith_activity"), user);
        QList<QJsonObject> remoteRows;
        for (const QJsonValue &row : remote)
            remoteRows.append(row.toObject());
        QCOMPARE(checkInActivity(remoteRows).size(), 1);

        // Reading the day back from the backend must return the last save's mood and verse text
        // unchanged.
        const auto loaded = await(FaithCheckInService::loadToday());
        QVERIFY(loaded);
        QCOMPARE(loaded->mood(), QStringLiteral("tired"));
        QCOMPARE(loaded->verseText(), last.verseText());
    }

    void earlierCheckInOfTheMoodIsExcluded()
    {
        const QString user = signUpFresh();
        // Yesterday's row with this mood, written elsewhere: its verse must not come back today.
        const QString yesterday = StreakLogic::dateKey(Clock::now().date().addDays(-1));
        // Each round takes the next verse in the mood's table, so the table must hold at least
        // four entries.
        const QList<MoodVerse> &verses = FaithCheckInModel::versesFor(QStringLiteral("peaceful"));
        for (int round = 0; round < 4; ++round) {
            const QString reference = verses.at(round).reference;
            // The upsert conflicts on user_id and check_in_date, so each round overwrites the same
            // row for yesterday with a new reference.
            await(backend()
                      .from(QStringLiteral("faith_check_ins"))
                      .upsert(QJsonObject{{"user_id", user},
                                          {"mood", "peaceful"},
                                          {"check_in_date", yesterday},
                                          {"verse_reference", reference}},
                              QStringLiteral("user_id,check_in_date"))
                      .execute());
            // Clearing the remembered last verse leaves the backend row as the only source that
            // could exclude the reference.
            PreferenceStore::instance().remove(
                FaithCheckInService::lastVerseKey(user, QStringLiteral("peaceful")));
            QVERIFY(await(FaithCheckInService::save(QStringLiteral("peaceful"))).verseReference() !=
                    reference);
        }
    }

    // The translation chosen in Settings is the one every look-up asks the stack for, and the one the
    // check-in's verse is labelled with.
    void chosenTranslationReachesLookupsAndLabel_data()
    {
        // The label is the suffix expected after the looked-up text: a space, an em dash and the
        // upper-case translation code.
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("label");
        QTest::newRow("King James") << "kjv"
                                    << " \u2014 KJV";
        QTest::newRow("World English") << "web"
                                       << " \u2014 WEB";
    }

    void chosenTranslationReachesLookupsAndLabel()
    {
        QFETCH(QString, translation);
        QFETCH(QString, label);
        signUpFresh();
        SettingsScreenState settings;
        // Reading the value back confirms the settings screen took the choice before any look-up
        // uses it.
        settings.changeBibleTranslation(translation);
        QCOMPARE(settings.bibleTranslation(), translation);

        const FaithCheckInModel saved = await(FaithCheckInService::save(QStringLiteral("grateful")));
        // The saved text must equal the stack's trimmed text for the same reference and
        // translation, plus the label.
        QCOMPARE(saved.verseText(), stackText(saved.verseReference(), translation) + label);

        const DailyVerse verse = await(VerseService::getVerseOfDay());
        // The verse of the day carries no label, and its reference comes from the day's date.
        QCOMPARE(verse.text, stackText(VerseService::referenceFor(Clock::now()), translation));
        // Puts the choice back to kjv before the next row or test runs.
        settings.changeBibleTranslation(QStringLiteral("kjv"));
    }

    void slowLookupFallsBackToTheTableText()
    {
        signUpFresh();
        // The server answers after 5 s, longer than the service waits, so the save has to give up
        // on the look-up.
        SlowVerseServer slow(5000);
        Reconfigured reconfigured([&](BackendConfig &config) { config.bibleUrl = slow.url(); });
        QElapsedTimer timer;
        timer.start();
        const FaithCheckInModel saved = await(FaithCheckInService::save(QStringLiteral("distracted")));
        // Finishing under 4.8 s and not before 3.7 s places the service's own limit in that
        // window, rather than an early failure or the late reply.
        QVERIFY2(timer.elapsed() < 4800, qPrintable(QString::number(timer.elapsed())));
        // The limit timer is coarse (within 5 %).
        QVERIFY(timer.elapsed() >= 3700);
        // After the timeout, the text must come from the mood's table, not from the server's late
        // answer.
        QCOMPARE(saved.verseText(), tableText(QStringLiteral("distracted"), saved.verseReference()));
    }

    void backendDownStillSavesOnTheDeviceAndRecordsTheActivity()
    {
        const QString user = signUpFresh();
        const QString today = StreakLogic::dateKey(Clock::now());
        FaithCheckInModel saved;
        {
            Reconfigured down([](BackendConfig &config) {
                // Port 9 on the local machine is used as an address where nothing answers, so both
                // the backend and the Bible look-ups fail.
                config.url = QUrl(QStringLiteral("http://127.0.0.1:9"));
                config.bibleUrl = QUrl(QStringLiteral("http://127.0.0.1:9/bible"));
            });
            saved = await(FaithCheckInService::save(QStringLiteral("tired")));
            QCOMPARE(saved.verseText(), tableText(QStringLiteral("tired"), saved.verseReference()));
            // The device copy is stored as JSON under the user's key and must read back equal to
            // what save returned.
            const auto device = PreferenceStore::instance().getString(FaithCheckInService::deviceKey(user));
            QVERIFY(device);
            QCOMPARE(FaithCheckInModel::fromMap(QJsonDocument::fromJson(device->toUtf8()).object()), saved);
            const QList<QJsonObject> activity = checkInActivity(FaithActivityService::cached());
            QCOMPARE(activity.size(), 1);
            QCOMPARE(activity.first()[QStringLiteral("activity_date")].toString(), today);
            // Loading falls back to the device copy.
            const auto loaded = await(FaithCheckInService::loadToday());
            QVERIFY(loaded);
            QCOMPARE(*loaded, saved);
        }
        // Restoring the config sends nothing by itself, so the backend still has no row for the
        // user.
        QCOMPARE(selectAll(QStringLiteral("faith_check_ins"), user).size(), 0);
    }

    void checkInMadeOfflineWinsAndReachesTheBackendLater()
    {
        const QString user = signUpFresh();
        // The morning's check-in reaches the backend, so later there are two candidates for the
        // same day.
        await(FaithCheckInService::save(QStringLiteral("grateful")));
        FaithCheckInModel offline;
        {
            Reconfigured down([](BackendConfig &config) {
                config.url = QUrl(QStringLiteral("http://127.0.0.1:9"));
                config.bibleUrl = QUrl(QStringLiteral("http://127.0.0.1:9/bible"));
            });
            offline = await(FaithCheckInService::save(QStringLiteral("tired")));
        }
        // Back online: the morning's row must not replace the newer choice, which is sent now.
        const auto loaded = await(FaithCheckInService::loadToday());
        QVERIFY(loaded);
        QCOMPARE(*loaded, offline);
        const QJsonArray rows = selectAll(QStringLiteral("faith_check_ins"), user);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()[QStringLiteral("mood")].toString(), QStringLiteral("tired"));
        QCOMPARE(await(FaithCheckInService::loadToday())->mood(), QStringLiteral("tired"));
    }

    void checkInAgainstAFrozenBackendShowsAtOnceAndEndsInSeconds()
    {
        signUpFresh();
        HomeScreenState home;
        // The first load finishes against the working backend before the main url is pointed at
        // the frozen server.
        QTRY_VERIFY_WITH_TIMEOUT(!home.loading(), 10000);
        SlowVerseServer frozen(60000);
        Reconfigured slow(
            [&](BackendConfig &config) { config.url = frozen.url().adjusted(QUrl::RemovePath); });
        QElapsedTimer timer;
        timer.start();
        home.saveCheckIn(QStringLiteral("anxious"));
        // saving and savingMood are set as soon as the press is handled, before any network reply.
        QVERIFY(home.saving());
        QCOMPARE(home.savingMood(), QStringLiteral("anxious"));
        home.saveCheckIn(QStringLiteral("tired")); // a second press while the first runs is ignored
        QCOMPARE(home.savingMood(), QStringLiteral("anxious"));
        QTRY_VERIFY_WITH_TIMEOUT(!home.saving(), 15000);
        // Even with a server that would take 60 s, the save must end within 12 s and still show
        // the chosen mood.
        QVERIFY2(timer.elapsed() < 12000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(home.checkIn());
        QCOMPARE(home.checkIn()->mood(), QStringLiteral("anxious"));
    }

    void streakFromASyncDuringTheLoadIsNotReplacedByTheLoad()
    {
        // A new device: the day's activity is only on the backend until the first sync brings it.
        const QString user = signUpFresh();
        const QString today = StreakLogic::dateKey(Clock::now());
        // The id follows the pattern user, "-check_in-daily-check-in-", date, so the row matches
        // the one a check-in on that day would record.
        await(backend()
                  .from(QStringLiteral("faith_activity"))
                  .insert(QJsonObject{{"id", user + QStringLiteral("-check_in-daily-check-in-") + today},
                                      {"user_id", user},
                                      {"kind", "check_in"},
                                      {"amount", 1},
                                      {"activity_date", today}})
                  .execute());
        HomeScreenState home;
        // The returned value is ignored on purpose: the sync runs alongside the home screen's own
        // load, and the test is about their order.
        FaithActivityService::load(); // the shell's sync, running beside the home's first load
        QTRY_VERIFY_WITH_TIMEOUT(!home.loading(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(home.currentStreak(), 1, 5000);
        // Waiting a little longer catches a slower home load that would reset the streak from the
        // sync back to zero.
        QTest::qWait(300);
        QCOMPARE(home.currentStreak(), 1);
        QVERIFY(home.completedToday());
    }

    void yesterdaysDeviceCopyIsNotShownToday()
    {
        const QString user = signUpFresh();
        // An evening time on the day before gives the device copy yesterday's date.
        Clock::set(QDateTime(QDate::currentDate().addDays(-1), QTime(20, 0)));
        {
            Reconfigured down([](BackendConfig &config) {
                config.url = QUrl(QStringLiteral("http://127.0.0.1:9"));
                config.bibleUrl = QUrl(QStringLiteral("http://127.0.0.1:9/bible"));
            });
            await(FaithCheckInService::save(QStringLiteral("grateful")));
            Clock::set(QDateTime(QDate::currentDate(), QTime(8, 0)));
            // Offline, the device copy is the only source, and its date doesn't match today.
            QVERIFY(!await(FaithCheckInService::loadToday()));
        }
        QVERIFY(!await(FaithCheckInService::loadToday()));
        // The old copy stays on the device; it is only left out because of its date.
        QVERIFY(PreferenceStore::instance().getString(FaithCheckInService::deviceKey(user)));
    }

    void signedOut()
    {
        signUpFresh();
        await(backend().auth().signOut());
        // Without a session, loading yields nothing instead of failing, while saving throws.
        QVERIFY(!await(FaithCheckInService::loadToday()));
        try {
            await(FaithCheckInService::save(QStringLiteral("tired")));
            QFAIL("save without a user");
        } catch (const StateError &error) {
            QCOMPARE(error.text(), QStringLiteral("Bad state: User not logged in"));
        }
    }

    void homeLoadsEverythingAndEachSourceFailsAlone()
    {
        QString email;
        signUpFresh(&email);
        const FaithCheckInModel saved = await(FaithCheckInService::save(QStringLiteral("peaceful")));
        {
            HomeScreenState home;
            QVERIFY(home.loading());
            QTRY_VERIFY_WITH_TIMEOUT(!home.loading(), 10000);
            // The expected name is the part of the e-mail before the first '@'.
            QCOMPARE(home.displayName(), email.section(QLatin1Char('@'), 0, 0));
            QVERIFY(home.checkIn());
            QCOMPARE(*home.checkIn(), saved);
            QCOMPARE(home.verseReference().isEmpty(), false);
            QVERIFY(home.completedToday());
            QCOMPARE(home.currentStreak(), 1);
            // The peaceful check-in's map carries this prayer text.
            QCOMPARE(home.checkInMap().value(QStringLiteral("prayer")).toString(),
                     QStringLiteral("Lord, let Your peace guide my words and choices."));
        }
        // Everything unreachable: the name comes from the session's e-mail alone, the verse falls back to the
        // fallback verse, the check-in to today's device copy.
        Reconfigured down([](BackendConfig &config) {
            config.url = QUrl(QStringLiteral("http://127.0.0.1:9"));
            config.bibleUrl = QUrl(QStringLiteral("http://127.0.0.1:9/bible"));
        });
        HomeScreenState home;
        QTRY_VERIFY_WITH_TIMEOUT(!home.loading(), 10000);
        QCOMPARE(home.displayName(), email.section(QLatin1Char('@'), 0, 0));
        // With the Bible URL down, the verse is the service's fixed fallback, not an empty value.
        QCOMPARE(home.verseReference(), VerseService::fallbackVerse().reference);
        QCOMPARE(home.verseText(), VerseService::fallbackVerse().text);
        QVERIFY(home.checkIn());
        QCOMPARE(*home.checkIn(), saved);
    }

    void savingFromTheHomeScreenShowsTheNewCheckIn()
    {
        const QString user = signUpFresh();
        HomeScreenState home;
        QTRY_VERIFY_WITH_TIMEOUT(!home.loading(), 10000);
        QVERIFY(!home.checkIn());
        QSignalSpy changed(&home, &HomeScreenState::changed);
        home.saveCheckIn(QStringLiteral("grateful"));
        QTRY_VERIFY_WITH_TIMEOUT(home.checkIn().has_value() && !home.saving(), 10000);
        QCOMPARE(home.checkIn()->mood(), QStringLiteral("grateful"));
        // The activity it recorded raises the streak badge.
        QTRY_VERIFY_WITH_TIMEOUT(home.completedToday(), 10000);
        QCOMPARE(selectAll(QStringLiteral("faith_check_ins"), user).size(), 1);
    }
};

// Runs the tests without a GUI, but with an event loop, which the network calls and timers need.
QTEST_GUILESS_MAIN(HomeTest)
#include "tst_home.moc"
