#pragma once
// Named routes: "/login" and "/auth" open the sign-in screen, every other name the shell on a tab.

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace veloria {

struct Route
{
    QString page; // a Navigator page name
    QVariantMap properties;

    bool operator==(const Route &) const = default;
};

class AppRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Names are compared exactly, case included; an unknown name gives the shell on Home.
    static Route generateRoute(const QString &name);

    // Pushes the route's page on top of the current one.
    static void push(const QString &name);
    Q_INVOKABLE void open(const QString &name) { push(name); }

    static AppRouter *create(QQmlEngine *, QJSEngine *);

private:
    AppRouter() = default;
};

} // namespace veloria
