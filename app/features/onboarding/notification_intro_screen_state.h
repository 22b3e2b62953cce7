#pragma once
// The notification introduction: either answer counts as handled, then the page continues to its next page
// for good (it cannot be returned to).

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class NotificationIntroScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString next MEMBER nextPage NOTIFY nextChanged)
    Q_PROPERTY(QVariantMap nextProperties MEMBER nextPageProperties NOTIFY nextChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit NotificationIntroScreenState(QObject *parent = nullptr);

    bool busy() const { return isBusy; }
    // "Allow notifications" (allow) or "Not now".
    Q_INVOKABLE void continueWith(bool allow) { runContinue(allow); }
    QCoro::Task<void> runContinue(bool allow);

signals:
    void nextChanged();
    void busyChanged();

private:
    QString nextPage = QStringLiteral("AppShell");
    QVariantMap nextPageProperties;
    bool isBusy = false;
};

} // namespace veloria
