// BibleService and SavedVerseService against the fixture stack (and, for the request form, a recording peer).

#include "activity_test_support.h"
#include "core/errors.h"
#include "core/store/preference_store.h"
#include "features/bible/bible_search_screen_state.h"
#include "services/bible_api_service.h"
#include "services/faith_activity_service.h"
#include "services/saved_verse_service.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace veloria;
using namespace veloria::test;

namespace {

// Answers every request with one canned HTTP response and remembers the request lines.
class CannedPeer
{
public:
    // Listens on port 0 so the system picks a free local port, which url() reads back. For every
    // chunk that arrives on a connection, it records the text before the first CRLF as the request
    // line. It then writes the whole canned response and disconnects.
    explicit CannedPeer(QByteArray response) : response(std::move(response))
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket *socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray request = socket->readAll();
                // Only the request line is kept, so the tests can compare the method, path, query
                // and protocol without depending on the headers the client sends.
                requestLines.append(request.left(request.indexOf("\r\n")));
                socket->write(this->response);
                socket->disconnectFromHost();
            });
        });
    }
    // The /bible path is part of the base URL, so the expected request line in
    // requestFormAndAnswers starts with "/bible/".
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/bible").arg(server.serverPort())); }

    QTcpServer server;
    QByteArray response;
    QList<QByteArray> requestLines;
};

// Builds a raw HTTP/1.1 reply with an arbitrary reason phrase. Content-Length is body.size() in
// bytes, so a body holding the multi-byte "…" counts each of its UTF-8 bytes. Connection: close
// ends the exchange after one response.
QByteArray httpResponse(int status, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) +
           " X\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// The id is also passed as the creation time, so the ISO-style ids used below decide the
// newest-first order. The verse text is always "Text of " plus the reference.
SavedVerseModel verse(const QString &id, const QString &reference, const QString &note = {},
                      bool highlighted = false)
{
    return SavedVerseModel(id, reference, QStringLiteral("Text of ") + reference, note, id, highlighted);
}

QStringList idsOf(const QList<SavedVerseModel> &verses)
{
    QStringList ids;
    for (const SavedVerseModel &verse : verses)
        ids.append(verse.id());
    return ids;
}

// Each cached activity row adds the bool result of the kind comparison, i.e. 0 or 1, so the sum is
// the number of saved_verse rows.
int savedVerseActivities()
{
    int count = 0;
    for (const QJsonObject &row : FaithActivityService::cached())
        count += row.value(QStringLiteral("kind")).toString() == QStringLiteral("saved_verse");
    return count;
}

} // namespace

class BibleServicesTest : public QObject
{
    Q_OBJECT

private slots:
    // The default configuration points every service at the fixture stack; tests that swap the
    // look-up URL call initClient() again at their end to restore it.
    void initTestCase() { initClient(); }

    void lookupOnTheStack()
    {
        // The padded query must still find the verse, so the service trims it before looking it
        // up.
        const auto text = await(BibleService::searchVerse(QStringLiteral("  John 3:16 ")));
        QVERIFY(text);
        QVERIFY2(text->contains(QStringLiteral("God so loved the world")), qPrintable(*text));
        QVERIFY(!await(BibleService::searchVerse(QStringLiteral("Nowhere 99:99"))));
    }

