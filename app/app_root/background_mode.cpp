/*
 * Keeps Veloria running after its window closes when something still needs it, and quits
 * otherwise. The constructor turns off quitting on the last window closed, filters the window's
 * close event, adds an app-wide Quit shortcut, and routes a second launch and a clicked
 * notification to open(). A close hides the window and runs settle(), which awaits
 * shouldStayInBackground() and then shows the tray icon or quits. settle() does neither if the
 * window was shown again in the meantime. open() and quit() both hide the tray first.
 */
#include "app_root/background_mode.h"

#include "app_root/app_window.h"
#include "core/backend/backend_client.h"
#include "core/backend/single_instance.h"
#include "core/platform/autostart.h"
#include "services/reminder_service.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QQuickWindow>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <qcoro/qcorosignal.h>

namespace veloria {

BackgroundMode::BackgroundMode(AppWindow &appWindow, bool startedHidden) : window(appWindow)
{
    // The app decides itself when the last window closing means quitting.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QQuickWindow *quick = window.window();
    quick->installEventFilter(this);
    // Parented to the QML window, so it lives as long as that window; ApplicationShortcut makes it
    // fire whenever any window of the app has focus.
    auto *quitShortcut = new QShortcut(QKeySequence::Quit, quick);
    quitShortcut->setContext(Qt::ApplicationShortcut);
    connect(quitShortcut, &QShortcut::activated, this, &BackgroundMode::quit);

    // Connected only when running() returns an instance; with none, a second launch cannot bring
    // the window back.
    if (SingleInstance *running = SingleInstance::running())
        connect(running, &SingleInstance::activationRequested, this, &BackgroundMode::open);
    // A clicked notification opens its destination in the window.
    connect(&ReminderService::pendingDestination(), &TextNotifier::changed, this, [this] {
        // The changed signal also fires when the destination is cleared, so the window opens only
        // while a destination is pending.
        if (ReminderService::pendingDestination().value())
            open();
    });

    // A hidden start gets no close event, so the stay-or-quit decision is made right away.
    if (startedHidden)
        settle();
}

BackgroundMode::~BackgroundMode() = default;

void BackgroundMode::open()
{
    showTray(false);
    window.present();
}

void BackgroundMode::quit()
{
    showTray(false);
    QCoreApplication::quit();
}

bool BackgroundMode::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window.window() || event->type() != QEvent::Close)
        return false;
    // Ignoring the close and returning true stops Qt from closing the window; hiding it keeps the
    // QML scene and its state for the next open().
    event->ignore();
    window.window()->hide();
    settle();
    return true;
}

QCoro::Task<bool> BackgroundMode::shouldStayInBackground()
{
    // Autostart decides on its own, before any wait on the backend.
    if (Autostart::enabled())
        co_return true;
    BackendClient &backend = BackendClient::instance();
    // The reminder checks below need an initialised backend, so this waits for the next
    // initializedChanged.
    if (!backend.isInitialized())
        co_await qCoro(&backend, &BackendClient::initializedChanged);
    if (!ReminderService::anythingEnabled())
        co_return false;
    co_return co_await ReminderService::delivery() == AlertDelivery::delivered;
}

QCoro::Task<void> BackgroundMode::settle()
{
    QPointer<BackgroundMode> self(this);
    // The await can outlive this object, so the QPointer is checked on resume; a window shown
    // again during the wait also cancels the decision.
    const bool stay = co_await shouldStayInBackground();
    if (!self || window.window()->isVisible())
        co_return;
    if (stay)
        showTray(true);
    else
        quit();
}

void BackgroundMode::showTray(bool shown)
{
    if (!shown) {
        if (tray)
            tray->hide();
        return;
    }
    // Without a tray the app stays running hidden, reachable only through a second launch or a
    // notification click.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // The menu and icon are built on first need and reused on every later hide.
    if (!tray) {
        menu = std::make_unique<QMenu>();
        connect(menu->addAction(QStringLiteral("Open Veloria")), &QAction::triggered, this,
                &BackgroundMode::open);
        connect(menu->addAction(QStringLiteral("Quit")), &QAction::triggered, this, &BackgroundMode::quit);
        tray = std::make_unique<QSystemTrayIcon>(QGuiApplication::windowIcon());
        tray->setToolTip(QStringLiteral("Veloria"));
        tray->setContextMenu(menu.get());
        connect(tray.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // Single and double clicks open the window; the context menu comes from the
                    // tray itself.
                    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                        open();
                });
    }
    tray->show();
}

} // namespace veloria
