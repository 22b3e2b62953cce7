// The community between two or three users on one stack. The app's own client (the process-wide one the
// services use) is one reader at a time; the other users act over plain HTTP with their own tokens.
#include "client_test_support.h"
#include "core/backend/auth_client.h"
#include "core/backend/realtime_client.h"
#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/store/preference_store.h"
#include "features/community/activity_screen_state.h"
#include "features/community/comments_screen_state.h"
#include "features/community/community_screen_state.h"
#include "features/community/create_post_screen_state.h"
#include "services/activity_notification_service.h"
#include "services/community_service.h"
#include "services/profile_service.h"
#include "test_support.h"

#include <QtTest>

using namespace veloria;
using namespace veloria::test;

namespace {

// Every member signs up with this password, so signInAs can sign any of them in again.
const QString password = QStringLiteral("correct horse 1");

// A test user plus the username of their profile row; it acts through plain REST calls with its
// own access token, not through the app's shared client.
struct Member
{
    TestUser user;
    QString name;

    QString id() const { return user.id; }
    // The Prefer header makes the REST layer answer with the written rows, which comment() reads
    // its id from. An empty body object sends no payload at all.
    HttpResult rest(const QByteArray &method, const QString &path, const QJsonObject &body = {}) const
    {
        Headers headers = jsonHeaders(user.accessToken);
        headers.append(std::pair<QByteArray, QByteArray>("Prefer", "return=representation"));
        return request(method, QStringLiteral("/rest/v1/") + path, headers,
                       body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    void like(const QString &postId) const
    {
        // 201 means the like row was created.
        QCOMPARE(rest("POST", "likes", {{"post_id", postId}, {"user_id", id()}}).status, 201);
    }
    QString comment(const QString &postId, const QString &text) const
    {
        const auto result =
            rest("POST", "comments", {{"post_id", postId}, {"user_id", id()}, {"content", text}});
        // The representation comes back as an array of the inserted rows; the id of the first row
        // is the new comment's.
        return result.array().first().toObject().value("id").toString();
    }
    void deleteComment(const QString &commentId) const
    {
        // A comment is removed by setting is_deleted, not by deleting the row; 200 means the patch
        // succeeded.
        QCOMPARE(rest("PATCH", "comments?id=eq." + commentId, {{"is_deleted", true}}).status, 200);
    }
};

// A user with a profile row (posts and comments point at profiles).
Member newMember(const QString &name)
{
    // qFatal aborts the whole run, since nothing later can work without the profile row.
    Member member{signUpUser(randomEmail(), password), name};
    const auto created = member.rest("POST", "profiles", {{"id", member.id()}, {"username", name}});
    if (created.status != 201)
        qFatal("profile not created: %s", created.body.constData());
    return member;
}

BackendClient &backend()
{
    return BackendClient::instance();
}

// Signs the process-wide client in, which is what every service call below uses.
void signInAs(const Member &member)
{
    await(backend().auth().signInWithPassword(member.user.email, password));
}

std::optional<PostModel> findPost(const QList<PostModel> &posts, const QString &id)
{
    for (const PostModel &post : posts)
        if (post.id == id)
            return post;
    return std::nullopt;
}

// The newest post of the signed-in user (createPost gives no id back).
QString newestOwnPostId()
{
    // Takes the first of the user's posts, relying on that list coming newest first.
    return await(ProfileService::getUserPosts(backend().currentUserId())).first().id;
}

QString createPost(const QString &content, const QString &visibility = QStringLiteral("public"))
{
    await(CommunityService::createPost(content, QStringLiteral("prayer"), visibility));
    return newestOwnPostId();
}

// Polls the condition for up to 15 seconds and returns whether it became true.
bool waitForSubscription(const std::function<bool()> &subscribed)
{
    return QTest::qWaitFor(subscribed, 15000);
}

} // namespace

class CommunityTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every test starts with the shared client signed out.
        await(backend().initialize());
        await(backend().auth().signOut());
    }

    void cleanup()
    {
        await(backend().auth().signOut());
        // Public test posts would crowd other tests' feeds on the shared stack.
        psql("update posts set is_deleted = true from profiles p where p.id = posts.user_id"
             " and p.username in ('Ada', 'Ben', 'Cal') and not posts.is_deleted");
    }

