/*
 * Turns route names into a Navigator page plus properties and pushes them. The router is one
 * process-wide object handed to QML, which does not own it.
 */
#include "core/navigation/app_router.h"

#include "core/navigation/navigator.h"

#include <QHash>
#include <QQmlEngine>

namespace veloria {

Route AppRouter::generateRoute(const QString &name)
{
    if (name == QLatin1String("/login") || name == QLatin1String("/auth"))
        return {QStringLiteral("LoginScreen"), {{QStringLiteral("startInSignup"), false}}};

    // Several names share a tab: "/home" and "/app" both give index 0, "/community" and "/Hub"
    // index 3. Any other name gives 0.
    static const QHash<QString, int> tabs = {
        {QStringLiteral("/home"), 0},    {QStringLiteral("/app"), 0},       {QStringLiteral("/journal"), 1},
        {QStringLiteral("/bible"), 2},   {QStringLiteral("/community"), 3}, {QStringLiteral("/Hub"), 3},
        {QStringLiteral("/planner"), 4}, {QStringLiteral("/profile"), 5},
    };
    return {QStringLiteral("AppShell"), {{QStringLiteral("initialIndex"), tabs.value(name, 0)}}};
}

void AppRouter::push(const QString &name)
{
    const Route route = generateRoute(name);
    // Goes through open(), so nothing waits for the page's result.
    Navigator::instance()->open(route.page, route.properties);
}

AppRouter *AppRouter::create(QQmlEngine *, QJSEngine *)
{
    static AppRouter *router = new AppRouter;
    // CppOwnership stops a QML engine from deleting the shared router.
    QQmlEngine::setObjectOwnership(router, QQmlEngine::CppOwnership);
    return router;
}

} // namespace veloria
