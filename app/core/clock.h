#pragma once
// The one source of "now". Tests pin it with set() and move it with advance(); reset() returns to the real
// time. A pinned clock stays where it was put until moved.

#include <QDateTime>
#include <QObject>
#include <chrono>

namespace veloria {

class Clock : public QObject
{
    Q_OBJECT
public:
    // Local time.
    static QDateTime now();
    static void set(const QDateTime &time);
    static void advance(std::chrono::milliseconds by);
    static void reset();
    static bool isPinned();

    // Emits adjusted() whenever a test sets or moves the clock, so timers that aim at a moment can re-aim.
    static Clock *instance();

signals:
    void adjusted();

private:
    Clock() = default;
};

} // namespace veloria