    void feedVisibilityCountsAndLikesPerReader()
    {
        const Member ada = newMember("Ada"), ben = newMember("Ben"), cal = newMember("Cal");
        signInAs(ada);
        // The surrounding spaces are kept to show the service stores content as given.
        const QString open = createPost("  Pray for rain  ");
        const QString hidden = createPost("Only mine", "private");

        ben.like(open);
        cal.like(open);
        ben.comment(open, "Amen");
        // Cal's comment is created and then soft-deleted, so only Ben's counts.
        cal.deleteComment(cal.comment(open, "Gone soon"));

        auto posts = await(CommunityService::fetchPosts());
        QVERIFY(findPost(posts, hidden));
        QVERIFY(findPost(posts, hidden)->isPrivate());
        auto post = *findPost(posts, open);
        QCOMPARE(post.username, QString("Ada"));
        QCOMPARE(post.content, QString("  Pray for rain  ")); // the editor trims, the service stores as given
        // Two likes, from Ben and Cal; Ada has not liked it yet.
        QCOMPARE(post.likesCount, 2);
        QCOMPARE(post.commentsCount, 1); // the deleted comment does not count
        QVERIFY(!post.isLiked);
        // Newest first.
        QCOMPARE(posts.first().id, hidden);

        // The first toggle adds Ada's like (3, liked), and the second removes it (back to 2).
        await(CommunityService::toggleLike(open));
        post = *findPost(await(CommunityService::fetchPosts()), open);
        QCOMPARE(post.likesCount, 3);
        QVERIFY(post.isLiked);
        await(CommunityService::toggleLike(open));
        post = *findPost(await(CommunityService::fetchPosts()), open);
        QCOMPARE(post.likesCount, 2);
        QVERIFY(!post.isLiked);

        // Another reader: the private post is not there, their own like is marked.
        signInAs(ben);
        posts = await(CommunityService::fetchPosts());
        QVERIFY(!findPost(posts, hidden));
        QVERIFY(findPost(posts, open)->isLiked);
        QCOMPARE(findPost(posts, open)->likesCount, 2);
        // The profile list holds the row's own counters and hides the private post from others.
        const auto adaPosts = await(ProfileService::getUserPosts(ada.id()));
        // Only the public post is listed; Ada's private one is hidden from Ben.
        QCOMPARE(adaPosts.size(), 1);
        QCOMPARE(adaPosts.first().likesCount, 2);
        QVERIFY(!adaPosts.first().isLiked);

        // Signed out: public posts only, nothing liked.
        await(backend().auth().signOut());
        posts = await(CommunityService::fetchPosts());
        QVERIFY(findPost(posts, open));
        for (const PostModel &each : posts) {
            QVERIFY(!each.isPrivate());
            QVERIFY(!each.isLiked);
        }
    }

