// The chosen file of a dialog, in each form Qt Quick's FileDialog may hand it back, becomes one local path.

#include "widgets/file_choice.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using veloria::FileChoice;

class FileChoiceTest : public QObject
{
    Q_OBJECT

private slots:
    void localPath_data()
    {
        QTest::addColumn<QVariant>("chosen");
        QTest::addColumn<QVariant>("folder");
        QTest::addColumn<QString>("expected");
        const QString home = QDir::homePath();
        // Every form ends as a decoded local path, with %20 becoming a space.
        QTest::newRow("file URL") << QVariant(QUrl("file:///tmp/a%20b.png")) << QVariant() << "/tmp/a b.png";
        QTest::newRow("file URL as text")
            << QVariant("file:///tmp/a%20b.png") << QVariant() << "/tmp/a b.png";
        QTest::newRow("URL without scheme")
            << QVariant(QUrl("/tmp/a%20b.png")) << QVariant() << "/tmp/a b.png";
        QTest::newRow("plain path") << QVariant("/tmp/a b.png") << QVariant() << "/tmp/a b.png";
        // This path does not exist, so its escapes are decoded; percentInRealName shows the
        // opposite case.
        QTest::newRow("encoded path")
            << QVariant("/tmp/no-such-%C3%A9.png") << QVariant() << "/tmp/no-such-é.png";
        // A bare name is joined to the path of the folder URL.
        QTest::newRow("name in folder")
            << QVariant("card.png") << QVariant(QUrl("file:///tmp/out")) << "/tmp/out/card.png";
        QTest::newRow("home") << QVariant("~/card.png") << QVariant() << home + "/card.png";
        // ".." is collapsed, so /tmp/x/../card.png becomes /tmp/card.png.
        QTest::newRow("dots") << QVariant("file:///tmp/x/../card.png") << QVariant() << "/tmp/card.png";
        QTest::newRow("empty") << QVariant(QUrl()) << QVariant() << QString();
        // An empty choice or a non-local URL gives an empty string rather than a path.
        QTest::newRow("remote") << QVariant("https://host/u.png") << QVariant() << QString();
    }
    void localPath()
    {
        QFETCH(QVariant, chosen);
        QFETCH(QVariant, folder);
        QFETCH(QString, expected);
        QCOMPARE(FileChoice::localPath(chosen, folder), expected);
    }

    // A real file whose name has a '%' keeps it.
    void percentInRealName()
    {
        QTemporaryDir dir;
        // The file on disk is really named "100%25.png", and because it exists localPath must not
        // decode %25 into %.
        const QString path = dir.filePath("100%25.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(FileChoice::localPath(path), path);
    }

    // Dialogs open in the XDG pictures folder, or home when there is none.
    void picturesFolder()
    {
        QTemporaryDir dir;
        // HOME and XDG_CONFIG_HOME point into a fresh folder with no user-dirs setting, so the
        // pictures folder falls back to home until a Pictures folder exists.
        qputenv("HOME", dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
        QCOMPARE(FileChoice::picturesFolder(), dir.path());
        QVERIFY(QDir(dir.path()).mkdir("Pictures"));
        QCOMPARE(FileChoice::picturesFolder(), dir.filePath("Pictures"));
        // suggestedFile gives a file URL for the name inside the current pictures folder.
        QCOMPARE(FileChoice::suggestedFile("v.png"), QUrl::fromLocalFile(dir.filePath("Pictures/v.png")));
    }
};

QTEST_GUILESS_MAIN(FileChoiceTest)
#include "file_choice_test.moc"
