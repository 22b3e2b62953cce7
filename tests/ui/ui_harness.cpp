/*
 * Implements the UI test harness: a message handler that records warnings and errors for
 * VELORIA_NO_MESSAGES, item lookups that walk the visual tree from the window's content item,
 * mouse, key and wheel events sent straight to the window, waits that poll through
 * QTest::qWaitFor, and screenshots with a colour comparison. run has to come first, because it
 * points the XDG data and runtime folders at a fresh folder and copies the stack's client.json
 * there before the QGuiApplication exists, so each AppWindow reads that folder. The other helpers
 * take a window and items and keep no state between calls, except for the trapped messages and the
 * wheel clock.
 */
#include "ui_harness.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "task_wait.h"

#include "core/build_settings.h"
#include "core/navigation/navigator.h"
#include "core/paths.h"
#include "core/theme/veloria_theme.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>

// Links the statically built QML plugin in, so its QML types are registered before any page loads.
Q_IMPORT_QML_PLUGIN(VeloriaPlugin)

namespace veloria::ui {

namespace {

// The warnings and errors recorded since the last takeMessages.
QStringList trapped;
// The handler that was installed before ours; calling it on to it keeps every message in the test
// output.
QtMessageHandler previous = nullptr;

// Records only warnings, critical and fatal messages; debug and info messages are passed on
// without being recorded.
void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        trapped.append(text);
    if (previous)
        previous(type, context, text);
}

} // namespace

void trapMessages()
{
    // Catches only the messages that come after it has run, which is why initTestCase calls it
    // before any window is created.
    previous = qInstallMessageHandler(record);
}

QStringList takeMessages()
{
    // Hands back the list and leaves it empty, so each message fails only the case in which it
    // appeared.
    return std::exchange(trapped, {});
}

namespace {
// Through the visual tree: items a Loader or StackView made are not QObject children of the window.
QQuickItem *findIn(QQuickItem *item, const QString &objectName)
{
    // Searches depth first, checking the item before its children; the first match wins, so when
    // two items share a name, the one earlier in tree order is returned.
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findIn(child, objectName))
            return found;
    return nullptr;
}
} // namespace

QQuickItem *findItem(QQuickWindow *window, const QString &objectName)
{
    return window ? findIn(window->contentItem(), objectName) : nullptr;
}

namespace {
QQuickItem *findShownIn(QQuickItem *item, const QString &objectName)
{
    // Skips the whole subtree of a hidden or fully transparent item, so items on a covered page
    // are passed over even when they are visible themselves.
    if (!item->isVisible() || item->opacity() <= 0)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findShownIn(child, objectName))
            return found;
    return nullptr;
}
} // namespace

QQuickItem *findShown(QQuickWindow *window, const QString &objectName)
{
    return window ? findShownIn(window->contentItem(), objectName) : nullptr;
}

bool shown(QQuickWindow *window, const QString &objectName)
{
    // Unlike findShown, this takes the first item with the name, shown or not; when a hidden page
    // holds the same name earlier in the tree, this returns false.
    auto *item = findItem(window, objectName);
    return item && isShown(item);
}

QString textOf(QQuickWindow *window, const QString &objectName)
{
    auto *item = findItem(window, objectName);
    // A missing item gives a readable placeholder, so a QCOMPARE against it fails and shows which
    // name was missing.
    return item ? item->property("text").toString() : QString("<missing %1>").arg(objectName);
}

std::unique_ptr<AppWindow> openPage(const QString &page, const QVariantMap &properties, QSize size)
{
    auto app = std::make_unique<AppWindow>(Navigator::instance()->pageUrl(page), properties);
    if (app->window()) {
        app->window()->resize(size);
        // These failures only warn, but once trapMessages is on, the warning still fails the case
        // in cleanup.
        if (!QTest::qWaitForWindowExposed(app->window()))
            qWarning("window not exposed");
        // Keys and shortcuts go only to the active window.
        app->window()->requestActivate();
        if (!QTest::qWaitForWindowActive(app->window()))
            qWarning("window not active");
    }
    return app;
}

void setDark(bool dark)
{
    VeloriaTheme::instance()->setMode(dark ? ThemeMode::Dark : ThemeMode::Light);
    // Ends the colour transition, so the next grab already shows the new theme.
    VeloriaTheme::instance()->finishAnimation();
}

bool isShown(const QQuickItem *item)
{
    // Climbs through every parent; one invisible or fully transparent ancestor hides the item,
    // while any opacity above 0 counts as shown.
    for (; item; item = item->parentItem())
        if (!item->isVisible() || item->opacity() <= 0)
            return false;
    return true;
}