    // The feed is read a page at a time with the database's counters and the reader's likes of those posts
    // only; what it shows must be what reading every like and comment gives. Pairs of posts share their
    // creation time to the microsecond, so a page boundary between them must not lose or repeat one.
    void pagedFeedMatchesTheFullRead()
    {
        const Member ada = newMember("Ada"), ben = newMember("Ben"), cal = newMember("Cal");
        const QString members = QString("array['%1','%2','%3']::uuid[]").arg(ada.id(), ben.id(), cal.id());
        // Inserts 131 posts. Authors rotate with n % 3, every tenth post is private, and every
        // thirteenth is deleted. Created_at is now minus n/2 whole seconds with integer division,
        // so n = 4 and n = 5 both sit two seconds back and share a creation time.
        psql(QString("insert into posts (user_id, content, visibility, is_deleted, created_at)"
                     " select (%1)[1 + n %% 3], 'Paged ' || n, case when n %% 10 = 0 then 'private' else"
                     " 'public' end, n %% 13 = 0, now() - (n / 2) * interval '1 second'"
                     " from generate_series(1, 131) n")
                 .arg(members)
                 .replace("%%", "%"));
        // Numbers the members' "Paged" posts by content as r; the likes and comments below are
        // chosen from r.
        const QString mine = QString("(select id, row_number() over (order by content) r from posts"
                                     " where user_id = any(%1) and content like 'Paged %')")
                                 .arg(members);
        // Each member likes a different share of the posts they can see; comments come and some go.
        psql(QString("insert into likes (post_id, user_id) select p.id, u.id from %1 p"
                     " join posts q on q.id = p.id cross join unnest(%2) with ordinality u(id, k)"
                     " where p.r %% (k + 1) = 0 and (q.visibility = 'public' or q.user_id = u.id)")
                 .arg(mine, members)
                 .replace("%%", "%"));
        // A post gets r % 7 comments, with authors rotating on c and every fourth comment deleted.
        // For r = 12, r % 7 = 5 gives comments c = 1..5, of which c = 4 is deleted, leaving 4
        // live.
        psql(QString(
                 "insert into comments (post_id, user_id, content, is_deleted) select p.id, (%2)[1 + c %% 3],"
                 " 'Note', c %% 4 = 0 from %1 p join generate_series(1, 6) c on c <= p.r %% 7")
                 .arg(mine, members)
                 .replace("%%", "%"));

        // The stack is shared with other tests, so both reads are narrowed to posts by these three
        // members before comparing.
        const QSet<QString> ours{ada.id(), ben.id(), cal.id()};
        const auto onlyOurs = [&](const QList<PostModel> &posts) {
            QList<PostModel> kept;
            for (const PostModel &post : posts)
                if (ours.contains(post.userId))
                    kept << post;
            return kept;
        };
        // Two readers, since private visibility and the liked flag differ per reader.
        for (const Member *reader : {&ada, &ben}) {
            signInAs(*reader);
            const QList<PostModel> full = onlyOurs(await(CommunityService::fetchPosts()));

            // What the screen holds once the reader has scrolled to the end.
            CommunityScreenState feed;
            await(feed.loadPosts());
            // Counts pages until hasMore is false; at least three pages show the boundaries were
            // crossed.
            int pages = 1;
            while (feed.hasMore()) {
                await(feed.loadMorePosts());
                ++pages;
            }
            QVERIFY(pages >= 3);
            const QList<PostModel> shown = onlyOurs(feed.posts());

            // Equal sizes and an element-by-element id match show no post was lost or repeated at
            // a page boundary, including between posts with the same creation time.
            QCOMPARE(shown.size(), full.size());
            QVERIFY(full.size() > 100);
            int liked = 0, counted = 0;
            for (qsizetype i = 0; i < full.size(); ++i) {
                const PostModel &a = shown.at(i), &b = full.at(i);
                QCOMPARE(a.id, b.id);
                QCOMPARE(a.likesCount, b.likesCount);
                QCOMPARE(a.commentsCount, b.commentsCount);
                QCOMPARE(a.isLiked, b.isLiked);
                liked += a.isLiked;
                counted += a.commentsCount > 0;
            }
            QVERIFY(liked > 0 && counted > 0); // the data exercises both

            // A reload after scrolling keeps the whole window, not just the first page.
            await(feed.loadPosts());
            QCOMPARE(onlyOurs(feed.posts()).size(), full.size());
        }
    }

