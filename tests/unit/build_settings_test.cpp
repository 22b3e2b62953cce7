/*
 * Checks how backendSettings() reads the local stack's client file in the user's data folder.
 * Every missing or malformed file must raise NetworkError, and a well-formed file yields the URL,
 * the key and the look-up service URL. writeClientFile creates the stack folder and replaces the
 * file, and init() deletes the file before each test, so no case sees an earlier case's content.
 * The local-stack tests skip themselves unless BuildSettings::backendUrl() is "local", because a
 * hosted build does not read this file.
 */
#include "core/build_settings.h"
#include "core/errors.h"
#include "core/paths.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace veloria;

class BuildSettingsTest : public QObject
{
    Q_OBJECT

    void writeClientFile(const QByteArray &content)
    {
        // mkpath comes first because QFile cannot create a file in a folder that does not exist
        // yet.
        QDir().mkpath(dataDir() + "/stack");
        QFile file(localStackClientFile());
        // localStackIsRead writes the file twice, and Truncate keeps the second, shorter body from
        // carrying the tail of the first.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private slots:
    void init() { QFile::remove(localStackClientFile()); }

    void clientFileIsInTheUsersDataFolder()
    {
        // The expected path is built from XDG_DATA_HOME, so this test relies on the runner setting
        // that variable.
        QCOMPARE(localStackClientFile(),
                 qEnvironmentVariable("XDG_DATA_HOME") + "/veloria/stack/client.json");
    }

    void localStackMissingOrUnusable_data()
    {
        QTest::addColumn<QByteArray>("content"); // "-" for no file at all
        QTest::newRow("no file") << QByteArray("-");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("not json") << QByteArray("<html>stack</html>");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("no key") << QByteArray("{\"url\": \"http://127.0.0.1:5000\"}");
        QTest::newRow("empty key") << QByteArray("{\"url\": \"http://127.0.0.1:5000\", \"anon_key\": \"\"}");
        QTest::newRow("no url") << QByteArray("{\"anon_key\": \"k\"}");
        QTest::newRow("not http") << QByteArray("{\"url\": \"file:///etc/passwd\", \"anon_key\": \"k\"}");
        QTest::newRow("url not text") << QByteArray("{\"url\": 5432, \"anon_key\": \"k\"}");
    }

    void localStackMissingOrUnusable()
    {
        QFETCH(QByteArray, content);
        if (content != "-")
            writeClientFile(content);
        if (BuildSettings::backendUrl() != "local")
            QSKIP("built for a hosted backend");
        // Every row must fail the same way, whether the file is absent, holds an empty key or has
        // a numeric url; none of them may give partial settings.
        QVERIFY_THROWS_EXCEPTION(NetworkError, backendSettings());
    }

    void localStackIsRead()
    {
        if (BuildSettings::backendUrl() != "local")
            QSKIP("built for a hosted backend");
        writeClientFile("{\"url\": \"http://127.0.0.1:54999\", \"anon_key\": \"eyJ.key\", \"bible_url\": "
                        "\"http://127.0.0.1:54999/bible\"}");
        BackendSettings settings = backendSettings();
        QCOMPARE(settings.url, QUrl("http://127.0.0.1:54999"));
        QCOMPARE(settings.anonKey, QString("eyJ.key"));
        QCOMPARE(settings.bibleUrl, QUrl("http://127.0.0.1:54999/bible"));

        // Without bible_url the look-up service is the stack's own.
        writeClientFile("{\"url\": \"http://127.0.0.1:54999\", \"anon_key\": \"eyJ.key\"}");
        QCOMPARE(backendSettings().bibleUrl, QUrl("http://127.0.0.1:54999/bible"));
    }
};

QTEST_GUILESS_MAIN(BuildSettingsTest)
#include "build_settings_test.moc"
