/*
 * Supplies the activity page and the community guide. load() fetches the entries, marks everything
 * read on the server, and keeps the fetched list, so each row shows the read state from before the
 * visit. entryViews turns the entries into maps for QML. Opening a new-post entry pops this page
 * and switches the shell under it to the Community tab.
 */
#include "activity_screen_state.h"

#include "core/clock.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "services/activity_notification_service.h"
#include "shell/app_shell.h"

#include <QQmlApplicationEngine>

using namespace Qt::StringLiterals;

namespace veloria {

namespace {
// Index of the Community tab in the shell.
constexpr int communityTab = 3;
}

ActivityScreenState::ActivityScreenState(QObject *parent) : QObject(parent) {}

QString ActivityScreenState::iconFor(const QString &type)
{
    if (type == u"new_post"_s)
        return u"campaign"_s;
    if (type == u"like"_s)
        return u"favorite"_s;
    // Any type other than new_post or like, including an empty one, gets the chat icon.
    return u"chat"_s;
}

QVariantList ActivityScreenState::entryViews() const
{
    // One "now" is used for all rows, so every age in the list is measured against the same
    // moment.
    const QDateTime now = Clock::now();
    QVariantList views;
    for (const auto &entry : list)
        views.append(QVariantMap{{u"type"_s, entry.type},
                                 {u"message"_s, entry.message},
                                 {u"isRead"_s, entry.isRead},
                                 {u"age"_s, ActivityNotificationModel::timeAgo(entry.createdAt, now)},
                                 {u"icon"_s, iconFor(entry.type)}});
    return views;
}

QCoro::Task<void> ActivityScreenState::load()
{
    StillShown shown(this);
    QList<ActivityNotificationModel> entries = co_await ActivityNotificationService::load();
    co_await ActivityNotificationService::markAllRead();
    if (!shown)
        co_return;
    // The marks as they were before this visit marked everything read.
    list = std::move(entries);
    isLoading = false;
    emit entriesChanged();
    emit loaded();
}

void ActivityScreenState::open(int index)
{
    if (index < 0 || index >= list.size() || !list[index].isNewPost())
        return;
    // The shell is the page under this one, not an ancestor, so it is looked up in the window.
    AppShellState *shell = nullptr;
    if (auto *engine = qobject_cast<QQmlApplicationEngine *>(qmlEngine(this)))
        for (QObject *root : engine->rootObjects())
            if ((shell = root->findChild<AppShellState *>()))
                break;
    // The shell is found before popping, while this page's engine is still reachable through it.
    Navigator::instance()->pop();
    if (shell)
        shell->changeTab(communityTab);
}

void CommunityGuideState::setFirstVisit(bool value)
{
    if (value == first)
        return;
    first = value;
    emit firstVisitChanged();
}

QString CommunityGuideState::title() const
{
    return first ? u"Welcome to the Veloria Hub"_s : u"Community Guide"_s;
}

QString CommunityGuideState::buttonText() const
{
    return first ? u"Explore the feed"_s : u"Back to Community"_s;
}

void CommunityGuideState::close()
{
    Navigator::instance()->pop(true);
}

} // namespace veloria
