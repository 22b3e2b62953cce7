// The desktop file dialogs, used as a user uses them on a fresh home folder: they open in the Pictures
// folder and a file picked in the dialog itself is taken up (a profile photo).
#include "ui_harness.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "task_wait.h"
#include "test_support.h"

#include <QImage>
#include <QTemporaryDir>

using namespace veloria;
using veloria::test::await;

class FileDialogsUiTest : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    QString pictures;

private slots:
    void initTestCase()
    {
        ui::trapMessages();
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_DIR"))
            QSKIP("needs the local stack fixture");
        // A fresh user's home: Pictures exists, nothing else does.
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath(".config").toLocal8Bit());
        pictures = home.filePath("Pictures");
        QVERIFY(QDir().mkpath(pictures));
        await(BackendClient::instance().initialize());
        const auto user = test::signUpUser(test::randomEmail());
        await(BackendClient::instance().auth().signInWithPassword(user.email, "correct horse 1"));
    }

    void cleanup() { VELORIA_NO_MESSAGES(); }

    void profilePhotoPickedFromPictures()
    {
        QImage photo(64, 64, QImage::Format_RGB32);
        photo.fill(QColor(0x2A, 0x7A, 0x3B));
        QVERIFY(photo.save(pictures + "/garden.png"));
        auto app = ui::openPage("EditProfileScreen", {}, {1200, 900});
        QQuickWindow *window = app->window();
        QQuickItem *avatar = ui::waitForItem(window, "editAvatar");
        QVERIFY(avatar);
        const QUrl before = avatar->property("source").toUrl();
        QVERIFY(ui::click(window, "changePhotoButton"));
        // The dialog lists the Pictures folder: the photo is there to pick.
        QQuickItem *entry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((entry = ui::findItem(window, "fileDialogDelegate0")) && ui::isShown(entry),
                                 5000);
        QTRY_COMPARE(entry->property("fileName").toString(), QString("garden.png"));
        QTest::qWait(400);
        ui::doubleClick(window, entry);
        QTRY_VERIFY_WITH_TIMEOUT(avatar->property("source").toUrl() != before, 5000);
    }
};

VELORIA_UI_TEST_MAIN(FileDialogsUiTest)
#include "file_dialogs_ui_test.moc"
