#pragma once
// Veloria in the background: closing the window keeps the app running while something of the user's asks
// for a notification later (an enabled reminder or the check-in follow-up, with notifications shown on this
// desktop) or while the user chose to start Veloria at login. Otherwise closing quits, so no background
// process is left. In the background a tray icon (where the desktop has a tray) offers "Open Veloria" and
// "Quit"; a notification click or a second launch brings the window back. Quit (tray, Ctrl+Q) really quits.

#include <QObject>
#include <memory>
#include <qcoro/qcorotask.h>

class QMenu;
class QSystemTrayIcon;

namespace veloria {

class AppWindow;

class BackgroundMode : public QObject
{
    Q_OBJECT
public:
    // startedHidden: launched with --background (at login); the window stays hidden until opened.
    BackgroundMode(AppWindow &window, bool startedHidden);
    ~BackgroundMode() override;

    // Shows the window and brings it to the front.
    void open();
    void quit();

    // Whether closing the window should leave Veloria running.
    static QCoro::Task<bool> shouldStayInBackground();

protected:
    // The window's close: hidden, not destroyed, so it comes back as it was.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Hidden: stays with a tray icon when something needs it, else quits.
    QCoro::Task<void> settle();
    void showTray(bool shown);

    AppWindow &window;
    std::unique_ptr<QSystemTrayIcon> tray;
    std::unique_ptr<QMenu> menu;
};

} // namespace veloria
