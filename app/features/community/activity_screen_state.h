#pragma once
// The activity page: the newest entries with the unread marks they had on arrival, all marked read as the
// page loads. Also the guide's title and button, which depend on whether it is the first visit.

#include "models/activity_notification_model.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class ActivityScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // [{type, message, isRead, age, icon}] newest first.
    Q_PROPERTY(QVariantList entries READ entryViews NOTIFY entriesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY entriesChanged)

public:
    explicit ActivityScreenState(QObject *parent = nullptr);

    // The badge icon of an entry's kind: "campaign", "favorite" or "chat".
    static QString iconFor(const QString &type);

    const QList<ActivityNotificationModel> &entries() const { return list; }
    QVariantList entryViews() const;
    bool loading() const { return isLoading; }

    QCoro::Task<void> load();
    Q_INVOKABLE void reload() { load(); }
    // A new-post entry leaves the page for the Community section; others do nothing.
    Q_INVOKABLE void open(int index);

    void classBegin() override {}
    void componentComplete() override { load(); }

signals:
    void entriesChanged();
    void loaded();

private:
    QList<ActivityNotificationModel> list;
    bool isLoading = true;
};

class CommunityGuideState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool firstVisit READ firstVisit WRITE setFirstVisit NOTIFY firstVisitChanged)
    Q_PROPERTY(QString title READ title NOTIFY firstVisitChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY firstVisitChanged)

public:
    using QObject::QObject;
    bool firstVisit() const { return first; }
    void setFirstVisit(bool value);
    QString title() const;
    QString buttonText() const;
    Q_INVOKABLE void close();

signals:
    void firstVisitChanged();

private:
    bool first = false;
};

} // namespace veloria
