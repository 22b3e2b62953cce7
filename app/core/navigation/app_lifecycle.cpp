/*
 * Follows Qt's application state changes and emits resumed() only when the app moves into the
 * active state after it has already been active at least once.
 */
#include "core/navigation/app_lifecycle.h"

#include <QGuiApplication>

namespace veloria {

AppLifecycle *AppLifecycle::instance()
{
    static AppLifecycle *lifecycle = new AppLifecycle;
    return lifecycle;
}

AppLifecycle::AppLifecycle()
{
    // Without a QGuiApplication no state is tracked, and only notifyResumed() emits.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    lastState = int(QGuiApplication::applicationState());
    everActive = lastState == Qt::ApplicationActive;
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // For example, a launch that goes inactive→active sets everActive without emitting; a
        // later hidden→active emits.
        const bool returning =
            state == Qt::ApplicationActive && everActive && lastState != Qt::ApplicationActive;
        if (state == Qt::ApplicationActive)
            everActive = true;
        lastState = int(state);
        if (returning)
            emit resumed();
    });
}

} // namespace veloria
