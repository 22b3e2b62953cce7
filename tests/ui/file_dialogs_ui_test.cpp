// The desktop file dialogs, used as a user uses them on a fresh home folder: they open in the Pictures
// folder and a file picked in the dialog itself is taken up (a profile photo), shown in the editor's circle
// and, once saved, on the profile card.
#include "ui_harness.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/navigation/navigator.h"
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
    QString userId;

    // The colour at the centre of the avatar circle as the window draws it.
    static QColor centreOf(QQuickWindow *window, QQuickItem *avatar)
    {
        const QPointF centre = avatar->mapToScene(QPointF(avatar->width() / 2, avatar->height() / 2));
        const QImage image = ui::grab(window);
        const qreal scale = image.width() / qreal(window->width());
        return image.pixelColor((centre * scale).toPoint());
    }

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
        userId = user.id;
        ui::signIn(user);
    }

    void cleanup() { VELORIA_NO_MESSAGES(); }

    void profilePhotoPickedFromPictures()
    {
        const QColor green(0x2A, 0x7A, 0x3B);
        QImage photo(64, 64, QImage::Format_RGB32);
        photo.fill(green);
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
        // The preview shows the picture itself, not the empty circle. The photo is stored as a JPEG, so
        // the colour comes back close, not exact.
        QTRY_VERIFY_WITH_TIMEOUT(ui::colorDistance(centreOf(window, avatar), green) <= 12, 5000);
        ui::screenshot(window, "avatar-edit-preview");

        // Saved: uploaded, and the profile card draws it.
        QVERIFY(ui::click(window, "saveProfileButton"));
        QTRY_VERIFY_WITH_TIMEOUT(
            !test::psql(QString("select avatar_url from profiles where id = '%1'").arg(userId)).isEmpty(),
            10000);
        auto profile = ui::openPage("ProfileScreen", {}, {1200, 900});
        QQuickItem *card = ui::waitForItem(profile->window(), "profileAvatar", 10000);
        QVERIFY(card);
        QTRY_VERIFY_WITH_TIMEOUT(ui::colorDistance(centreOf(profile->window(), card), green) <= 12, 10000);
        ui::screenshot(profile->window(), "avatar-profile-card");
    }
};

VELORIA_UI_TEST_MAIN(FileDialogsUiTest)
#include "file_dialogs_ui_test.moc"
