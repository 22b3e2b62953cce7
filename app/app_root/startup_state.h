#pragma once
// The start-up component: brings the backend up before anything else is shown, offers a retry when that
// fails, and then hands over to the app root for good.

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class StartupState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)

public:
    using QObject::QObject;
    bool ready() const { return ready_; }
    bool failed() const { return failed_; }

    // One start attempt; run when the component is first shown and on "Try again".
    Q_INVOKABLE void initialize();
    QCoro::Task<> attempt();

signals:
    void changed();

private:
    bool ready_ = false;
    bool failed_ = false;
};

} // namespace veloria
