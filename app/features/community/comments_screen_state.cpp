/*
 * Runs the comments page of one post and each comment's card. start() loads the comments once and
 * subscribes to a realtime channel for that post's comment rows, reloading the whole list on any
 * change. The channel is unsubscribed when the page is destroyed. send() posts the trimmed input
 * and reloads, keeping the text on failure. Card edits, removals and reports go through the write
 * helper and signal only when it reports success and the card still exists.
 */
#include "comments_screen_state.h"

#include "core/backend/backend_client.h"
#include "core/backend/realtime_client.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/still_shown.h"
#include "features/community/post_card_state.h"
#include "services/community_service.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace veloria {

CommentsScreenState::CommentsScreenState(QObject *parent) : QObject(parent) {}

CommentsScreenState::~CommentsScreenState()
{
    // channel is created only by setupRealtime, so a page that never subscribed has nothing to
    // unsubscribe.
    if (channel)
        channel->unsubscribe();
}

QVariantMap CommentsScreenState::commentView(const CommentModel &comment)
{
    QVariantMap view = comment.toMap().toVariantMap();
    view.insert(u"username"_s, comment.username);
    view.insert(u"age"_s, shortAge(comment.createdAt, Clock::now()));
    view.insert(u"authorInitial"_s, PostCardState::initialOf(comment.username));
    // isOwner needs a non-empty userId, so a comment without an author never matches an empty
    // current user.
    view.insert(u"isOwner"_s,
                !comment.userId.isEmpty() && comment.userId == BackendClient::instance().currentUserId());
    view.insert(u"isEdited"_s, comment.isEdited());
    return view;
}

void CommentsScreenState::setPostId(const QString &value)
{
    if (value == post)
        return;
    post = value;
    emit postIdChanged();
}

QVariantList CommentsScreenState::commentViews() const
{
    QVariantList views;
    for (const CommentModel &comment : list)
        views.append(commentView(comment));
    return views;
}

void CommentsScreenState::setInput(const QString &value)
{
    if (value == text)
        return;
    text = value;
    emit inputChanged();
}

void CommentsScreenState::start()
{
    // A second call does nothing, so the list is not loaded twice and no second channel is opened.
    if (started)
        return;
    started = true;
    loadComments();
    setupRealtime();
}

bool CommentsScreenState::isSubscribed() const
{
    return channel && channel->state() == RealtimeChannel::State::Joined;
}

void CommentsScreenState::setupRealtime()
{
    auto &client = BackendClient::instance();
    // Skipped when the client is not initialized, a channel already exists, or there is no post
    // id, since the filter needs the id. For example, post "42" filters on post_id=eq.42.
    if (!client.isInitialized() || channel || post.isEmpty())
        return;
    channel = client.channel(channelName(post), this);
    // The callback holds a QPointer rather than this, so a change arriving after the page is gone
    // is ignored.
    QPointer<CommentsScreenState> self(this);
    channel->onPostgresChanges(u"*"_s, u"public"_s, u"comments"_s, u"post_id=eq."_s + post,
                               [self](const RealtimeChange &) {
                                   if (self)
                                       self->loadComments();
                               });
    channel->subscribe();
}

QCoro::Task<void> CommentsScreenState::loadComments()
{
    StillShown shown(this);
    try {
        QList<CommentModel> comments = co_await CommunityService::fetchComments(post);
        if (!shown)
            co_return;
        list = std::move(comments);
        isLoading = false;
        rowsModel.setRows(commentViews());
        emit commentsChanged();
    } catch (const std::exception &error) {
        // The loading view (first load) or the previous list stays.
        qDebug().noquote() << u"Comments load failed: "_s + errorText(error);
    }
    if (shown)
        emit loaded();
}

const QString CommentsScreenState::sendFailed =
    u"Could not send your comment. Your text is still here; please try again."_s;

QCoro::Task<void> CommentsScreenState::send()
{
    // Checked before anything else, so a double press neither sends twice nor moves the focus.
    if (isSending)
        co_return;
    StillShown shown(this);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        // Empty or whitespace-only input keeps the focus in the field instead of sending.
        emit keepFocus();
        co_return;
    }
    emit clearFocus();
    isSending = true;
    emit sendingChanged();
    bool sent = false;
    try {
        co_await CommunityService::createComment(post, trimmed);
        sent = true;
    } catch (const std::exception &error) {
        // The typed text stays for another try.
        qDebug().noquote() << u"Comment failed: "_s + errorText(error);
    }
    if (!shown)
        co_return;
    // isSending is reset only on a live page, after the await, whether or not the send succeeded.
    isSending = false;
    emit sendingChanged();
    if (!sent) {
        emit message(sendFailed, 4000);
        co_return;
    }
    // The input is cleared only after a successful send; the list then reloads to show the new
    // comment.
    setInput({});
    co_await loadComments();
}

CommentCardState::CommentCardState(QObject *parent) : CommunityCardState(parent) {}

void CommentCardState::setComment(const QVariantMap &value)
{
    if (value == current)
        return;
    current = value;
    emit commentChanged();
}

QCoro::Task<void> CommentCardState::editTask(QString text)
{
    StillShown shown(this);
    const QString trimmed = text.trimmed();
    // An empty edit is dropped without a write.
    if (trimmed.isEmpty())
        co_return;
    const QString id = commentId();
    auto editing =
        write([id, trimmed] { return CommunityService::updateComment(id, trimmed); }, u"Comment edit"_s);
    if (co_await editing && shown)
        emit changed();
}

QCoro::Task<void> CommentCardState::removeTask()
{
    StillShown shown(this);
    const QString id = commentId();
    auto deleting = write([id] { return CommunityService::deleteComment(id); }, u"Comment delete"_s);
    if (co_await deleting && shown)
        emit changed();
}

QCoro::Task<void> CommentCardState::reportTask(QString reason)
{
    StillShown shown(this);
    const QString id = commentId();
    auto reporting =
        write([id, reason] { return CommunityService::reportComment(id, reason); }, u"Comment report"_s);
    // A report shows a thank-you instead of changed, since the comment itself does not change.
    if (co_await reporting && shown)
        emit message(u"Thanks. This comment has been reported."_s, 4000);
}

} // namespace veloria
