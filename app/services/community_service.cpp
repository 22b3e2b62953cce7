/*
 * Runs the community feature against the posts, likes, comments and reports tables for the
 * signed-in user. Reads allow public posts for everyone, plus the user's own posts of any
 * visibility when signed in. fetchPosts merges like and comment counts and the user's own like
 * into each PostModel. fetchFeedPage pages with a cursor of the last row's created_at and id,
 * returned in FeedPage. Edits and deletions go through updateOwn, and deletions only set
 * is_deleted. Without a user, createPost and updatePost throw; the other writes do nothing.
 */
#include "community_service.h"

#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "core/errors.h"
#include "services/profile_service.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

using namespace Qt::StringLiterals;

namespace veloria {

const QStringList CommunityService::reportReasons = {u"Inappropriate content"_s, u"Harassment or bullying"_s,
                                                     u"Spam or misleading"_s, u"Other"_s};

// Selects every post column plus the username of the profiles row reached through the
// posts_user_id_fkey relation.
const QString CommunityService::postColumns = u"*,profiles!posts_user_id_fkey(username)"_s;

namespace {

const QString commentColumns = u"*,profiles!comments_user_id_fkey(username)"_s;

// Rows per post id (as text) of a list of {post_id} rows.
QHash<QString, int> countByPost(const QJsonValue &rows)
{
    QHash<QString, int> counts;
    for (const QJsonValue &row : rows.toArray()) {
        const QJsonValue postId = row.toObject().value(u"post_id"_s);
        // Post ids that arrive as numbers become text too, so the counts share the key form of
        // PostModel ids. A row without post_id counts under empty text.
        ++counts[postId.isString() ? postId.toString() : postId.toVariant().toString()];
    }
    return counts;
}

// The editor closes on success, so writing a post without an account must fail rather than do nothing.
QString requireUser()
{
    const QString userId = BackendClient::instance().currentUserId();
    if (userId.isEmpty())
        throw StateError(u"User not logged in"_s);
    return userId;
}

} // namespace

QCoro::Task<QList<PostModel>> CommunityService::fetchPosts()
{
    auto &client = BackendClient::instance();
    const QString userId = client.currentUserId();

    QueryBuilder posts = client.from(u"posts"_s);
    posts.select(postColumns).eq(u"is_deleted"_s, false);
    // Signed out, only public posts are read. Signed in, the or-filter also admits the user's own
    // posts, whatever their visibility.
    if (userId.isEmpty())
        posts.eq(u"visibility"_s, u"public"_s);
    else
        posts.orFilter(u"visibility.eq.public,user_id.eq."_s + userId);
    // Posts written in the same microsecond keep one order, the one the paged read uses.
    const QJsonValue postRows = co_await posts.order(u"created_at"_s).order(u"id"_s).execute();

    // The two count reads run side by side.
    auto likesRead = client.from(u"likes"_s).select(u"post_id"_s).execute();
    auto commentsRead = client.from(u"comments"_s).select(u"post_id"_s).eq(u"is_deleted"_s, false).execute();
    // Every like row and every non-deleted comment row is read, not only those of the fetched
    // posts, and the counting happens on the device.
    const QHash<QString, int> likes = countByPost(co_await likesRead);
    const QHash<QString, int> comments = countByPost(co_await commentsRead);

    QSet<QString> liked;
    if (!userId.isEmpty()) {
        const QJsonValue own =
            co_await client.from(u"likes"_s).select(u"post_id"_s).eq(u"user_id"_s, userId).execute();
        for (const QJsonValue &row : own.toArray())
            liked.insert(row.toObject().value(u"post_id"_s).toVariant().toString());
    }

    QList<PostModel> result;
    const QJsonArray rows = postRows.toArray();
    result.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        const PostModel post = PostModel::fromMap(row.toObject());
        // A post missing from a tally gets 0 from QHash::value. liked is true only when the user's
        // own likes contain its id.
        result.append(post.copyWith(likes.value(post.id), comments.value(post.id), liked.contains(post.id)));
    }
    co_return result;
}

