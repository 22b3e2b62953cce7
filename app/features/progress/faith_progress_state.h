#pragma once
// The faith progress panel: a month calendar of active days, the chosen day's totals and this week's
// summary under the streak line. Reads the device's activity only; reloads on every change of it.

#include "services/streak_logic.h"

#include <QDate>
#include <QJsonObject>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class FaithProgressState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString streakLine READ streakLine NOTIFY changed)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
    Q_PROPERTY(QVariantList cells READ cells NOTIFY changed)
    Q_PROPERTY(QString selectedDayTitle READ selectedDayTitle NOTIFY changed)
    Q_PROPERTY(QStringList dayLines READ dayLines NOTIFY changed)
    Q_PROPERTY(QString weekLine READ weekLine NOTIFY changed)
    Q_PROPERTY(QVariantList weekTotals READ weekTotals NOTIFY changed)

public:
    explicit FaithProgressState(QObject *parent = nullptr);

    struct Kind
    {
        QString kind;
        QString label;
    };
    static const QList<Kind> &kinds();
    // Blanks before day 1 (Monday-first weeks) and the month's day count.
    static int leadingBlanks(QDate month);
    // The lines listed for one day: "<label>: <total>" per kind, then the journal-edit line; or the empty-day
    // text.
    static QStringList linesForDay(const QList<QJsonObject> &records, const QString &dayKey);
    // Days active this week (Monday to today) and each kind's total over them.
    static int daysActiveThisWeek(const QList<QJsonObject> &records, QDate today);
    static QList<int> weekKindTotals(const QList<QJsonObject> &records, QDate today);

    bool loading() const { return isLoading; }
    QString streakLine() const;
    QString monthTitle() const;
    QVariantList cells() const;
    QString selectedDayTitle() const;
    QStringList dayLines() const { return linesForDay(records, StreakLogic::dateKey(selected)); }
    QString weekLine() const;
    QVariantList weekTotals() const;
    QDate visibleMonth() const { return month; }
    QDate selectedDay() const { return selected; }

    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    Q_INVOKABLE void selectDay(int day);

    QCoro::Task<void> load();

    void classBegin() override {}
    void componentComplete() override { start(); }
    void start();

signals:
    void changed();
    void loaded();

private:
    QDate month, selected;
    QList<QJsonObject> records;
    StreakSummary summary;
    bool isLoading = true;
    bool started = false;
};

} // namespace veloria
