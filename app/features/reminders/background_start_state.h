#pragma once
// The setting "Start Veloria in the background at login" (the desktop's autostart entry).

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace veloria {

class BackgroundStartState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    // The last change's failure, "" when it worked.
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    using QObject::QObject;

    bool enabled() const;
    // Writes or removes the entry; a failure keeps the setting as it was and says so.
    void setEnabled(bool on);
    QString error() const { return error_; }

signals:
    void changed();

private:
    QString error_;
};

} // namespace veloria