    void writesTouchOnlyTheirOwnersRows()
    {
        const Member ada = newMember("Ada"), ben = newMember("Ben");
        signInAs(ada);
        const QString post = createPost("Original");
        ben.like(post);
        // Invoked at once: Ada's comment is the only one on the post, so the first fetched comment
        // is hers.
        const QString adaComment = [&] {
            await(CommunityService::createComment(post, "First"));
            return await(CommunityService::fetchComments(post)).first().id;
        }();

        // Ben edits and deletes what is Ada's: no error, no change.
        signInAs(ben);
        // Ben's edits and deletes of Ada's post and comment complete without error; the queries
        // below show the rows are unchanged.
        await(CommunityService::updatePost(post, "Hijacked", "general", "private"));
        await(CommunityService::deletePost(post));
        await(CommunityService::updateComment(adaComment, "Hijacked"));
        await(CommunityService::deleteComment(adaComment));
        QCOMPARE(psql("select content || visibility || is_deleted from posts where id = '" + post + "'"),
                 QByteArray("Originalpublicfalse"));
        // A null updated_at shows the comment row was never updated.
        QCOMPARE(psql("select content || is_deleted || (updated_at is null) from comments where id = '" +
                      adaComment + "'"),
                 QByteArray("Firstfalsetrue"));

        // Ben's own comment, edited, reads as edited and comes after Ada's.
        await(CommunityService::createComment(post, "Second"));
        auto comments = await(CommunityService::fetchComments(post));
        QCOMPARE(comments.size(), 2);
        QCOMPARE(comments.last().username, QString("Ben"));
        // A new comment is not marked edited; after updateComment it is, and it reads back with
        // the new content.
        QVERIFY(!comments.last().isEdited());
        await(CommunityService::updateComment(comments.last().id, "Second, edited"));
        comments = await(CommunityService::fetchComments(post));
        QCOMPARE(comments.last().content, QString("Second, edited"));
        QVERIFY(comments.last().isEdited());

        await(CommunityService::reportPost(post, "Spam or misleading"));
        await(CommunityService::reportComment(adaComment, "Other"));
        // Ordering by target_type descending puts the post report before the comment report;
        // neither report has details.
        QCOMPARE(psql("select string_agg(target_type || ':' || reason || ':' || coalesce(details, 'null'), "
                      "',' order by target_type desc)"
                      " from reports where reporter_id = '" +
                      ben.id() + "'"),
                 QByteArray("post:Spam or misleading:null,comment:Other:null"));

        // Ada deletes her post: gone from the feed and her profile; the like stays behind.
        signInAs(ada);
        await(CommunityService::deletePost(post));
        QVERIFY(!findPost(await(CommunityService::fetchPosts()), post));
        QVERIFY(await(ProfileService::getUserPosts(ada.id())).isEmpty());
        // Deleting the post leaves Ben's like row in the table.
        QCOMPARE(psql("select count(*) from likes where post_id = '" + post + "'"), QByteArray("1"));
    }

    void writingAPostSignedOutFails()
    {
        const QString text = uniqueName("Signed out ");
        const QString missing = "00000000-0000-0000-0000-000000000000";
        // The unary plus turns each captureless lambda into a plain function pointer, so both
        // share one type in the initializer list.
        for (auto *write : {+[](QString content, QString) {
                                return CommunityService::createPost(content, "general", "public");
                            },
                            +[](QString content, QString id) {
                                return CommunityService::updatePost(id, content, "general", "public");
                            }}) {
            // Signed out, both createPost and updatePost fail with StateError, here against the
            // all-zero id.
            const auto error = awaitError<StateError>(write(text, missing));
            QCOMPARE(error.text(), QString("Bad state: User not logged in"));
        }
        // No row with the unique text exists, so the failed create stored nothing.
        QCOMPARE(psql("select count(*) from posts where content = '" + text + "'"), QByteArray("0"));
        // The other writes do nothing, quietly.
        await(CommunityService::toggleLike(missing));
        await(CommunityService::deletePost(missing));
    }

    void editorPublishesOnceTrimmedAndReportsASignedOutFailure()
    {
        const Member ada = newMember("Ada");
        signInAs(ada);
        const QString text = uniqueName("Line one ");
        // The guide page gives the navigator a page to return to. push returns a result that
        // resolves with the value the pushed page is popped with.
        Navigator::instance()->replaceAll("CommunityGuide"); // a page to return to
        auto closed = Navigator::instance()->push("CreatePostScreen");
        CreatePostScreenState editor;
        editor.setContent("\n  " + text + "\nLine two  \n\n");
        editor.setVisibility("private");
        // A second press while the first is being stored does nothing.
        auto first = editor.publish();
        QVERIFY(editor.publishing());
        await(editor.publish());
        await(std::move(first));
        QCOMPARE(await(std::move(closed)).toBool(), true);
        // The content is stored with its outer whitespace trimmed and the inner newline kept, so
        // "\n  text\nLine two  \n\n" becomes "text\nLine two".
        QCOMPARE(psql("select count(*) || visibility from posts where content = '" + text +
                      "\nLine two' group by visibility"),
                 QByteArray("1private"));

        // Signed out the editor must not close as if it had stored the post.
        await(backend().auth().signOut());
        // Depth is recorded to show the failed publish did not pop the editor.
        const int depth = Navigator::instance()->depth();
        CreatePostScreenState orphan;
        QSignalSpy messages(&orphan, &CreatePostScreenState::message);
        orphan.setContent("Hello");
        await(orphan.publish());
        QCOMPARE(messages.size(), 1);
        // One message is sent, carrying the publishFailed text; the content is left for another
        // try.
        QCOMPARE(messages.first().first().toString(), CreatePostScreenState::publishFailed);
        QCOMPARE(Navigator::instance()->depth(), depth);
        QVERIFY(!orphan.publishing());
        QCOMPARE(orphan.content(), QString("Hello"));
    }

