#pragma once
// The logo animation's timing and where the app goes after it: a stored session leads to the account entry,
// anyone else to the welcome screen.

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace veloria {

class SplashScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int animationMs READ animationMs CONSTANT)

public:
    static constexpr int animationDurationMs = 1800;
    static constexpr int pauseMs = 450;

    explicit SplashScreenState(QObject *parent = nullptr);

    int animationMs() const { return animationDurationMs; }
    // Starts the animation's clock; the decision follows when it has run and paused.
    Q_INVOKABLE void start();
    void leave();

private:
    QTimer timer;
};

} // namespace veloria