QCoro::Task<FeedPage> CommunityService::fetchFeedPage(int limit, FeedPage after)
{
    auto &client = BackendClient::instance();
    const QString userId = client.currentUserId();

    QueryBuilder posts = client.from(u"posts"_s);
    posts.select(postColumns).eq(u"is_deleted"_s, false);
    // Used only when someone is signed in; a signed-out read gets the plain public filter instead.
    const QString visible = u"visibility.eq.public,user_id.eq."_s + userId;
    QString older;
    if (!after.lastCreatedAt.isEmpty()) {
        // Older than the last row shown; rows written in the same microsecond go by id.
        const QString at = u"\""_s + after.lastCreatedAt + u"\""_s;
        // With last time T and last id p7, this reads
        // created_at.lt."T",and(created_at.eq."T",id.lt.p7). That admits rows strictly older than
        // T, or rows at time T with a smaller id.
        older =
            u"created_at.lt."_s + at + u",and(created_at.eq."_s + at + u",id.lt."_s + after.lastId + u")"_s;
    }
    if (userId.isEmpty())
        posts.eq(u"visibility"_s, u"public"_s);
    // Both conditions must hold, so they go into one and-filter of two or-groups. A single
    // or-filter would let either condition alone admit a row.
    if (!userId.isEmpty() && !older.isEmpty())
        posts.andFilter(u"or("_s + visible + u"),or("_s + older + u")"_s);
    else if (!userId.isEmpty())
        posts.orFilter(visible);
    else if (!older.isEmpty())
        posts.orFilter(older);
    // A default FeedPage as after has no cursor, so the read starts at the first page; at most
    // limit rows come back.
    const QJsonValue read = co_await posts.order(u"created_at"_s).order(u"id"_s).limit(limit).execute();
    const QJsonArray rows = read.toArray();

    FeedPage page;
    QVariantList ids;
    page.posts.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        page.posts.append(PostModel::fromMap(row.toObject()));
        ids.append(page.posts.last().id);
    }
    // An empty page leaves the cursor empty, so passing it back starts again from the first page.
    if (!rows.isEmpty()) {
        page.lastCreatedAt = rows.last().toObject().value(u"created_at"_s).toString();
        page.lastId = page.posts.last().id;
    }

    if (!userId.isEmpty() && !ids.isEmpty()) {
        QSet<QString> liked;
        // A window reloaded after a long scroll can hold many posts: ask in slices that keep URLs short.
        for (qsizetype from = 0; from < ids.size(); from += feedPageSize) {
            // Each request carries at most feedPageSize ids; a window holding two and a half pages
            // of posts needs three requests.
            const QVariantList slice = ids.mid(from, feedPageSize);
            const QJsonValue own = co_await client.from(u"likes"_s)
                                       .select(u"post_id"_s)
                                       .eq(u"user_id"_s, userId)
                                       .in(u"post_id"_s, slice)
                                       .execute();
            for (const QJsonValue &row : own.toArray())
                liked.insert(row.toObject().value(u"post_id"_s).toString());
        }
        // Only the liked flag changes here; the counts stay as the post rows gave them.
        for (PostModel &post : page.posts)
            post = post.copyWith(post.likesCount, post.commentsCount, liked.contains(post.id));
    }
    co_return page;
}

QCoro::Task<void> CommunityService::createPost(QString content, QString type, QString visibility)
{
    auto &client = BackendClient::instance();
    // requireUser runs before any request, so a signed-out call throws without writing anything.
    const QString userId = requireUser();
    // Rows are built outside co_await expressions: GCC 12 miscompiles initializer lists inside them.
    const QJsonObject row{
        {u"user_id"_s, userId},        {u"content"_s, content},  {u"type"_s, type},
        {u"visibility"_s, visibility}, {u"is_deleted"_s, false},
    };
    co_await client.from(u"posts"_s).insert(row).execute();
}

QCoro::Task<void> CommunityService::updatePost(QString postId, QString content, QString type,
                                               QString visibility)
{
    const QString userId = requireUser();
    // updated_at is stamped with ProfileService::timestamp() on every edit and soft delete.
    const QJsonObject values{
        {u"content"_s, content},
        {u"type"_s, type},
        {u"visibility"_s, visibility},
        {u"updated_at"_s, ProfileService::timestamp()},
    };
    co_await updateOwn(u"posts"_s, postId, userId, values);
}

QCoro::Task<void> CommunityService::deletePost(QString postId)
{
    co_await softDelete(u"posts"_s, postId);
}

