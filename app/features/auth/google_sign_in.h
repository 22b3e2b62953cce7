#pragma once
// The Google start steps the sign-in page's Google block and the welcome screen share: one attempt at a time,
// the messages for a failed start, and the silent release of an abandoned attempt 800 ms after the app comes
// back to the foreground without a session. The owner finishes the sign-in on signedIn().

#include "core/backend/auth_client.h"

#include <QObject>
#include <QTimer>
#include <qcoro/qcorotask.h>

namespace veloria {

class GoogleSignIn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool inProgress READ inProgress NOTIFY inProgressChanged)

public:
    static constexpr int resumeGraceMs = 800;
    static constexpr int messageDurationMs = 4000;

    explicit GoogleSignIn(QObject *parent = nullptr);

    bool inProgress() const { return running; }
    QCoro::Task<void> start();
    void clear();

signals:
    void inProgressChanged();
    // A transient message for the page, shown for durationMs.
    void message(const QString &text, int durationMs);
    // An auth state change that carries a session.
    void sessionArrived(veloria::AuthClient::Event event);

private:
    void resumed();

    bool running = false;
    QTimer resumeTimer;
};

} // namespace veloria
