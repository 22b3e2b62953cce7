#pragma once
// The date picker dialog's month grid: six weeks from Monday, days outside first..last disabled.

#include <QDate>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace veloria {

class DatePickerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDate firstDate READ firstDate WRITE setFirstDate NOTIFY changed)
    Q_PROPERTY(QDate lastDate READ lastDate WRITE setLastDate NOTIFY changed)
    Q_PROPERTY(QDate selectedDate READ selectedDate WRITE setSelectedDate NOTIFY changed)
    Q_PROPERTY(QString monthLabel READ monthLabel NOTIFY changed)
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY changed)
    // 42 cells: {"date", "day", "inMonth", "enabled", "selected", "today"}.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)

public:
    using QObject::QObject;

    QDate firstDate() const { return first; }
    void setFirstDate(QDate date);
    QDate lastDate() const { return last; }
    void setLastDate(QDate date);
    QDate selectedDate() const { return selected; }
    // Also shows the date's month.
    void setSelectedDate(QDate date);
    QString monthLabel() const;
    QString selectedLabel() const;
    QVariantList cells() const;
    bool canGoBack() const;
    bool canGoForward() const;

    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    // Selects a day inside the range; others are ignored.
    Q_INVOKABLE void select(const QDate &date);

signals:
    void changed();

private:
    bool allowed(QDate date) const;
    QDate first{2020, 1, 1};
    QDate last{2100, 1, 1};
    QDate selected;
    QDate month; // the first of the shown month
};

} // namespace veloria