void click(QQuickWindow *window, QQuickItem *item)
{
    // Delivered straight to the window, without spinning the event loop, so a test sees the state the click
    // left before anything else has run.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QPointF global = window->mapToGlobal(centre);
    // The press holds the left button; the release reports no buttons held, as a real release
    // does.
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

bool click(QQuickWindow *window, const QString &objectName, int timeoutMs)
{
    // Waits for the item to be shown, not just to exist, so a hidden copy is never clicked.
    QQuickItem *item = waitForItem(window, objectName, timeoutMs);
    if (!item)
        return false;
    click(window, item);
    return true;
}

namespace {
void sendMouse(QQuickWindow *window, QEvent::Type type, QPointF scenePos, Qt::MouseButtons buttons)
{
    const QPointF global = window->mapToGlobal(scenePos);
    // The changed button is always the left one; buttons says what is still held after this event.
    QMouseEvent event(type, scenePos, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}
} // namespace

void clickAt(QQuickWindow *window, QQuickItem *item, QPointF point)
{
    // The point is in the item's own coordinates, e.g. (0, 0) is its top-left corner.
    const QPointF scene = item->mapToScene(point);
    sendMouse(window, QEvent::MouseButtonPress, scene, Qt::LeftButton);
    sendMouse(window, QEvent::MouseButtonRelease, scene, Qt::NoButton);
}

void doubleClick(QQuickWindow *window, QQuickItem *item)
{
    const QPointF scene = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    sendMouse(window, QEvent::MouseButtonPress, scene, Qt::LeftButton);
    sendMouse(window, QEvent::MouseButtonRelease, scene, Qt::NoButton);
    // Qt's order for a double click: press, release, press, double-click, release.
    sendMouse(window, QEvent::MouseButtonPress, scene, Qt::LeftButton);
    sendMouse(window, QEvent::MouseButtonDblClick, scene, Qt::LeftButton);
    sendMouse(window, QEvent::MouseButtonRelease, scene, Qt::NoButton);
}

void pressKey(QQuickWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window, key, modifiers);
}

void pressKeys(QQuickWindow *window, const QKeySequence &sequence)
{
    // A sequence holds up to four combinations, e.g. "Ctrl+K, Ctrl+C" gives two key clicks.
    for (int i = 0; i < sequence.count(); ++i) {
        const QKeyCombination combination = sequence[i];
        QTest::keyClick(window, combination.key(), combination.keyboardModifiers());
    }
}

void typeText(QQuickWindow *window, const QString &text)
{
    // One key event per character with the character as its text: what an input method hands a field.
    for (const QChar c : text) {
        // ASCII letters and digits get their Qt::Key, whose code is the upper-case character: 'a'
        // becomes Key_A with the text "a". Anything else, e.g. 'é', goes out as Key_unknown and
        // relies on the text alone.
        const auto key =
            c.isLetterOrNumber() && c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window, &release);
    }
}

