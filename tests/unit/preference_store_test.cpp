/*
 * Tests PreferenceStore, a key-value store kept in an SQLite file: values come back only as the
 * type they were written, keys match exactly, large values survive reopening, the journal mode is
 * WAL, the folder and every database file end up readable by the owner alone, and a file that
 * cannot be opened warns and then throws on write. One temporary directory lives as long as the
 * test object, so the first four tests reuse the same file and keys written by one remain visible
 * to the next.
 */
#include "core/errors.h"
#include "core/store/preference_store.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using veloria::PreferenceStore;

class PreferenceStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("preferences.sqlite")); }

private slots:
    // Getters return an empty value, tested with !, both for a missing key and for a key stored as
    // another type.
    void valuesKeepTheirType()
    {
        PreferenceStore store(path());
        store.setString("text", "Grace");
        // An empty entry, a comma and non-ASCII text all come back as written, so the stored form
        // neither splits on commas nor drops empty entries.
        store.setStringList("list", {"a", "", "c, d", "ünïcødé"});
        store.setBool("flag", false);
        // Minus nine billion lies outside 32-bit range, so this checks that 64-bit integers
        // survive.
        store.setInt("count", -9'000'000'000LL);
        store.setString("empty", "");
        store.setStringList("none", {});

        QCOMPARE(store.getString("text"), QString("Grace"));
        QCOMPARE(store.getStringList("list"), QStringList({"a", "", "c, d", "ünïcødé"}));
        QCOMPARE(store.getBool("flag"), false);
        QCOMPARE(store.getInt("count"), -9'000'000'000LL);
        QCOMPARE(store.getString("empty"), QString(""));
        QCOMPARE(store.getStringList("none"), QStringList());

        // Read as another type: no value, and the stored one is untouched.
        QVERIFY(!store.getInt("text"));
        QVERIFY(!store.getString("flag"));
        QVERIFY(!store.getStringList("text"));
        QVERIFY(!store.getBool("count"));
        QVERIFY(!store.getString("missing"));

        // Overwriting with another type replaces the value.
        store.setBool("text", true);
        QCOMPARE(store.getBool("text"), true);
        QVERIFY(!store.getString("text"));
    }

    void keysAreExact()
    {
        PreferenceStore store(path());
        store.setString("theme_mode", "dark");
        // No case folding, trimming or prefix matching: every near miss reads as no value.
        for (const char *other : {"Theme_Mode", "theme_mode ", " theme_mode", "theme_mod", "theme_mode_x"})
            QVERIFY2(!store.getString(other), other);
        store.setString("faith_activity_", "prefix only");
        store.setString("faith_activity_user-1", "user");
        QCOMPARE(store.getString("faith_activity_"), QString("prefix only"));
        // Removing a key leaves other keys that merely start with it.
        store.remove("faith_activity_");
        QVERIFY(!store.contains("faith_activity_"));
        QVERIFY(store.contains("faith_activity_user-1"));
        store.remove("never-stored"); // removing a missing key is fine
    }

    void largeValuesPersistWithoutDisturbingOthers()
    {
        // Six MiB of one letter followed by end, so truncation would show at the tail.
        const QString photo = QString(6 * 1024 * 1024, QLatin1Char('Q')) + QStringLiteral("end");
        {
            PreferenceStore store(path());
            store.setString("word_focus_history_u", "[]");
            store.setString("photo", photo);
            store.setString("word_focus_history_u", "[1]");
        }
        PreferenceStore reopened(path());
        QCOMPARE(reopened.getString("photo"), photo);
        QCOMPARE(reopened.getString("word_focus_history_u"), QString("[1]"));
    }

    void usesWriteAheadLog()
    {
        PreferenceStore store(path());
        store.setInt("x", 1);
        // A second connection named probe on the same file, separate from the store's own.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "probe");
        db.setDatabaseName(path());
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("PRAGMA journal_mode") && query.next());
        QCOMPARE(query.value(0).toString(), QString("wal"));
        // The query and database handles are released before removeDatabase, which Qt warns about
        // while a connection is still in use.
        query = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("probe");
    }

    // The store holds journal text and reminders: the folder and every file of the store are the user's
    // alone, whether the store is new or an older version left it readable by others.
    void onlyTheUserCanReadIt_data()
    {
        QTest::addColumn<bool>("leftOpen");
        QTest::newRow("new store") << false;
        QTest::newRow("store left readable") << true;
    }
    void onlyTheUserCanReadIt()
    {
        QFETCH(bool, leftOpen);
        // Each data row gets its own folder named by its tag, so the two rows share no files.
        const QString folder = dir.filePath(QTest::currentDataTag());
        const QString file = folder + "/preferences.sqlite";
        const auto modeOf = [](const QString &path) {
            struct stat info;
            // Keeps the permission bits, 07777, including setuid, setgid and sticky; -1 means stat
            // failed or the file is absent.
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        // Builds a store, closes it, then loosens the folder to 0755 and the file to 0644, and
        // adds an empty 0644 -wal file, as an older store could leave behind.
        if (leftOpen) {
            {
                QDir().mkpath(folder);
                PreferenceStore old(file);
                old.setString("journal", "private words");
            }
            for (const QString &path : {folder, file})
                QVERIFY(::chmod(QFile::encodeName(path).constData(), path == folder ? 0755 : 0644) == 0);
            QFile wal(file + "-wal");
            QVERIFY(wal.open(QIODevice::WriteOnly));
            wal.close();
            QVERIFY(::chmod(QFile::encodeName(file + "-wal").constData(), 0644) == 0);
        }
        PreferenceStore store(file);
        store.setString("journal", "more private words");
        QCOMPARE(store.getString("journal"), QString("more private words"));
        // Opening and writing must tighten the folder to 0700 and each of the file, -wal and -shm
        // to 0600, both for a new store and for one left open.
        QCOMPARE(modeOf(folder), 0700);
        for (const QString &path : {file, file + "-wal", file + "-shm"})
            QVERIFY2(modeOf(path) == 0600, qPrintable(path + ": " + QString::number(modeOf(path), 8)));
    }

    void unusableFileFailsLoudlyOnWrite()
    {
        // A folder where the database file should be: it cannot be opened.
        const QString blocked = dir.filePath("blocked");
        QDir().mkpath(blocked);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Preference store could not"));
        // Construction does not throw on the folder; it only warns.
        PreferenceStore store(blocked);
        QVERIFY(!store.getString("theme_mode"));
        // Reads quietly give no value, but a write throws VeloriaError.
        QVERIFY_THROWS_EXCEPTION(veloria::VeloriaError, store.setString("theme_mode", "dark"));
    }
};

QTEST_GUILESS_MAIN(PreferenceStoreTest)
#include "preference_store_test.moc"
