#pragma once
// The one window, shared by main, the UI tests and the start-up benchmark: fonts, style, the QML engine,
// and a window that remembers its size and position.

#include <QObject>
#include <QQmlApplicationEngine>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class QGuiApplication;
class QQuickWindow;

namespace veloria {

// Before the QGuiApplication exists: names, attributes and the renderer (renderer_choice.h).
void prepareApplication();
// After it exists: fonts and the controls' style.
void setUpApplication(QGuiApplication &app);

class AppWindow : public QObject
{
    Q_OBJECT
public:
    // The whole app (Main.qml); hidden: loaded but not shown until present() (a start at login).
    explicit AppWindow(bool hidden = false);
    // A single page (Navigator::pageUrl, or any QML file importing Veloria) inside the app's window frame,
    // for tests and screenshots.
    explicit AppWindow(const QUrl &page, const QVariantMap &properties = {});
    ~AppWindow() override;

    QQuickWindow *window() const { return window_; }
    QQmlApplicationEngine &engine() { return engine_; }

    // Shows the window as it was last left (maximized or not) and brings it to the front.
    void present();

    // Grabs what the window shows (renders a frame first).
    bool saveScreenshot(const QString &path) const;

private:
    void load(const QString &file, const QVariantMap &properties, bool hidden = false);
    void restoreGeometry();
    void saveGeometry() const;

    QQmlApplicationEngine engine_;
    QQuickWindow *window_ = nullptr;
    bool remembersGeometry_ = false;
    bool maximized_ = false;
};

// Development hooks read from the environment by main (never configuration):
//   VELORIA_SCREENSHOT=<file.png>  save what the window shows after VELORIA_SCREENSHOT_DELAY_MS (2500), quit
//   VELORIA_EXIT_AFTER_FIRST_FRAME=1  print "first frame" when the first frame is on screen, quit
//   VELORIA_EXIT_AFTER_HOME=1  print "home frame" when the first frame showing the Home page is on screen, quit
void installDevelopmentHooks(AppWindow &window);

} // namespace veloria
