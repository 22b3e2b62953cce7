#include "community_screen_state.h"

#include "core/backend/backend_client.h"
#include "core/backend/realtime_client.h"
#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "core/store/preference_store.h"
#include "services/activity_notification_service.h"
#include "services/community_service.h"
#include "widgets/community/post_card_state.h"

#include <QDebug>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace veloria {

CommunityScreenState::CommunityScreenState(QObject *parent) : QObject(parent) {}

CommunityScreenState::~CommunityScreenState()
{
    if (channel)
        channel->unsubscribe();
}

QString CommunityScreenState::badgeText(int count)
{
    return count < 100 ? QString::number(count) : u"99+"_s;
}

QVariantList CommunityScreenState::postViews() const
{
    QVariantList views;
    for (const PostModel &post : feed)
        views.append(PostCardState::postView(post));
    return views;
}

void CommunityScreenState::start()
{
    if (started)
        return;
    started = true;
    loadPosts();
    setupRealtime();
    // After the first frame, so the guide opens over a drawn page.
    QTimer::singleShot(0, this, [this] { showFirstVisit(); });
}

bool CommunityScreenState::isSubscribed() const
{
    return channel && channel->state() == RealtimeChannel::State::Joined;
}

void CommunityScreenState::setupRealtime()
{
    auto &client = BackendClient::instance();
    if (!client.isInitialized() || channel)
        return;
    channel = client.channel(u"community-feed"_s, this);
    QPointer<CommunityScreenState> self(this);
    const auto reload = [self](const RealtimeChange &) {
        if (self)
            self->loadPosts();
    };
    for (const QString &table : {u"posts"_s, u"likes"_s, u"comments"_s})
        channel->onPostgresChanges(u"*"_s, u"public"_s, table, {}, reload);
    channel->subscribe();
}

QCoro::Task<void> CommunityScreenState::loadPosts()
{
    StillShown shown(this);
    // Both reads start together.
    auto postsRead = CommunityService::fetchPosts();
    auto countRead = ActivityNotificationService::unreadCount();
    std::optional<QList<PostModel>> posts;
    try {
        posts = co_await postsRead;
    } catch (const std::exception &error) {
        qDebug().noquote() << u"Community load failed: "_s + errorText(error);
    }
    const int count = co_await countRead; // never fails
    if (!shown)
        co_return;
    // A failed load keeps what was shown.
    if (posts) {
        feed = std::move(*posts);
        unread = count;
    }
    isLoading = false;
    rowsModel.setRows(postViews());
    emit postsChanged();
    emit loaded();
}

QCoro::Task<void> CommunityScreenState::openCreatePostTask()
{
    StillShown shown(this);
    const QVariant result = co_await Navigator::instance()->push(u"CreatePostScreen"_s);
    if (shown && result.toBool())
        co_await loadPosts();
}

QCoro::Task<void> CommunityScreenState::openActivityTask()
{
    StillShown shown(this);
    co_await Navigator::instance()->push(u"ActivityScreen"_s);
    if (shown)
        co_await loadPosts();
}

void CommunityScreenState::openGuide()
{
    Navigator::instance()->open(u"CommunityGuide"_s, {{u"firstVisit"_s, false}});
}

QCoro::Task<void> CommunityScreenState::showFirstVisit()
{
    StillShown shown(this);
    const QString userId = BackendClient::instance().currentUserId();
    if (userId.isEmpty())
        co_return;
    auto &store = PreferenceStore::instance();
    if (store.getBool(introKey(userId)).value_or(false) || !shown)
        co_return;
    const QVariantMap properties{{u"firstVisit"_s, true}};
    co_await Navigator::instance()->push(u"CommunityGuide"_s, properties);
    // Written only once the guide has closed, so quitting while it is open shows it again next time.
    store.setBool(introKey(userId), true);
}

} // namespace veloria