QCoro::Task<void> CommunityService::toggleLike(QString postId)
{
    auto &client = BackendClient::instance();
    const QString userId = client.currentUserId();
    if (userId.isEmpty())
        co_return;
    // Two rows for one user and post make this read fail, which the caller sees.
    const QJsonValue existing = co_await client.from(u"likes"_s)
                                    .select()
                                    .eq(u"post_id"_s, postId)
                                    .eq(u"user_id"_s, userId)
                                    .maybeSingle()
                                    .execute();
    // maybeSingle gives null or nothing when the user has no like on this post, which leads to the
    // insert. Otherwise the existing like is removed.
    if (existing.isNull() || existing.isUndefined()) {
        const QJsonObject row{{u"post_id"_s, postId}, {u"user_id"_s, userId}};
        co_await client.from(u"likes"_s).insert(row).execute();
    } else {
        co_await client.from(u"likes"_s).remove().eq(u"post_id"_s, postId).eq(u"user_id"_s, userId).execute();
    }
}

QCoro::Task<QList<CommentModel>> CommunityService::fetchComments(QString postId)
{
    const QJsonValue rows = co_await BackendClient::instance()
                                .from(u"comments"_s)
                                .select(commentColumns)
                                .eq(u"post_id"_s, postId)
                                .eq(u"is_deleted"_s, false)
                                .order(u"created_at"_s, true)
                                .execute();
    QList<CommentModel> comments;
    for (const QJsonValue &row : rows.toArray())
        comments.append(CommentModel::fromMap(row.toObject()));
    co_return comments;
}

QCoro::Task<void> CommunityService::createComment(QString postId, QString content)
{
    auto &client = BackendClient::instance();
    const QString userId = client.currentUserId();
    // Without a user the comment is dropped silently, unlike createPost, which throws.
    if (userId.isEmpty())
        co_return;
    const QJsonObject row{
        {u"post_id"_s, postId},
        {u"user_id"_s, userId},
        {u"content"_s, content},
        {u"is_deleted"_s, false},
    };
    co_await client.from(u"comments"_s).insert(row).execute();
}

QCoro::Task<void> CommunityService::updateComment(QString commentId, QString content)
{
    const QString userId = BackendClient::instance().currentUserId();
    if (userId.isEmpty())
        co_return;
    const QJsonObject values{{u"content"_s, content}, {u"updated_at"_s, ProfileService::timestamp()}};
    co_await updateOwn(u"comments"_s, commentId, userId, values);
}

QCoro::Task<void> CommunityService::deleteComment(QString commentId)
{
    co_await softDelete(u"comments"_s, commentId);
}

QCoro::Task<void> CommunityService::softDelete(QString table, QString id)
{
    const QString userId = BackendClient::instance().currentUserId();
    if (userId.isEmpty())
        co_return;
    // The row stays in its table with is_deleted set, and the feed and comment reads filter it
    // out.
    const QJsonObject values{{u"is_deleted"_s, true}, {u"updated_at"_s, ProfileService::timestamp()}};
    co_await updateOwn(table, id, userId, values);
}

QCoro::Task<void> CommunityService::updateOwn(QString table, QString id, QString userId, QJsonObject values)
{
    // The owner condition makes someone else's row match nothing: no change and no error.
    co_await BackendClient::instance()
        .from(table)
        .update(values)
        .eq(u"id"_s, id)
        .eq(u"user_id"_s, userId)
        .execute();
}

QCoro::Task<void> CommunityService::reportPost(QString postId, QString reason)
{
    co_await report(u"post"_s, std::move(postId), std::move(reason));
}

QCoro::Task<void> CommunityService::reportComment(QString commentId, QString reason)
{
    co_await report(u"comment"_s, std::move(commentId), std::move(reason));
}

// reportPost and reportComment differ only in the target_type text, "post" or "comment".
QCoro::Task<void> CommunityService::report(QString targetType, QString targetId, QString reason)
{
    auto &client = BackendClient::instance();
    const QString userId = client.currentUserId();
    if (userId.isEmpty())
        co_return;
    // details is always sent as JSON null.
    const QJsonObject row{
        {u"reporter_id"_s, userId}, {u"target_type"_s, targetType}, {u"target_id"_s, targetId},
        {u"reason"_s, reason},      {u"details"_s, QJsonValue()},
    };
    co_await client.from(u"reports"_s).insert(row).execute();
}

} // namespace veloria
