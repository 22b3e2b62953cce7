/*
 * Runs the signed-in shell. It has a fixed table of six tabs with labels and pages, process-wide
 * notifiers, and a per-shell state tracking the selected tab and the tab sections already created.
 * AppShellState::start runs once, from componentComplete or C++. It sets the first tab and wires
 * the realtime community listener, app resume, the home notifier and pending reminder
 * destinations. Each tab change then goes through changeTab, which refreshes data for Home,
 * Journal or Bible. Other code reaches a shell through enclosingShell, which walks up visual and
 * object parents.
 */
#include "shell/app_shell.h"

#include "core/backend/backend_client.h"
#include "core/backend/realtime_client.h"
#include "core/clock.h"
#include "core/navigation/app_lifecycle.h"
#include "core/navigation/navigator.h"
#include "services/faith_activity_service.h"
#include "services/journal_service.h"
#include "services/reminder_service.h"

#include <QDebug>
#include <QQuickItem>
#include <QTimer>

namespace veloria {

namespace {

struct Tab
{
    QString label;
    QString page;
};

const std::array<Tab, AppShell::tabCount> &tabs()
{
    static const std::array<Tab, AppShell::tabCount> table = {{
        {QStringLiteral("Home"), QStringLiteral("HomeScreen")},
        {QStringLiteral("Journal"), QStringLiteral("JournalScreen")},
        {QStringLiteral("Bible"), QStringLiteral("BibleSearchScreen")},
        {QStringLiteral("Community"), QStringLiteral("CommunityScreen")},
        {QStringLiteral("Planner"), QStringLiteral("PlannerScreen")},
        {QStringLiteral("Profile"), QStringLiteral("ProfileScreen")},
    }};
    return table;
}

const Tab &tab(int index)
{
    // Any index outside 0..5 reads the Home entry, so labels and pages never fail on a bad index.
    return tabs()[index >= 0 && index < AppShell::tabCount ? index : 0];
}

QObject *enclosing(QObject *object)
{
    // A Quick item climbs to its visual parent when it has one; other objects and parentless items
    // climb their QObject parent.
    if (auto *item = qobject_cast<QQuickItem *>(object); item && item->parentItem())
        return item->parentItem();
    return object->parent();
}

} // namespace

Notifier &AppShell::homeRequested()
{
    // A function-local static, so every shell and caller shares one notifier for this event.
    static Notifier notifier;
    return notifier;
}

Notifier &AppShell::homeRefreshRequested()
{
    static Notifier notifier;
    return notifier;
}

AppShellState *AppShell::enclosingShell(QObject *context)
{
    for (QObject *object = context; object; object = enclosing(object)) {
        // Each level is checked itself and then its direct children, so the nearest match wins.
        if (auto *state = qobject_cast<AppShellState *>(object))
            return state;
        // The shell's state is a child of AppShell.qml's root item.
        if (auto *state = object->findChild<AppShellState *>(QString(), Qt::FindDirectChildrenOnly))
            return state;
    }
    return nullptr;
}

void AppShell::selectTab(QObject *context, int index)
{
    if (auto *shell = enclosingShell(context))
        shell->changeTab(index);
}

QString AppShell::tabLabel(int index)
{
    return tab(index).label;
}

QString AppShell::sectionPage(int index)
{
    return tab(index).page;
}

bool AppShell::pageExists(const QString &page)
{
    return detail::pageFiles().contains(page);
}

std::optional<AppShell::CommunityAlert> AppShell::alertFor(const QJsonObject &row)
{
    const QJsonValue message = row.value(QLatin1String("message"));
    if (!message.isString() || message.toString().isEmpty())
        return std::nullopt;
    return CommunityAlert{message.toString(),
                          row.value(QLatin1String("type")).toString() == QLatin1String("new_post")};
}

AppShellState::AppShellState(QObject *parent) : QObject(parent) {}

AppShellState::~AppShellState()
{
    // Notifier and lifecycle connections end with this object; the channel is unsubscribed explicitly.
    if (activityChannel)
        activityChannel->unsubscribe();
}

void AppShellState::setInitialIndex(int index)
{
    // Once started, a new initial index is ignored; an equal one emits nothing.
    if (started || index == initial)
        return;
    initial = index;
    emit initialIndexChanged();
}

QStringList AppShellState::tabLabels() const
{
    QStringList labels;
    for (const Tab &tab : tabs())
        labels << tab.label;
    return labels;
}

QString AppShellState::slotPage(int index) const
{
    const QString page = AppShell::sectionPage(index);
    return AppShell::pageExists(page) ? page : QStringLiteral("SectionPlaceholder");
}

void AppShellState::start()
{
    if (started)
        return;
    started = true;
    // The initial index is clamped and marked created: initial 4 gives current 4 and createdTabs
    // 16.
    current = AppShell::clampIndex(initial);
    created = 1 << current;
    emit indexChanged();
    emit createdTabsChanged();

    listenForCommunityActivity();
    connect(AppLifecycle::instance(), &AppLifecycle::resumed, this, &AppShellState::resumed);
    startActivitySync();
    connect(&AppShell::homeRequested(), &Notifier::changed, this, [this] { changeTab(0); });
    connect(&ReminderService::pendingDestination(), &TextNotifier::changed, this,
            &AppShellState::openPendingDestination);
    // A tap that launched the app is handled once the shell has been drawn.
    QTimer::singleShot(0, this, &AppShellState::openPendingDestination);
}

void AppShellState::changeTab(int index)
{
    const int old = current;
    current = index;
    // The bit of the shown tab, not the raw index, is set: changeTab(7) stores 7 but marks and
    // shows Home.
    if (!(created & (1 << shownIndex()))) {
        created |= 1 << shownIndex();
        emit createdTabsChanged();
    }
    // indexChanged is emitted even when the tab is unchanged, but the refreshes below run only on
    // a real change.
    emit indexChanged();
    if (old == index)
        return;
    if (index == 0)
        AppShell::homeRefreshRequested().increment();
    else if (index == 1)
        JournalService::changes().increment();
    else if (index == 2)
        startActivitySync();
}

void AppShellState::startActivitySync()
{
    // Starts or joins the activity sync; not awaited.
    FaithActivityService::load();
}

void AppShellState::listenForCommunityActivity()
{
    BackendClient &backend = BackendClient::instance();
    // Without an initialized backend or a signed-in user, no listener is set up and
    // activityChannel stays null.
    if (!backend.isInitialized())
        return;
    const QString userId = backend.currentUserId();
    if (userId.isEmpty())
        return;
    // The channel is parented to this shell, and the QPointer guard drops rows that arrive after
    // the shell is gone.
    activityChannel = backend.channel(QStringLiteral("activity-") + userId, this);
    QPointer<AppShellState> self(this);
    activityChannel->onPostgresChanges(
        QStringLiteral("INSERT"), QStringLiteral("public"), QStringLiteral("activity_notifications"),
        QStringLiteral("user_id=eq.") + userId, [self](const RealtimeChange &change) {
            if (self)
                self->activityArrived(change.newRow);
        });
    activityChannel->subscribe();
}

void AppShellState::activityArrived(const QJsonObject &row)
{
    const auto alert = AppShell::alertFor(row);
    if (!alert)
        return;
    // The alert raises a notification through ReminderService and is also emitted to QML.
    ReminderService::showCommunityActivity(alert->message, alert->isPost);
    emit communityAlert(alert->message, alert->isPost);
}

void AppShellState::resumed()
{
    // Coming back to the foreground refreshes the activity, journal and home data and calls
    // ReminderService::startRestore.
    startActivitySync();
    JournalService::changes().increment();
    AppShell::homeRefreshRequested().increment();
    ReminderService::startRestore();
}

void AppShellState::openPendingDestination()
{
    TextNotifier &pending = ReminderService::pendingDestination();
    if (!pending.value())
        return;
    const QString destination = *pending.value();
    // The destination is cleared before acting on it, so it is handled once.
    pending.clear();

    if (destination == QLatin1String("word_focus")) {
        openWordFocus();
    } else if (destination == QLatin1String("community")) {
        changeTab(3);
    } else if (destination == QLatin1String("faith_check_in")) {
        changeTab(0);
    } else if (destination == QLatin1String("tomorrow")) {
        changeTab(4);
        const QDate today = Clock::now().date();
        // "tomorrow" opens the planner at midnight of the day after the Clock's date.
        openPage(QStringLiteral("PlannerScreen"),
                 {{QStringLiteral("date"), QDateTime(today.addDays(1), QTime(0, 0))}});
    } else if (destination == QLatin1String("planner")) {
        changeTab(4);
    } else {
        // Any other destination, including an unknown one, selects the Bible tab.
        changeTab(2);
    }
}

void AppShellState::openWordFocus()
{
    openPage(QStringLiteral("WordFocusScreen"));
}

void AppShellState::openSettings()
{
    openPage(QStringLiteral("SettingsScreen"));
}

void AppShellState::openPage(const QString &page, const QVariantMap &properties)
{
    // Pages of sections not built yet open nothing.
    if (AppShell::pageExists(page))
        Navigator::instance()->open(page, properties);
    else
        qDebug().noquote() << "Page not available yet: " + page;
}

} // namespace veloria
