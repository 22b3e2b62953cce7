#pragma once
// The Home tab: greeting and streak, today's open tasks, the check-in, the verse of the day and the ways
// into the other sections.

#include "models/faith_check_in_model.h"
#include "services/streak_logic.h"

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

struct Greeting
{
    QString text;
    QString emoji;
};

class HomeScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString headerLine READ headerLine NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(int currentStreak READ currentStreak NOTIFY changed)
    Q_PROPERTY(int bestStreak READ bestStreak NOTIFY changed)
    Q_PROPERTY(bool completedToday READ completedToday NOTIFY changed)
    Q_PROPERTY(int openTaskCount READ openTaskCount NOTIFY changed)
    Q_PROPERTY(QString tasksTitle READ tasksTitle NOTIFY changed)
    Q_PROPERTY(bool quickActionsFirst READ quickActionsFirst NOTIFY changed)
    Q_PROPERTY(QString verseReference READ verseReference NOTIFY changed)
    Q_PROPERTY(QString verseText READ verseText NOTIFY changed)
    Q_PROPERTY(QString verseQuote READ verseQuote NOTIFY changed)
    Q_PROPERTY(bool canShareVerse READ canShareVerse NOTIFY changed)
    // Today's check-in as {mood, label, verseReference, verseText, prayer, prompt}; empty when none.
    Q_PROPERTY(QVariantMap checkIn READ checkInMap NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // The mood being saved, shown on the card at once while the save runs; empty otherwise.
    Q_PROPERTY(QString savingMood READ savingMood NOTIFY changed)
    Q_PROPERTY(QVariantList quickActions READ quickActions CONSTANT)

public:
    explicit HomeScreenState(QObject *parent = nullptr);
    ~HomeScreenState() override;

    static Greeting greeting(const QDateTime &now);
    // "Good Evening, Anna ✨"; "Friend" for a blank name.
    static QString headerLineFor(const QString &name, const QDateTime &now);
    static QString tasksTitleFor(int count);
    static bool wantsQuickActionsFirst(const std::optional<QString> &goal);
    // The journal editor's properties for a reflection on the verse or on today's check-in.
    static QVariantMap verseReflection(const QString &reference, const QString &text);
    static QVariantMap checkInReflection(const FaithCheckInModel &checkIn);

    bool loading() const { return isLoading; }
    QString headerLine() const;
    QString displayName() const { return name; }
    int currentStreak() const { return summary.currentStreak; }
    int bestStreak() const { return summary.longestStreak; }
    bool completedToday() const { return summary.completedToday; }
    int openTaskCount() const { return openTasks; }
    QString tasksTitle() const { return tasksTitleFor(openTasks); }
    bool quickActionsFirst() const { return wantsQuickActionsFirst(goal); }
    QString verseReference() const { return reference; }
    QString verseText() const { return text; }
    QString verseQuote() const;
    bool canShareVerse() const { return !text.isEmpty(); }
    QVariantMap checkInMap() const;
    std::optional<FaithCheckInModel> checkIn() const { return todayCheckIn; }
    std::optional<QString> goalText() const { return goal; }
    bool saving() const { return isSaving; }
    QString savingMood() const { return isSaving ? moodBeingSaved : QString(); }
    QVariantList quickActions() const;

    // Loads everything shown; each source fails on its own.
    Q_INVOKABLE void loadUserData();
    QCoro::Task<void> load();
    Q_INVOKABLE void saveCheckIn(const QString &mood);
    QCoro::Task<void> save(QString mood);
    Q_INVOKABLE void reflectOnCheckIn();
    Q_INVOKABLE void reflectOnVerse();
    Q_INVOKABLE void shareVerse();
    Q_INVOKABLE void openWordFocus();
    QCoro::Task<void> runWordFocus();
    Q_INVOKABLE void selectTab(int index);
    Q_INVOKABLE void runQuickAction(int index);

signals:
    void changed();
    void message(const QString &text, int durationMs);
    // The verse card to share; the view hands it to the share card renderer.
    void shareRequested(const QString &reference, const QString &text);

private:
    QCoro::Task<void> loadGoal();
    QCoro::Task<void> activityChanged();
    void showSummary(quint64 read, const StreakSummary &next);
    QCoro::Task<std::optional<int>> countOpenTasks();

    std::optional<QString> goal;
    int openTasks = 0;
    QString name;
    QString reference;
    QString text;
    StreakSummary summary;
    std::optional<FaithCheckInModel> todayCheckIn;
    bool isLoading = true;
    bool isSaving = false;
    QString moodBeingSaved;
    // Reads overlap (a load, an activity change, a save); each value keeps the one whose read started last,
    // so a load that began before a check-in was saved cannot put the older state back.
    quint64 summaryReads = 0;
    quint64 summaryShown = 0;
    quint64 checkInReads = 0;
    quint64 checkInShown = 0;
    QList<QMetaObject::Connection> listeners;
};

} // namespace veloria