    void guideOnFirstVisitPerUser()
    {
        Navigator &navigator = *Navigator::instance();
        navigator.replaceAll("CommunityGuide"); // a page to return to
        CommunityScreenState feed;
        for (const QString &name : {"Ada", "Ben"}) {
            const Member member = newMember(name);
            signInAs(member);
            // The intro flag is kept per user, so Ben sees the guide even after Ada has dismissed
            // it.
            const QString key = CommunityScreenState::introKey(member.id());
            // The guide is pushed above the base page with firstVisit set; the flag is written
            // only after the guide is popped and the visit resolves.
            auto visit = feed.showFirstVisit();
            QCOMPARE(navigator.depth(), 2);
            QCOMPARE(navigator.properties(1).value("firstVisit").toBool(), true);
            QVERIFY(!PreferenceStore::instance().contains(key)); // stored only once the guide has closed
            navigator.pop(true);
            await(std::move(visit));
            QCOMPARE(PreferenceStore::instance().getBool(key), std::optional<bool>(true));
            await(feed.showFirstVisit());
            QCOMPARE(navigator.depth(), 1); // not again for this user
        }
    }

    void aLikeReachesAnOpenFeed()
    {
        const Member ada = newMember("Ada"), ben = newMember("Ben");
        signInAs(ada);
        // Ada is marked as having seen the guide before the feed starts.
        PreferenceStore::instance().setBool(CommunityScreenState::introKey(ada.id()), true);
        const QString post = createPost("Thankful today");

        CommunityScreenState feed;
        QSignalSpy loaded(&feed, &CommunityScreenState::loaded);
        feed.start();
        // start() loads the feed and signals loaded.
        QVERIFY(loaded.wait(10000));
        QVERIFY(!feed.loading());
        QCOMPARE(findPost(feed.posts(), post)->likesCount, 0);
        QVERIFY(waitForSubscription([&] { return feed.isSubscribed(); }));

        ben.like(post);
        // The like and the comment arrive over the feed's subscription; the counts change without
        // a reload.
        QTRY_COMPARE_WITH_TIMEOUT(findPost(feed.posts(), post)->likesCount, 1, 10000);
        ben.comment(post, "Me too");
        QTRY_COMPARE_WITH_TIMEOUT(findPost(feed.posts(), post)->commentsCount, 1, 10000);
        // What the card shows follows the model.
        const QVariantMap view = feed.postViews().first().toMap();
        QCOMPARE(view.value("commentsLabel").toString(), QString("1 comment"));
        QCOMPARE(view.value("isOwner").toBool(), true);
    }