void wheel(QQuickWindow *window, QQuickItem *item, int steps)
{
    const QPointF scene = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // 120 units is one wheel notch; steps = -2 gives a y delta of -240, which scrolls down.
    const QPoint delta(0, 120 * steps);
    QWheelEvent event(scene, window->mapToGlobal(scene), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // A flickable reads the wheel's speed from the events' times; all at 0 it stops scrolling.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // The +1 keeps even the first event's timestamp above 0.
    event.setTimestamp(quint64(clock.elapsed()) + 1);
    QCoreApplication::sendEvent(window, &event);
}

QQuickItem *waitForItem(QQuickWindow *window, const QString &objectName, int timeoutMs)
{
    QQuickItem *item = nullptr;
    // The lambda stores the last item found; it counts only once that item is shown, and the item
    // is returned only when the wait succeeded.
    const bool found =
        QTest::qWaitFor([&] { return (item = findItem(window, objectName)) && isShown(item); }, timeoutMs);
    return found ? item : nullptr;
}

void clickWhenSettled(QQuickWindow *window, QQuickItem *item)
{
    if (!item)
        return;
    // A page still sliding in (a push, a scroll to the item) refuses or misplaces presses: wait until the
    // item has kept its place for a quarter of a second, then give fades a moment more.
    QPointF last = item->mapToScene(QPointF());
    int stillTicks = 0;
    QElapsedTimer waited;
    waited.start();
    // Five still samples 50 ms apart make the quarter second; after 5 s the click goes ahead even
    // if the item never stopped moving.
    while (stillTicks < 5 && waited.elapsed() < 5000) {
        QTest::qWait(50);
        const QPointF now = item->mapToScene(QPointF());
        stillTicks = now == last ? stillTicks + 1 : 0;
        last = now;
    }
    QTest::qWait(200);
    click(window, item);
}

bool scrollIntoView(QQuickWindow *window, QQuickItem *item)
{
    // The item may be destroyed while the view scrolls and the loop waits, so it is held through a
    // QPointer that turns null.
    QPointer<QQuickItem> target(item);
    QQuickItem *view = item ? item->parentItem() : nullptr;
    // The nearest ancestor that is a Flickable, or a type derived from one such as a ListView, is
    // the view to scroll.
    while (view && !view->inherits("QQuickFlickable"))
        view = view->parentItem();
    // At most 60 steps of 50 ms, about 3 s, before giving up.
    for (int step = 0; target && view && step < 60; ++step) {
        const QRectF box = target->mapRectToScene(target->boundingRect());
        const QRectF shown = view->mapRectToScene(view->boundingRect());
        if (shown.contains(box))
            return true;
        // An item below the view's centre needs a negative step, which scrolls down toward it.
        wheel(window, view, box.center().y() > shown.center().y() ? -1 : 1);
        QTest::qWait(50);
    }
    // True only when the item is still alive and has no scrolling ancestor, so there was nothing
    // to scroll; false when it was destroyed or never came fully into view.
    return target && !view;
}

bool typeInto(QQuickWindow *window, const QString &objectName, const QString &text)
{
    QQuickItem *field = waitForItem(window, objectName);
    if (!field)
        return false;
    // The click gives the field focus; without it, the typed keys would go elsewhere.
    click(window, field);
    // The focus may go to the input inside a composed field (a text area in its box).
    const auto focused = [window, field] {
        QQuickItem *item = window->activeFocusItem();
        // Counts focus on the field or on any item inside it.
        return item && (item == field || field->isAncestorOf(item));
    };
    if (!QTest::qWaitFor(focused, 5000))
        return false;
    typeText(window, text);
    return true;
}

bool walkFirstRunJourney(QQuickWindow *window)
{
    QQuickItem *journey = waitForItem(window, "journeyMain");
    if (!journey)
        return false;
    // The same journeyMain item is clicked to leave each step, so the test relies on it being
    // there on all three steps.
    clickWhenSettled(window, journey);
    QQuickItem *all = waitForItem(window, "chooseAll");
    if (!all)
        return false;
    clickWhenSettled(window, all);
    clickWhenSettled(window, journey);
    if (!waitForItem(window, "journeyTime"))
        return false;
    clickWhenSettled(window, journey);
    return true;
}

bool showsShellOnHome(QQuickWindow *window)
{
    auto *title = waitForItem(window, "headerTitle", 10000);
    // Only the exact header text counts, so a different tab or a page still loading both give
    // false.
    if (!title || title->property("text").toString() != QLatin1String("MY VELORIA / HOME"))
        return false;
    QTest::qWait(800); // let the page transitions end before anyone looks
    return true;
}

QImage grab(QQuickWindow *window)
{
    return window->grabWindow();
}

QImage screenshot(QQuickWindow *window, const QString &name)
{
    const QImage image = grab(window);
    // The folder comes from the build and is created on first use.
    const QString dir = QStringLiteral(VELORIA_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!image.save(path))
        qWarning("Could not save %s", qPrintable(path));
    return image;
}

int colorDistance(const QColor &a, const QColor &b)
{
    // The largest of the three channel differences, ignoring alpha: (0x38,0x0E,0x0E) against
    // (0x3A,0x0E,0x0D) gives 2.
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

void addThemeRows()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void setSystemDark(bool dark)
{
    QPalette palette = QGuiApplication::palette();
    // Only the window and window-text colours change; processEvents then delivers the palette
    // change before the caller goes on.
    palette.setColor(QPalette::Window, dark ? QColor(0x23, 0x23, 0x23) : QColor(0xEF, 0xEF, 0xEF));
    palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    QGuiApplication::setPalette(palette);
    QCoreApplication::processEvents();
}

void writeClientFile(const QByteArray &json)
{
    const QString path = localStackClientFile();
    if (json.isEmpty()) {
        // An empty argument deletes the file, so the app finds no stack.
        QFile::remove(path);
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncating keeps no leftover bytes from a longer earlier file.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(json);
}

void signIn(const test::TestUser &user)
{
    // Blocks until the sign-in call has finished.
    test::await(BackendClient::instance().auth().signInWithPassword(user.email, user.password));
}

int run(int argc, char *argv[], const std::function<int(int, char **)> &exec)
{
    // A data folder of this test's own, fresh each run; with the stack fixture, its client.json inside.
    const QString name = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    const QString xdg = QStringLiteral(VELORIA_UI_DATA_DIR) + QLatin1Char('/') + name;
    QDir(xdg).removeRecursively();
    QDir().mkpath(xdg + QStringLiteral("/runtime"));
    // Owner-only permissions, as the XDG specification requires of a runtime folder.
    QFile::setPermissions(xdg + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set before QGuiApplication is created, so the app's standard paths resolve inside the test's
    // folder.
    qputenv("XDG_DATA_HOME", xdg.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (xdg + QStringLiteral("/runtime")).toLocal8Bit());
    const QString stack = qEnvironmentVariable("VELORIA_STACK_DIR");
    if (!stack.isEmpty()) {
        QFile client(stack + QStringLiteral("/client.json"));
        if (client.open(QIODevice::ReadOnly))
            writeClientFile(client.readAll());
    }

    // prepareApplication runs before the application object exists and setUpApplication after it,
    // the same order main follows.
    prepareApplication();
    QGuiApplication app(argc, argv);
    setUpApplication(app);
    return exec(argc, argv);
}

} // namespace veloria::ui
