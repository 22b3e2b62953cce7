#pragma once
// The Community section: the feed kept current through the "community-feed" channel, the unread activity
// badge, and the guide on a user's first visit.

#include "core/keyed_list_model.h"
#include "models/post_model.h"
#include "services/community_service.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class RealtimeChannel;

class CommunityScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The cards' rows (PostCardState::postView of each post), updated in place where possible.
    Q_PROPERTY(veloria::KeyedListModel *postsModel READ postsModel CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY postsChanged)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY postsChanged)
    Q_PROPERTY(QString badgeLabel READ badgeLabel NOTIFY postsChanged)
    Q_PROPERTY(bool badgeVisible READ badgeVisible NOTIFY postsChanged)
    // Older posts exist beyond the ones loaded; loadingMore while the next page is on its way.
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY postsChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY loadingMoreChanged)

public:
    explicit CommunityScreenState(QObject *parent = nullptr);
    ~CommunityScreenState() override;

    // The badge's text: the count below 100, else "99+".
    static QString badgeText(int count);
    static QString introKey(const QString &userId) { return QStringLiteral("community_intro_") + userId; }

    const QList<PostModel> &posts() const { return feed; }
    QVariantList postViews() const;
    KeyedListModel *postsModel() { return &rowsModel; }
    bool loading() const { return isLoading; }
    int unreadCount() const { return unread; }
    QString badgeLabel() const { return badgeText(unread); }
    bool badgeVisible() const { return unread > 0; }
    bool hasMore() const { return more; }
    bool loadingMore() const { return fetchingMore; }

    // Load, subscribe, and (once the view is up) the guide on a first visit. QML calls it when the
    // component is complete; a state made in C++ calls it itself.
    void start();
    // Reloads the posts loaded so far (at least the newest page) and the unread count.
    QCoro::Task<void> loadPosts();
    Q_INVOKABLE void reload() { loadPosts(); }
    // The next page of older posts, when there is one and none is on its way.
    QCoro::Task<void> loadMorePosts();
    Q_INVOKABLE void loadMore() { loadMorePosts(); }
    Q_INVOKABLE void openCreatePost() { openCreatePostTask(); }
    Q_INVOKABLE void openActivity() { openActivityTask(); }
    Q_INVOKABLE void openGuide();
    QCoro::Task<void> openCreatePostTask();
    QCoro::Task<void> openActivityTask();
    QCoro::Task<void> showFirstVisit();

    bool isSubscribed() const;

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void postsChanged();
    void loadingMoreChanged();
    // Every finished load, successful or not.
    void loaded();

private:
    void setupRealtime();

    void showFeed();

    QList<PostModel> feed;
    // Where the next page starts.
    FeedPage lastPage;
    bool more = false;
    bool fetchingMore = false;
    // Counts reloads, so that a page asked for before a reload does not land after it.
    int generation = 0;
    KeyedListModel rowsModel;
    bool isLoading = true;
    int unread = 0;
    bool started = false;
    QPointer<RealtimeChannel> channel;
};

} // namespace veloria