    void aCommentDeletedByItsAuthorLeavesOtherViewers()
    {
        const Member ada = newMember("Ada"), ben = newMember("Ben");
        signInAs(ada);
        const QString post = createPost("Share a verse");
        const QString other = createPost("Another thread");

        CommentsScreenState page, otherPage;
        page.setPostId(post);
        otherPage.setPostId(other);
        QSignalSpy loaded(&page, &CommentsScreenState::loaded);
        QSignalSpy otherLoaded(&otherPage, &CommentsScreenState::loaded);
        page.start();
        otherPage.start();
        QVERIFY(loaded.wait(10000));
        QVERIFY(!page.loading());
        // Both pages must be subscribed before Ben writes, or the change could be missed.
        QVERIFY(waitForSubscription([&] { return page.isSubscribed() && otherPage.isSubscribed(); }));
        QTRY_VERIFY(!otherPage.loading());
        // Clearing after the initial load means any later loaded signal would come from Ben's
        // activity on the other post.
        otherLoaded.clear();

        const QString comment = ben.comment(post, "Psalm 23");
        QTRY_COMPARE_WITH_TIMEOUT(page.comments().size(), 1, 10000);
        QCOMPARE(page.comments().first().username, QString("Ben"));
        QCOMPARE(page.commentViews().first().toMap().value("isOwner").toBool(), false);
        ben.deleteComment(comment);
        QTRY_COMPARE_WITH_TIMEOUT(page.comments().size(), 0, 10000);
        // The other post's page heard nothing of it.
        QCOMPARE(otherLoaded.size(), 0);

        // Sending: blank input sends nothing; text is trimmed and the field cleared.
        page.setInput("   ");
        // Blank input adds nothing; trimmed text is sent and the field cleared.
        await(page.send());
        QCOMPARE(page.comments().size(), 0);
        page.setInput("  Thank you \n");
        await(page.send());
        QCOMPARE(page.input(), QString());
        QCOMPARE(page.comments().first().content, QString("Thank you"));
    }

    void activityReachesTheAuthorsChannel()
    {
        const Member ada = newMember("Ada"), ben = newMember("Ben");
        signInAs(ada);
        const QString post = createPost("Answered prayer");

        QObject owner;
        QStringList types;
        // The channel belongs to owner and listens only for inserts into Ada's notification rows.
        auto *channel = backend().channel("activity-" + ada.id(), &owner);
        channel->onPostgresChanges(
            "INSERT", "public", "activity_notifications", "user_id=eq." + ada.id(),
            [&](const RealtimeChange &change) { types << change.newRow.value("type").toString(); });
        QSignalSpy subscribed(channel, &RealtimeChannel::subscribed);
        channel->subscribe();
        QVERIFY(subscribed.wait(15000));

        ben.like(post);
        ben.comment(post, "Praise God");
        QTRY_COMPARE_WITH_TIMEOUT(types.size(), 2, 10000);
        // Sorted because the two inserts may arrive in either order.
        types.sort();
        QCOMPARE(types, QStringList({"comment", "like"}));

        const auto entries = await(ActivityNotificationService::load());
        QCOMPARE(entries.size(), 2);
        // Newest first, so Ben's comment notification precedes his like.
        QCOMPARE(entries.first().message, QString("Ben commented on your post.")); // newest first
        QCOMPARE(await(ActivityNotificationService::unreadCount()), 2);
    }

    void unreadCountStopsAtTheNewestHundredAndOneVisitReadsThem()
    {
        const Member ada = newMember("Ada");
        // 150 like notifications n minutes old, so "Like 1" is the newest.
        psql("insert into activity_notifications (user_id, type, message, created_at)"
             " select '" +
             ada.id() +
             "', 'like', 'Like ' || n, now() - n * interval '1 minute'"
             " from generate_series(1, 150) n");
        signInAs(ada);
        PreferenceStore::instance().setBool(CommunityScreenState::introKey(ada.id()), true);
        // The unread count stops at 100 even though 150 rows are unread.
        QCOMPARE(await(ActivityNotificationService::unreadCount()), 100);

        CommunityScreenState feed;
        await(feed.loadPosts());
        QCOMPARE(feed.unreadCount(), 100);
        // A count of 100 shows as "99+".
        QCOMPARE(feed.badgeLabel(), QString("99+"));
        QVERIFY(feed.badgeVisible());

        ActivityScreenState first;
        await(first.load());
        QCOMPARE(first.entries().size(), 100);
        QCOMPARE(first.entries().first().message, QString("Like 1"));
        // The first visit lists the newest 100 as unread while marking them read; the second visit
        // shows them read and the feed's count drops to zero.
        QVERIFY(!first.entries().first().isRead); // shown unread on the visit that reads them

        ActivityScreenState second;
        await(second.load());
        for (const QVariant &entry : second.entryViews())
            QVERIFY(entry.toMap().value("isRead").toBool());
        await(feed.loadPosts());
        QCOMPARE(feed.unreadCount(), 0);
        QVERIFY(!feed.badgeVisible());
    }
};

QTEST_GUILESS_MAIN(CommunityTest)
#include "tst_community.moc"
