#include "app_root/app_window.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VeloriaPlugin)

int main(int argc, char *argv[])
{
    veloria::prepareApplication();
    QGuiApplication app(argc, argv);
    veloria::setUpApplication(app);

    veloria::AppWindow window;
    if (!window.window())
        return 1;
    veloria::installDevelopmentHooks(window);
    return app.exec();
}
