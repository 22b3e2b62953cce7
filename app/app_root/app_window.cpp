#include "app_root/app_window.h"

#include "app_root/renderer_choice.h"
#include "core/paths.h"
#include "core/theme/fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>

namespace veloria {

void prepareApplication()
{
#ifdef __GLIBC__
    // One malloc arena for every thread: the network thread's reply buffers and the QML loader's work are
    // freed back to where the UI thread allocates next, instead of each thread's arena keeping megabytes
    // of free space after a large read.
    mallopt(M_ARENA_MAX, 1);
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("Veloria"));
    QCoreApplication::setApplicationName(QStringLiteral("Veloria"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Veloria"));
    QGuiApplication::setDesktopFileName(QStringLiteral("veloria"));
    chooseRenderer();
}

namespace {
// Read as the PNG it is: given the file name alone, the image reader asks every image format plugin
// whether it reads it, loading each one (and its libraries).
void setAppIcon()
{
    if (!QGuiApplication::windowIcon().isNull())
        return;
    QImageReader reader(QStringLiteral(":/Veloria/assets/icon/app_icon.png"), "png");
    reader.setAutoDetectImageFormat(false);
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(reader.read())));
}
} // namespace

void setUpApplication(QGuiApplication &)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Fonts::load();
    // Our own controls draw themselves; the stock controls they build on take the Material style.
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

AppWindow::AppWindow(bool hidden)
{
    remembersGeometry_ = true;
    load(QStringLiteral("qrc:/Veloria/app_root/Main.qml"), {}, hidden);
}

AppWindow::AppWindow(const QUrl &page, const QVariantMap &properties)
{
    load(QStringLiteral("qrc:/Veloria/app_root/PageHost.qml"),
         {{QStringLiteral("page"), page}, {QStringLiteral("pageProperties"), properties}});
}

AppWindow::~AppWindow()
{
    if (window_ && remembersGeometry_)
        saveGeometry();
}

void AppWindow::load(const QString &file, const QVariantMap &properties, bool hidden)
{
    // The module's qmldir lives at qrc:/Veloria/qmldir; Qt 6.4 does not look in qrc:/ by itself.
    engine_.addImportPath(QStringLiteral("qrc:/"));
    engine_.setInitialProperties(properties);
    engine_.load(QUrl(file));
    if (engine_.rootObjects().isEmpty())
        return;
    window_ = qobject_cast<QQuickWindow *>(engine_.rootObjects().constFirst());
    if (!window_)
        return;
    if (remembersGeometry_) {
        restoreGeometry();
        connect(window_, &QQuickWindow::visibleChanged, this, [this] {
            if (!window_->isVisible()) {
                maximized_ = window_->windowStates() & Qt::WindowMaximized;
                saveGeometry();
            }
        });
    }
    // The icon's picture is decoded once the first frame is out (at once for a start without a window:
    // the tray takes it).
    if (hidden)
        setAppIcon();
    else
        connect(window_, &QQuickWindow::frameSwapped, this, &setAppIcon,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    if (!hidden)
        present();
}

void AppWindow::present()
{
    if (!window_)
        return;
    if (maximized_)
        window_->showMaximized();
    else
        window_->show();
    window_->raise();
    window_->requestActivate();
}

namespace {
QString geometryFile()
{
    return dataDir() + QStringLiteral("/window.ini");
}
} // namespace

void AppWindow::restoreGeometry()
{
    QSettings settings(geometryFile(), QSettings::IniFormat);
    // The frame's position (so a window manager's decorations do not make it creep) and the content size.
    const QPoint position = settings.value(QStringLiteral("window/position")).toPoint();
    const QSize size = settings.value(QStringLiteral("window/size")).toSize();
    if (!size.isValid() || size.width() < window_->minimumWidth() || size.height() < window_->minimumHeight())
        return;
    window_->resize(size);
    // Keep the window where it was only if that place is still on a screen.
    const QRect placed(position, size);
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(placed)) {
            window_->setFramePosition(position);
            break;
        }
    }
    maximized_ = settings.value(QStringLiteral("window/maximized")).toBool();
}

void AppWindow::saveGeometry() const
{
    QSettings settings(geometryFile(), QSettings::IniFormat);
    const bool maximized = window_->visibility() == QWindow::Maximized;
    settings.setValue(QStringLiteral("window/maximized"), maximized);
    // A maximized or full-screen window keeps the size it had before.
    if (maximized || window_->visibility() == QWindow::FullScreen)
        return;
    settings.setValue(QStringLiteral("window/position"), window_->framePosition());
    settings.setValue(QStringLiteral("window/size"), window_->size());
}

bool AppWindow::saveScreenshot(const QString &path) const
{
    if (!window_)
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return window_->grabWindow().save(path);
}

namespace {
QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

bool isShown(const QQuickItem *item)
{
    if (!item)
        return false;
    for (; item; item = item->parentItem())
        if (!item->isVisible() || item->opacity() <= 0)
            return false;
    return true;
}
} // namespace

void installDevelopmentHooks(AppWindow &window)
{
    if (!window.window())
        return;
    if (qEnvironmentVariableIsSet("VELORIA_EXIT_AFTER_FIRST_FRAME")) {
        QObject::connect(
            window.window(), &QQuickWindow::frameSwapped, &window,
            [] {
                std::fputs("first frame\n", stdout);
                std::fflush(stdout);
                if (!qEnvironmentVariableIsSet("VELORIA_EXIT_AFTER_HOME"))
                    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            },
            Qt::SingleShotConnection);
    }
    if (qEnvironmentVariableIsSet("VELORIA_EXIT_AFTER_HOME")) {
        // The first frame drawn while the Home page shows (checked before each frame is made).
        auto homeInFrame = std::make_shared<bool>(false);
        QQuickWindow *quick = window.window();
        QObject::connect(quick, &QQuickWindow::afterAnimating, &window, [quick, homeInFrame] {
            if (!*homeInFrame)
                *homeInFrame = isShown(findNamed(quick->contentItem(), QStringLiteral("homeScreen")));
        });
        QObject::connect(quick, &QQuickWindow::frameSwapped, &window, [homeInFrame] {
            if (!*homeInFrame)
                return;
            *homeInFrame = false;
            std::fputs("home frame\n", stdout);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        });
    }
    const QString screenshot = qEnvironmentVariable("VELORIA_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        bool ok = false;
        int delay = qEnvironmentVariableIntValue("VELORIA_SCREENSHOT_DELAY_MS", &ok);
        if (!ok)
            delay = 2500;
        QTimer::singleShot(delay, &window, [&window, screenshot] {
            if (window.saveScreenshot(screenshot))
                std::printf("Screenshot saved to %s\n", qPrintable(screenshot));
            else
                std::fprintf(stderr, "Could not save a screenshot to %s\n", qPrintable(screenshot));
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
}

} // namespace veloria
