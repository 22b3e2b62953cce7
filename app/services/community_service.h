#pragma once
// Posts, comments, likes and reports of the community. Every operation reads the signed-in user from the
// backend session; a write that needs a user and finds none does nothing. Backend errors go to the caller.

#include "models/comment_model.h"
#include "models/post_model.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace veloria {

// A run of the feed and where the next one starts: the (created_at, id) of its last row, as the backend
// wrote them (created_at keeps its microseconds, so no post falls between two pages).
struct FeedPage
{
    QList<PostModel> posts;
    QString lastCreatedAt;
    QString lastId;
};

class CommunityService
{
public:
    static constexpr int feedPageSize = 50;

    // The reasons a report may give, in the order the report dialogs offer them.
    static const QStringList reportReasons;

    // The feed, newest first: public posts and the reader's own, with likes and comments counted here and
    // the reader's likes marked.
    // Reads every like and comment id of the feed: the reference the paged read must agree with.
    static QCoro::Task<QList<PostModel>> fetchPosts();
    // The same feed a page at a time: at most `limit` posts older than `after` (the first ones when
    // `after` is empty). Counts come from the counters the database keeps on each post, the reader's
    // likes from a read of these posts only, so the cost does not grow with the likes of the whole feed.
    static QCoro::Task<FeedPage> fetchFeedPage(int limit, FeedPage after = {});
    // Both fail with StateError "User not logged in" when nobody is signed in.
    static QCoro::Task<void> createPost(QString content, QString type, QString visibility);
    // Only the author's own post changes; someone else's is left alone without an error.
    static QCoro::Task<void> updatePost(QString postId, QString content, QString type, QString visibility);
    static QCoro::Task<void> deletePost(QString postId);
    static QCoro::Task<void> toggleLike(QString postId);

    // Oldest first, without deleted ones. Needs no user.
    static QCoro::Task<QList<CommentModel>> fetchComments(QString postId);
    static QCoro::Task<void> createComment(QString postId, QString content);
    static QCoro::Task<void> updateComment(QString commentId, QString content);
    static QCoro::Task<void> deleteComment(QString commentId);

    static QCoro::Task<void> reportPost(QString postId, QString reason);
    static QCoro::Task<void> reportComment(QString commentId, QString reason);

    // The columns posts are read with: the row and its author's name.
    static const QString postColumns;

private:
    // Marks the user's own row deleted; rows are never removed.
    static QCoro::Task<void> softDelete(QString table, QString id);
    static QCoro::Task<void> updateOwn(QString table, QString id, QString userId, QJsonObject values);
    static QCoro::Task<void> report(QString targetType, QString targetId, QString reason);
};

} // namespace veloria
