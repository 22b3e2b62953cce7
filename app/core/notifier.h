#pragma once
// Process-wide observables. A Notifier is a counter whose every increment is an event (the value itself
// means nothing); a TextNotifier holds a text or none and signals each change.

#include <QObject>
#include <QString>
#include <optional>

namespace veloria {

class Notifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int value READ value NOTIFY changed)
public:
    using QObject::QObject;
    int value() const { return value_; }
    Q_INVOKABLE void increment();

signals:
    void changed();

private:
    int value_ = 0;
};

class TextNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    const std::optional<QString> &value() const { return value_; }
    // Signals only when the value differs.
    void set(std::optional<QString> value);
    void clear() { set(std::nullopt); }

signals:
    void changed();

private:
    std::optional<QString> value_;
};

} // namespace veloria
