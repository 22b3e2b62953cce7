#pragma once
// The app's return to the foreground. Qt reports application states; screens only care about the moment the
// app becomes active again after it was not (the launch itself is not a return).

#include <QObject>

namespace veloria {

class AppLifecycle : public QObject
{
    Q_OBJECT

public:
    static AppLifecycle *instance();

    // Delivers a return to the foreground as the platform does; tests drive resumes through it.
    void notifyResumed() { emit resumed(); }

signals:
    void resumed();

private:
    AppLifecycle();

    int lastState = 0;
    bool everActive = false;
};

} // namespace veloria
