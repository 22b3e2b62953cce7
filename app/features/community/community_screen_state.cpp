/*
 * Drives the community feed screen. start() runs the first load, joins the realtime channel and
 * defers the first-visit guide; any change on posts, likes or comments then reloads the whole
 * loaded window. loadPosts and loadMorePosts share feed, lastPage and generation: each reload
 * bumps generation, so a page that arrives from an older round is dropped. showFeed pushes the
 * post views into the keyed row model and emits postsChanged after each load or page.
 */
#include "community_screen_state.h"

#include "core/backend/backend_client.h"
#include "core/backend/realtime_client.h"
#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "core/store/preference_store.h"
#include "features/community/post_card_state.h"
#include "services/activity_notification_service.h"
#include "services/community_service.h"

#include <QDebug>
#include <QSet>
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
    // Example: 42 gives "42", 99 gives "99", and 100 or more gives "99+"; a negative count is
    // printed as it is.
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
    // Repeat calls return at once, so componentComplete and a C++ caller can both call it without
    // a second load or a second subscription.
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
    // Without an initialised client no live updates arrive, and an existing channel is never
    // joined twice.
    if (!client.isInitialized() || channel)
        return;
    channel = client.channel(u"community-feed"_s, this);
    // The callback holds a QPointer, so an event that arrives after this state is destroyed does
    // nothing.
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
    // Example: if the page size were 20 and 45 posts are shown, wanted is 45, and hasMore stays
    // true only if 45 or more come back.
    const int thisLoad = ++generation;
    // The window the reader has scrolled through stays loaded, so a live event does not cut it short.
    const int wanted = std::max<int>(CommunityService::feedPageSize, int(feed.size()));
    // Both reads start together.
    auto postsRead = CommunityService::fetchFeedPage(wanted);
    auto countRead = ActivityNotificationService::unreadCount();
    std::optional<FeedPage> page;
    try {
        page = co_await postsRead;
    } catch (const std::exception &error) {
        qDebug().noquote() << u"Community load failed: "_s + errorText(error);
    }
    const int count = co_await countRead; // never fails
    if (!shown)
        co_return;
    // A failed load keeps what was shown; of overlapping loads the last one started wins.
    if (page && thisLoad == generation) {
        more = page->posts.size() >= wanted;
        feed = std::move(page->posts);
        // Only the cursor fields are kept here; the posts themselves live in feed.
        lastPage = FeedPage{{}, page->lastCreatedAt, page->lastId};
        unread = count;
    }
    // Loading clears and loaded fires even after a failure or a superseded load, so the view can
    // stop its spinner in every case.
    isLoading = false;
    showFeed();
    emit loaded();
}

QCoro::Task<void> CommunityScreenState::loadMorePosts()
{
    // Skipped while the first load runs, so a page can never be appended before a window exists.
    if (!more || fetchingMore || isLoading)
        co_return;
    StillShown shown(this);
    const int startedIn = generation;
    fetchingMore = true;
    emit loadingMoreChanged();
    auto read = CommunityService::fetchFeedPage(CommunityService::feedPageSize, lastPage);
    std::optional<FeedPage> page;
    try {
        page = co_await read;
    } catch (const std::exception &error) {
        qDebug().noquote() << u"Community load failed: "_s + errorText(error);
    }
    if (!shown)
        co_return;
    // fetchingMore clears before the generation check, so a stale or failed page still frees the
    // next request.
    fetchingMore = false;
    emit loadingMoreChanged();
    // A reload that started meanwhile replaced the window this page continues.
    if (!page || startedIn != generation)
        co_return;
    more = page->posts.size() >= CommunityService::feedPageSize;
    // Posts already in the window are skipped, so a post that shifted across the cursor between
    // fetches is not shown twice.
    QSet<QString> known;
    for (const PostModel &post : std::as_const(feed))
        known.insert(post.id);
    for (const PostModel &post : std::as_const(page->posts))
        if (!known.contains(post.id))
            feed.append(post);
    // An empty page leaves the cursor where it was and, through the check above, sets hasMore to
    // false.
    if (!page->posts.isEmpty())
        lastPage = FeedPage{{}, page->lastCreatedAt, page->lastId};
    showFeed();
}

void CommunityScreenState::showFeed()
{
    rowsModel.setRows(postViews());
    emit postsChanged();
}

QCoro::Task<void> CommunityScreenState::openCreatePostTask()
{
    StillShown shown(this);
    // Only a true result, which the editor gives once a post is stored, triggers a reload; any
    // other result leaves the feed as it is.
    const QVariant result = co_await Navigator::instance()->push(u"CreatePostScreen"_s);
    if (shown && result.toBool())
        co_await loadPosts();
}

QCoro::Task<void> CommunityScreenState::openActivityTask()
{
    StillShown shown(this);
    // Any return from the activity screen reloads both the posts and the unread count.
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
    // A signed-out user never sees the guide, and nothing is stored for them.
    if (userId.isEmpty())
        co_return;
    auto &store = PreferenceStore::instance();
    // The flag is stored per user under introKey, so each account gets its own first visit.
    if (store.getBool(introKey(userId)).value_or(false) || !shown)
        co_return;
    const QVariantMap properties{{u"firstVisit"_s, true}};
    co_await Navigator::instance()->push(u"CommunityGuide"_s, properties);
    // Written only once the guide has closed, so quitting while it is open shows it again next time.
    store.setBool(introKey(userId), true);
}

} // namespace veloria
