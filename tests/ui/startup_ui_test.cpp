// The start-up view, the loading view and the shared controls, with no local stack running.
#include "ui_harness.h"

#include "app_root/startup_state.h"
#include "core/navigation/navigator.h"
#include "core/theme/veloria_theme.h"

#include <QFontInfo>

using namespace veloria;

// Qt Test runs each private slot below as a case, calling initTestCase once first and init and
// cleanup around each case; a slot ending in _data supplies the rows for the case of the same
// name.
class StartupUiTest : public QObject
{
    Q_OBJECT

    static QColor background(const QImage &image) { return image.pixelColor(4, 4); }

private slots:
    // Runs once: from here on, messages are recorded, and with the client file removed every
    // AppWindow in this process starts with no stack, so each start-up attempt fails.
    void initTestCase()
    {
        ui::trapMessages();
        ui::writeClientFile({}); // no stack
    }

    void init()
    {
        // Every case starts on a light desktop with the colour transition finished, so a dark case
        // cannot leave its colours to the next one; cases that need dark set it again.
        ui::setSystemDark(false);
        VeloriaTheme::instance()->finishAnimation();
    }

    // Any warning or error logged during the case, from QML or C++, fails it here.
    void cleanup() { VELORIA_NO_MESSAGES(); }

    void spinnerThenFailureThenRetry()
    {
        AppWindow app;
        QQuickWindow *window = app.window();
        QVERIFY(window);
        QCOMPARE(window->title(), QString("Veloria"));
        // findChild searches QObject children, which works for the state object; visual items are
        // looked up through ui::findItem instead.
        auto *startup = window->findChild<StartupState *>("startupState");
        QVERIFY(startup);

        // The first frame: the name and the spinner, nothing else.
        QVERIFY(!startup->failed() && !startup->ready());
        auto *title = ui::findItem(window, "startupTitle");
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QString("Veloria"));
        const QFont titleFont = title->property("font").value<QFont>();
        QCOMPARE(titleFont.pixelSize(), 40);
        // QFontInfo reports the family actually matched, so this fails when the bundled font did
        // not load and a fallback was used.
        QVERIFY(QFontInfo(titleFont).family().startsWith("Cormorant"));
        QVERIFY(ui::isShown(ui::findItem(window, "startupSpinner")));
        QVERIFY(!ui::shown(window, "startupFailure"));
        ui::screenshot(window, "startup-spinner-light");

        // No stack: the failure view.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Waits up to QTRY's default 5 s for the failed start-up to be reported.
        QTRY_VERIFY(startup->failed());
        QVERIFY(!ui::isShown(ui::findItem(window, "startupSpinner")));
        QVERIFY(ui::shown(window, "startupFailure"));
        auto *retry = ui::findItem(window, "tryAgainButton");
        QCOMPARE(retry->property("text").toString(), QString("Try again"));
        // Takes the message from the failure view's first child, so reordering that view's
        // children breaks this check.
        const QList<QQuickItem *> texts = ui::findItem(window, "startupFailure")->childItems();
        QCOMPARE(texts.first()->property("text").toString(),
                 QString("Veloria could not start. Please try again."));
        const QImage failure = ui::screenshot(window, "startup-failure-light");
        // The background must be within 2 per channel of this colour.
        QVERIFY(ui::colorDistance(background(failure), QColor(0xF8, 0xF5, 0xF2)) <= 2);

