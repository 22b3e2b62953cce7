#pragma once
// The booklet of saved planner days (latest first) and the read-only page of one saved day.

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class PlannerBookletState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // Per day: {"row": the planner_days row, "title": formatDate, "preview": previewText}.
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)

public:
    explicit PlannerBookletState(QObject *parent = nullptr);

    // "Saved Day" for a missing value, "EEEE, d MMMM yyyy" for a date, else the text unchanged.
    Q_INVOKABLE static QString formatDate(const QVariant &value);
    // The focus, else the reflection, else an invitation to open the day.
    Q_INVOKABLE static QString previewText(const QVariantMap &day);

    bool loading() const { return loading_; }
    QVariantList days() const;

    QCoro::Task<void> loadDays();
    Q_INVOKABLE void refresh() { loadDays(); }
    Q_INVOKABLE void openDay(int index);

signals:
    void changed();
    void message(const QString &text, int durationMs);

private:
    bool loading_ = true;
    QList<QVariantMap> rows;
};

class PlannerDayDetailState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap day READ day WRITE setDay NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    // [{"heading", "text"}] of the sections with text, in page order.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)

public:
    using QObject::QObject;

    QVariantMap day() const { return day_; }
    void setDay(const QVariantMap &day);
    QString heading() const;
    QVariantList sections() const;

signals:
    void changed();

private:
    QVariantMap day_;
};

} // namespace veloria
