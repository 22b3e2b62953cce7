#pragma once
// The signed-in home: six sections in the navigation frame. AppShell holds what is process-wide (the tab
// table, the notifiers, selectTab); AppShellState is one shell's state, used by AppShell.qml.

#include "core/notifier.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace veloria {

class AppShellState;
class RealtimeChannel;

class AppShell
{
public:
    static constexpr int tabCount = 6;

    // Go to the Home tab (raised by the planner after closing its pushed pages).
    static Notifier &homeRequested();
    // Reload the home screen's data.
    static Notifier &homeRefreshRequested();

    // Changes the tab of the nearest shell enclosing context; nothing when there is none.
    static void selectTab(QObject *context, int index);
    static AppShellState *enclosingShell(QObject *context);

    static int clampIndex(int index) { return std::clamp(index, 0, tabCount - 1); }
    // The tab's label ("Home" ... "Profile"); an index outside 0..5 gives Home's.
    static QString tabLabel(int index);
    // The Navigator page name of the tab's section; an index outside 0..5 gives the home screen.
    static QString sectionPage(int index);
    // Whether the app has a page of that name yet (sections not built show a placeholder).
    static bool pageExists(const QString &page);

    struct CommunityAlert
    {
        QString message;
        bool isPost = false;
    };
    // The alert for an inserted activity_notifications row; none when its message is missing or empty.
    static std::optional<CommunityAlert> alertFor(const QJsonObject &row);
};

class AppShellState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int initialIndex READ initialIndex WRITE setInitialIndex NOTIFY initialIndexChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(QString currentPage READ currentPage NOTIFY indexChanged)
    // The tab whose section is shown: index, or Home for an index outside 0..5.
    Q_PROPERTY(int shownIndex READ shownIndex NOTIFY indexChanged)
    // Bit i set: tab i's section has been created and is kept.
    Q_PROPERTY(int createdTabs READ createdTabs NOTIFY createdTabsChanged)
    Q_PROPERTY(QStringList tabLabels READ tabLabels CONSTANT)

public:
    explicit AppShellState(QObject *parent = nullptr);
    ~AppShellState() override;

    int initialIndex() const { return initial; }
    void setInitialIndex(int index);
    int index() const { return current; }
    QString currentPage() const { return AppShell::sectionPage(current); }
    int shownIndex() const { return current >= 0 && current < AppShell::tabCount ? current : 0; }
    int createdTabs() const { return created; }
    QStringList tabLabels() const;

    // The one way the selected tab changes.
    Q_INVOKABLE void changeTab(int index);
    // The page a section slot shows: the section, or the placeholder while the section is not built.
    Q_INVOKABLE QString slotPage(int index) const;
    Q_INVOKABLE void openWordFocus();
    Q_INVOKABLE void openSettings();

    // Starts the shell: activity listener, lifecycle, activity sync, notifiers. QML calls it once the
    // component is complete; a state made in C++ calls it itself.
    void start();
    bool isStarted() const { return started; }
    // Acts on a tapped reminder's destination (and clears it), as the shell does on every change.
    void openPendingDestination();

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void initialIndexChanged();
    void indexChanged();
    void createdTabsChanged();
    // A new community activity row to announce.
    void communityAlert(const QString &message, bool isPost);

private:
    void listenForCommunityActivity();
    void activityArrived(const QJsonObject &row);
    void resumed();
    void startActivitySync();
    void openPage(const QString &page, const QVariantMap &properties = {});

    int initial = 0;
    int current = 0;
    int created = 0;
    bool started = false;
    QPointer<RealtimeChannel> activityChannel;
};

} // namespace veloria
