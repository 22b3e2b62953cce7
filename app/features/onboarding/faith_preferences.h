#pragma once
// The first-run journey: three steps that introduce the app, ask for the faith goals and the preferred Word
// Focus time, then store the goals, mark the journey done and move the Word Focus reminder (without turning
// it on). FaithPreferences holds the goal reads other screens use; FaithPreferencesState drives the page.

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

class FaithPreferences
{
public:
    // Canonical order.
    static const QStringList &allGoals();
    // Metadata first, then the device list, then the older single value ("Everything" means all four).
    static QCoro::Task<QStringList> loadGoals();
    // The goals joined with " · ", or none.
    static QCoro::Task<std::optional<QString>> loadGoal();
};

class FaithPreferencesState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(int companion READ companion WRITE setCompanion NOTIFY changed)
    Q_PROPERTY(QStringList goals READ goals NOTIFY changed)
    Q_PROPERTY(QStringList allGoals READ allGoalsList CONSTANT)
    Q_PROPERTY(QVariantList companions READ companions CONSTANT)
    Q_PROPERTY(int hour READ hour NOTIFY changed)
    Q_PROPERTY(int minute READ minute NOTIFY changed)
    Q_PROPERTY(QString timeLabel READ timeLabel NOTIFY changed)
    Q_PROPERTY(QString focusLine READ focusLine NOTIFY changed)
    Q_PROPERTY(QString mainLabel READ mainLabel NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)

public:
    explicit FaithPreferencesState(QObject *parent = nullptr);

    int step() const { return step_; }
    int companion() const { return companion_; }
    void setCompanion(int index);
    QStringList goals() const { return goals_; }
    QStringList allGoalsList() const { return FaithPreferences::allGoals(); }
    static QVariantList companions();
    int hour() const { return hour_; }
    int minute() const { return minute_; }
    QString timeLabel() const;
    QString focusLine() const;
    QString mainLabel() const;
    bool canContinue() const;
    bool saving() const { return saving_; }
    bool loading() const { return loading_; }

    // Checking adds the goal at the end; unchecking removes it.
    Q_INVOKABLE void setGoal(const QString &goal, bool chosen);
    // "A little of everything": all four in canonical order.
    Q_INVOKABLE void chooseAll();
    Q_INVOKABLE void setTime(int hour, int minute);
    // The main button: the next step, or the save on the last one.
    Q_INVOKABLE void advance();
    Q_INVOKABLE void back();

    QCoro::Task<void> restore();
    // Stores everything and closes the page with the goals joined with " · ".
    QCoro::Task<void> save();

signals:
    void changed();
    void scrollToTop();
    void message(const QString &text, int durationMs);

private:
    int step_ = 0;
    int companion_ = 0;
    QStringList goals_;
    int hour_ = 10;
    int minute_ = 0;
    bool saving_ = false;
    bool loading_ = true;
};

} // namespace veloria
