/*
 * Builds the map a post card shows and runs the card's actions. Like, delete and report go through
 * CommunityCardState::write, so only one runs at a time. A like or delete that worked emits
 * changed(), which the owning page answers by reloading, while a report only thanks the user.
 * Returning from the comments screen always emits changed(); returning from the editor does so
 * only when it closes with true.
 */
#include "features/community/post_card_state.h"

#include "core/backend/backend_client.h"
#include "core/clock.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "services/community_service.h"

using namespace Qt::StringLiterals;

namespace veloria {

PostCardState::PostCardState(QObject *parent) : CommunityCardState(parent) {}

QString PostCardState::commentsLabel(int count)
{
    // Example: 0 gives "0 comments", 1 gives "1 comment", 2 gives "2 comments".
    return count == 1 ? u"1 comment"_s : QString::number(count) + u" comments"_s;
}

QString PostCardState::initialOf(const QString &name)
{
    // An empty name falls back to "Veloria", so its letter is "V".
    const QString source = name.isEmpty() ? u"Veloria"_s : name;
    return source.left(1).toUpper();
}

QVariantMap PostCardState::postView(const PostModel &post)
{
    // The toMap fields go in first; each key inserted below overwrites any field of the same name.
    QVariantMap view = post.toMap().toVariantMap();
    view.insert(u"username"_s, post.username);
    // The age is measured against the clock at call time, so a stored view keeps its age until it
    // is rebuilt.
    view.insert(u"age"_s, shortAge(post.createdAt, Clock::now()));
    view.insert(u"authorInitial"_s, initialOf(post.username));
    // An empty post userId never counts as owned, so an empty current user id cannot match it.
    view.insert(u"isOwner"_s,
                !post.userId.isEmpty() && post.userId == BackendClient::instance().currentUserId());
    view.insert(u"isPrivate"_s, post.isPrivate());
    view.insert(u"commentsLabel"_s, commentsLabel(post.commentsCount));
    return view;
}

void PostCardState::setPost(const QVariantMap &value)
{
    // An equal map emits nothing, so reassigning the same row does not re-evaluate bindings.
    if (value == current)
        return;
    current = value;
    emit postChanged();
}

void PostCardState::toggleLike()
{
    toggleLikeTask();
}
void PostCardState::openComments()
{
    openCommentsTask();
}
void PostCardState::edit()
{
    editTask();
}
void PostCardState::remove()
{
    removeTask();
}
void PostCardState::report(const QString &reason)
{
    reportTask(reason);
}

QCoro::Task<void> PostCardState::toggleLikeTask()
{
    StillShown shown(this);
    const QString id = postId();
    auto liking = write([id] { return CommunityService::toggleLike(id); }, u"Like"_s);
    // When write refuses because another write of this card is running, it returns false and
    // nothing is emitted.
    if (co_await liking && shown)
        emit changed();
}

QCoro::Task<void> PostCardState::openCommentsTask()
{
    StillShown shown(this);
    const QVariantMap properties{{u"postId"_s, postId()}};
    // changed() is emitted on any return, so the owning page reloads and its comment count follows
    // what happened on the comments screen.
    co_await Navigator::instance()->push(u"CommentsScreen"_s, properties);
    if (shown)
        emit changed();
}

QCoro::Task<void> PostCardState::editTask()
{
    StillShown shown(this);
    // Built outside the co_await expression: GCC 12 miscompiles initializer lists inside one.
    const QVariantMap properties{{u"postId"_s, postId()},
                                 {u"initialContent"_s, current.value(u"content"_s)},
                                 {u"initialType"_s, current.value(u"type"_s)},
                                 {u"initialVisibility"_s, current.value(u"visibility"_s)}};
    // Only a true result, which the editor gives once the post is stored, emits changed().
    const QVariant result = co_await Navigator::instance()->push(u"CreatePostScreen"_s, properties);
    if (shown && result.toBool())
        emit changed();
}

QCoro::Task<void> PostCardState::removeTask()
{
    StillShown shown(this);
    const QString id = postId();
    auto deleting = write([id] { return CommunityService::deletePost(id); }, u"Delete"_s);
    if (co_await deleting && shown)
        emit changed();
}

QCoro::Task<void> PostCardState::reportTask(QString reason)
{
    StillShown shown(this);
    const QString id = postId();
    auto reporting = write([id, reason] { return CommunityService::reportPost(id, reason); }, u"Report"_s);
    // A report emits no changed(), so the feed is not reloaded after it.
    if (co_await reporting && shown)
        emit message(u"Thanks. This post has been reported."_s, 4000);
}

} // namespace veloria