        // "Try again": the spinner is back at once, before the attempt has an answer.
        ui::click(window, retry);
        QVERIFY(!startup->failed());
        QVERIFY(ui::isShown(ui::findItem(window, "startupSpinner")));
        QVERIFY(!ui::shown(window, "startupFailure"));
        ui::screenshot(window, "startup-retry-spinner");
        // With still no stack, the retry fails as well, and ready never turns true.
        QTRY_VERIFY(startup->failed());
        QVERIFY(!startup->ready());
    }

    void failureViewInTheDarkDesktop()
    {
        // The dark desktop is set before the app is created, so the theme reads it from the start.
        ui::setSystemDark(true);
        AppWindow app;
        auto *startup = app.window()->findChild<StartupState *>("startupState");
        QTRY_VERIFY(startup->failed());
        VeloriaTheme::instance()->finishAnimation();
        // Polls with grab, which saves no file, until the page reaches this colour within 2 per
        // channel; only then is the screenshot saved.
        QTRY_VERIFY(ui::colorDistance(background(ui::grab(app.window())), QColor(0x11, 0x10, 0x10)) <= 2);
        ui::screenshot(app.window(), "startup-failure-dark");
    }

    // Runs loadingView once with the light desktop and once with the dark one.
    void loadingView_data() { ui::addThemeRows(); }

    void loadingView()
    {
        QFETCH(bool, dark);
        ui::setSystemDark(dark);
        VeloriaTheme::instance()->finishAnimation();
        // Opens the loading page directly by its navigator URL, with the message passed in as a
        // property.
        AppWindow app(Navigator::instance()->pageUrl("VeloriaLoadingScreen"),
                      {{"message", "Loading the community..."}});
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        auto *message = ui::findItem(app.window(), "loadingMessage");
        QVERIFY(message);
        QCOMPARE(message->property("text").toString(), QString("Loading the community..."));
        // The bundled artwork is found: the logo here, the icon on the window.
        auto *logo = ui::findItem(app.window(), "loadingLogo");
        QTRY_COMPARE(logo->property("status").toInt(), 1 /* Image.Ready */);
        // The logo's width is checked only after the image is ready.
        QCOMPARE(logo->width(), 220.0);
        QTRY_VERIFY(!QGuiApplication::windowIcon().isNull()); // set once the first frame is out
        // The loading view is burgundy in both themes.
        const QImage image = ui::screenshot(app.window(), dark ? "loading-view-dark" : "loading-view-light");
        // The same colour is expected in both rows.
        QVERIFY(ui::colorDistance(background(image), QColor(0x38, 0x0E, 0x0E)) <= 2);
    }

    void sharedControls_data() { ui::addThemeRows(); }

    void sharedControls()
    {
        QFETCH(bool, dark);
        ui::setSystemDark(dark);
        VeloriaTheme::instance()->finishAnimation();
        AppWindow app(QUrl("qrc:/ui/WidgetGallery.qml"));
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        auto *filled = ui::findItem(app.window(), "filled");
        QVERIFY(filled);
        // Waits until the snackbar has fully faded in, so the screenshot shows it at full opacity.
        QTRY_COMPARE(ui::findItem(app.window(), "snackbar")->opacity(), 1.0);
        QCOMPARE(ui::findItem(app.window(), "snackbarText")->property("text").toString(),
                 QString("Your journal entry was saved."));
        const QImage image = ui::screenshot(app.window(), dark ? "widgets-dark" : "widgets-light");
        // A point 6 px in from the button's left edge, at half its height, in scene coordinates.
        const QPointF inside = filled->mapToScene(QPointF(6, filled->height() / 2));
        // The grab is in device pixels: at a ratio of 2, scene point (10, 20) is pixel (20, 40).
        const QColor fill = image.pixelColor((inside * image.devicePixelRatio()).toPoint());
        QVERIFY2(ui::colorDistance(fill, dark ? QColor(0xA4, 0x5E, 0x62) : QColor(0x38, 0x0E, 0x0E)) <= 3,
                 qPrintable(fill.name()));

        // The spinner's arc and the progress bar's empty track stand out from the page.
        const auto pixelOf = [&](const QString &name, QPointF point) {
            const QQuickItem *item = ui::findItem(app.window(), name);
            return image.pixelColor((item->mapToScene(point) * image.devicePixelRatio()).toPoint());
        };
        // The page colour comes from the theme, so the same comparisons hold in both rows.
        const QColor page = VeloriaTheme::instance()->background();
        const QQuickItem *spinner = ui::findItem(app.window(), "gallerySpinner");
        // Samples 1.5 px below the spinner's top edge at its horizontal middle, where the arc is
        // expected; it must differ from the page by at least 60 in some channel.
        const QColor arc = pixelOf("gallerySpinner", {spinner->width() / 2, 1.5});
        QVERIFY2(ui::colorDistance(arc, page) >= 60, qPrintable(arc.name() + " on " + page.name()));
        const QQuickItem *bar = ui::findItem(app.window(), "galleryProgress");
        // Samples 80% across the bar, where its empty track is expected; the track needs a
        // distance of at least 20 from the page.
        const QColor track = pixelOf("galleryProgress", {bar->width() * 0.8, bar->height() / 2});
        QVERIFY2(ui::colorDistance(track, page) >= 20, qPrintable(track.name() + " on " + page.name()));
    }

    void windowRemembersItsPlace()
    {
        {
            // The first window lives only inside this block, so it is destroyed before the second
            // is created, and the second must take its size and position from what the first left
            // behind.
            AppWindow app;
            QVERIFY(QTest::qWaitForWindowExposed(app.window()));
            app.window()->setGeometry(40, 30, 1111, 777);
            // Polled, because the new geometry is applied to the window after the call returns.
            QTRY_COMPARE(app.window()->size(), QSize(1111, 777));
            QTRY_COMPARE(app.window()->framePosition(), QPoint(40, 30));
        }
        AppWindow again;
        QCOMPARE(again.window()->size(), QSize(1111, 777));
        QCOMPARE(again.window()->framePosition(), QPoint(40, 30));
        // With no stack, the second window's start-up still ends in failure; waiting for it lets
        // the attempt finish before cleanup checks the messages.
        QTRY_VERIFY(again.window()->findChild<StartupState *>("startupState")->failed());
    }
};

// Expands to main, which sets up the data folder and the application through ui::run before qExec
// runs these cases.
VELORIA_UI_TEST_MAIN(StartupUiTest)
#include "startup_ui_test.moc"
