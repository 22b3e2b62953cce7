#include "app_root/app_window.h"
#include "app_root/background_mode.h"
#include "core/backend/single_instance.h"
#include "core/platform/autostart.h"

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VeloriaPlugin)

int main(int argc, char *argv[])
{
    veloria::prepareApplication();
    // QApplication, not QGuiApplication: the tray icon of the background mode is a widget-side facility.
    QApplication app(argc, argv);
    if (veloria::SingleInstance::claim(app.arguments()))
        return 0; // the running instance took over (e.g. the sign-in callback)
    veloria::setUpApplication(app);

    // Started at login: the reminders run, the window waits until it is opened.
    const bool background = app.arguments().contains(QLatin1String(veloria::Autostart::backgroundArgument));
    veloria::AppWindow window(background);
    if (!window.window())
        return 1;
    veloria::BackgroundMode backgroundMode(window, background);
    veloria::installDevelopmentHooks(window);
    return app.exec();
}
