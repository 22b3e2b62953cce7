#include "app_root/app_window.h"
#include "core/backend/single_instance.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VeloriaPlugin)

int main(int argc, char *argv[])
{
    veloria::prepareApplication();
    QGuiApplication app(argc, argv);
    if (veloria::SingleInstance::claim(app.arguments()))
        return 0; // the running instance took over (e.g. the sign-in callback)
    veloria::setUpApplication(app);

    veloria::AppWindow window;
    if (!window.window())
        return 1;
    veloria::installDevelopmentHooks(window);
    return app.exec();
}
