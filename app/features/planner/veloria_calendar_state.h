#pragma once
// The planner's calendar page: a day, week or month of day cards with the user's tasks and, once connected,
// the device's calendar events. Every load raises a generation; only the newest load may change the page.

#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class VeloriaCalendarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString view READ view WRITE setView NOTIFY changed)
    Q_PROPERTY(QDateTime focusDate READ focusDate NOTIFY changed)
    Q_PROPERTY(QString focusLabel READ focusLabel NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString categoryFilter READ categoryFilter NOTIFY changed)
    Q_PROPERTY(QStringList categories READ categories NOTIFY changed)
    Q_PROPERTY(QVariantList dayCards READ dayCards NOTIFY changed)
    Q_PROPERTY(int loadGeneration READ loadGeneration NOTIFY changed)

public:
    explicit VeloriaCalendarState(QObject *parent = nullptr);

    struct Range
    {
        QDateTime start; // local midnight of the first day
        QDateTime end;   // local midnight of the day after the last
        int days = 0;
    };
    // The range a view shows around a focus date, built from calendar numbers so daylight saving never
    // adds or loses a day.
    static Range rangeFor(const QDateTime &focus, const QString &view);
    // Previous (-1) or Next (+1): a month to the first of the neighbour month, a week by 7 days, a day by
    // one.
    static QDateTime moved(const QDateTime &focus, const QString &view, int direction);
    // Whether a device event belongs on the day: it starts before the next midnight and ends after this one.
    static bool eventOnDay(const QVariantMap &event, QDate day);
    // The same with the day's local midnights in milliseconds since the epoch.
    static bool eventOnDay(const QVariantMap &event, double dayStart, double nextDayStart);
    // The text under an event or a task line.
    static QString eventSubtitle(const QVariantMap &event);
    static QString taskSubtitle(const QVariantMap &task);

    QString view() const { return view_; }
    void setView(const QString &view);
    QDateTime focusDate() const { return focus; }
    QString focusLabel() const;
    bool connected() const { return connected_; }
    bool loading() const { return loading_; }
    QString error() const { return error_; }
    QString categoryFilter() const { return filter; }
    QStringList categories() const;
    QVariantList dayCards() const;
    int loadGeneration() const { return generation; }
    QVariantList events() const { return events_; }
    QVariantList tasks() const { return tasks_; }

    QDateTime start() const { return rangeFor(focus, view_).start; }
    QDateTime end() const { return rangeFor(focus, view_).end; }
    Q_INVOKABLE static QString key(const QDateTime &date);

    QCoro::Task<void> load();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    Q_INVOKABLE void connectCalendars();
    Q_INVOKABLE void disconnectCalendars();
    // An empty category shows all calendars.
    Q_INVOKABLE void selectCategory(const QString &category);
    // Opens the planner of the i-th day card; reloads when it closes.
    Q_INVOKABLE void openDay(int index);
    QCoro::Task<void> openDayAndReload(int index);

    // Tests start elsewhere than today.
    void setFocusDate(const QDateTime &date);

signals:
    void changed();

private:
    QString view_ = QStringLiteral("Month");
    QDateTime focus;
    bool connected_ = false;
    bool loading_ = false;
    QString error_;
    QString filter;
    QVariantList events_;
    // The range the events were read for.
    std::pair<QDateTime, QDateTime> eventsRange;
    QVariantList tasks_;
    int generation = 0;
};

} // namespace veloria