    // Each row pairs a canned reply with whether searchVerse yields a value and which text. A
    // string "text" field is returned as is, untrimmed, and even when empty. A non-string field, a
    // non-JSON body, a top-level array, or a 404 or 500 status yields no value, even when the body
    // has a text field.
    void requestFormAndAnswers_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << httpResponse(200, R"({"reference":"John 3:16","text":"\n For God…\n"})")
                              << true << "\n For God…\n";
        QTest::newRow("empty text") << httpResponse(200, R"({"text":""})") << true << "";
        QTest::newRow("no text field") << httpResponse(200, R"({"reference":"John 3:16"})") << false << "";
        QTest::newRow("text not a text") << httpResponse(200, R"({"text":16})") << false << "";
        QTest::newRow("not JSON") << httpResponse(200, "<html>busy</html>") << false << "";
        QTest::newRow("array") << httpResponse(200, R"(["text"])") << false << "";
        QTest::newRow("not found") << httpResponse(404, R"({"error":"not found","text":"x"})") << false << "";
        QTest::newRow("server error") << httpResponse(500, R"({"text":"x"})") << false << "";
    }

    void requestFormAndAnswers()
    {
        QFETCH(QByteArray, response);
        CannedPeer peer(response);
        BackendConfig config = stackConfig();
        config.bibleUrl = peer.url();
        initClient(config);
        // The query mixes surrounding spaces, a colon, a slash, parentheses, a non-ASCII letter
        // and "!". The expected line shows the trim, the percent-encoding of space, colon, slash
        // and the UTF-8 bytes of é, the characters left as they are, and the appended
        // translation=kjv.
        const auto answer = await(BibleService::searchVerse(QStringLiteral(" John 3:16 (WEB)/é! ")));
        QCOMPARE(peer.requestLines,
                 QList<QByteArray>{"GET /bible/John%203%3A16%20(WEB)%2F%C3%A9!?translation=kjv HTTP/1.1"});
        QTEST(answer.has_value(), "found");
        if (answer)
            QTEST(*answer, "text");
        initClient();
    }

    void lookupWithNothingListening()
    {
        // Listening and then closing yields a local port with nothing behind it, so the connection
        // is refused and the search must resolve to no value rather than hang.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        BackendConfig config = stackConfig();
        config.bibleUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        initClient(config);
        QVERIFY(!await(BibleService::searchVerse(QStringLiteral("John 3:16"))));
        initClient();
    }

    // A look-up service that accepts the request and never answers: the search ends with the failure
    // message after its time limit, and a second press of "Save" while a save runs saves once.
    void bibleScreenAgainstAFrozenService()
    {
        // The server keeps the connection open and never replies, so only a client-side time limit
        // can end the search.
        QTcpServer frozen; // accepts, reads nothing, never answers
        frozen.listen(QHostAddress::LocalHost, 0);
        BackendConfig config = stackConfig();
        config.bibleUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/bible").arg(frozen.serverPort()));
        initClient(config);
        BibleSearchScreenState screen;
        screen.setProperty("searchText", QStringLiteral("John 3:16"));
        QElapsedTimer timer;
        timer.start();
        screen.runSearch();
        QVERIFY(screen.loading());
        QTRY_VERIFY_WITH_TIMEOUT(!screen.loading(), 15000);
        // The wait allows 15 s, but finishing under 13 s shows the screen's own limit ended the
        // search, not the test's timeout.
        QVERIFY(timer.elapsed() < 13000);
        QCOMPARE(screen.errorMessage(),
                 QStringLiteral("Unable to load verse. Please check your network and try again."));
        initClient();
    }

    void savedVersesOnline()
    {
        // A fresh user starts with no saved verses, which the first load checks.
        const QString user = signUpFresh();
        const auto a = verse(QStringLiteral("2025-03-04T10:00:00.000001"), QStringLiteral("Romans 8:28"),
                             QStringLiteral("hope"), true);
        // The later creation time makes b the newer verse.
        const auto b = verse(QStringLiteral("2025-03-04T11:00:00.000001"), QStringLiteral("John 3:16"));
        QCOMPARE(await(SavedVerseService::loadSavedVerses()).size(), 0);
        await(SavedVerseService::saveVerse(a));
        await(SavedVerseService::saveVerse(b));
        // Each first save of a new id records one saved_verse activity, so two saves give two.
        QCOMPARE(savedVerseActivities(), 2);
        QCOMPARE(selectAll(QStringLiteral("saved_verses"), user).size(), 2);

        // Newest first from the backend, rows read back into the same records.
        const auto loaded = await(SavedVerseService::loadSavedVerses());
        // Order follows the creation time, newest first, so b precedes a.
        QCOMPARE(idsOf(loaded), (QStringList{b.id(), a.id()}));
        QCOMPARE(loaded[1], a);

        // The same id again replaces it, moves it to the front and records nothing new.
        const SavedVerseModel edited(a.id(), a.reference(), a.verseText(), QStringLiteral("edited"),
                                     a.createdAt(), false);
        await(SavedVerseService::saveVerse(edited));
        QCOMPARE(savedVerseActivities(), 2);
        // The local copy is a string list keyed by "saved_verses_" plus the user id, with one JSON
        // text per verse; the replaced verse is now first.
        const QStringList cache =
            PreferenceStore::instance().getStringList(QStringLiteral("saved_verses_") + user).value();
        QCOMPARE(cache.first(), edited.toJsonText());

        await(SavedVerseService::deleteVerse(b.id()));
        QCOMPARE(idsOf(await(SavedVerseService::loadSavedVerses())), QStringList{a.id()});
        QCOMPARE(selectAll(QStringLiteral("saved_verses"), user).size(), 1);
        // A delete that reached the backend leaves no pending-deletion list for this user.
        QVERIFY(!PreferenceStore::instance().contains(QStringLiteral("deleted_saved_verses_") + user));
    }

    void overlappingLoadAndRemovalKeepBoth()
    {
        const QString user = signUpFresh();
        const auto a = verse(QStringLiteral("2025-03-05T10:00:00.000001"), QStringLiteral("Psalm 23:1"));
        const auto b = verse(QStringLiteral("2025-03-05T11:00:00.000001"), QStringLiteral("Psalm 23:2"));
        await(SavedVerseService::saveVerse(a));
        // A load that has read the backend must not bring back a verse removed meanwhile, nor drop one added.
        auto load = SavedVerseService::loadSavedVerses();
        auto removal = SavedVerseService::deleteVerse(a.id());
        auto save = SavedVerseService::saveVerse(b);
        await(std::move(load));
        await(std::move(removal));
        await(std::move(save));
        QCOMPARE(idsOf(await(SavedVerseService::loadSavedVerses())), QStringList{b.id()});
        QCOMPARE(selectAll(QStringLiteral("saved_verses"), user).size(), 1);
    }

    void corruptCacheAndNoUser()
    {
        const QString user = signUpFresh();
        // A cache entry that is not JSON makes the load fail with a VeloriaError carrying a
        // non-empty message.
        PreferenceStore::instance().setStringList(QStringLiteral("saved_verses_") + user,
                                                  {QStringLiteral("{not json")});
        QVERIFY(!awaitError<VeloriaError>(SavedVerseService::loadSavedVerses()).message().isEmpty());

        // Once signed out, load, save and delete each fail with the same StateError text.
        await(BackendClient::instance().auth().signOut());
        for (auto error : {awaitError<StateError>(SavedVerseService::loadSavedVerses()),
                           awaitError<StateError>(
                               SavedVerseService::saveVerse(verse(QStringLiteral("x"), QStringLiteral("y")))),
                           awaitError<StateError>(SavedVerseService::deleteVerse(QStringLiteral("x")))})
            QCOMPARE(error.text(), QStringLiteral("Bad state: User not logged in"));
    }
};

QTEST_GUILESS_MAIN(BibleServicesTest)
#include "tst_bible_services.moc"
