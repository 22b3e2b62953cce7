-- The database writes activity notifications for community events and keeps the post counters; nobody
-- is ever told about their own actions.
begin;
\ir helpers/setup.psql
select plan(12);

select tests.create_user('Anna', '{"community_posts": true}') as anna,
       tests.create_user('Ben', '{"community_posts": true}') as ben,
       tests.create_user('Cara', '{"community_posts": "true"}') as cara,
       tests.create_user('Dan', '{"community_posts": false, "community_replies": true}') as dan,
       tests.create_user(null, '{"community_posts": true}') as eve \gset

-- Only users whose community_posts is the boolean true hear of a new public post.
select tests.authenticate_as(:'anna');
insert into posts (user_id, content, type) values (:'anna', 'Pray for rain', 'prayer') returning id as post \gset
insert into posts (user_id, content, visibility) values (:'anna', 'Private thoughts', 'private');
insert into posts (user_id, content, type) values (:'anna', 'Hello', 'general');
select tests.clear_authentication();
select results_eq(
  -- Accounts of other tests on the shared database may be opted in too: look at this test's accounts only.
  format($$ select user_id::text, type, message from activity_notifications
            where actor_id = %L and user_id in (%L, %L, %L, %L, %L) order by message $$,
         :'anna', :'anna', :'ben', :'cara', :'dan', :'eve'),
  format($$ values (%L, 'new_post', 'Anna shared a new post.'), (%L, 'new_post', 'Anna shared a new post.'),
                   (%L, 'new_post', 'Anna shared a prayer request.'), (%L, 'new_post', 'Anna shared a prayer request.') $$,
         :'ben', :'eve', :'ben', :'eve'),
  'public posts alert the opted-in users, never the author; private posts alert nobody');

-- Likes and comments tell the post's author, with the actor's name ("Someone" without a profile).
select tests.authenticate_as(:'ben');
insert into likes (post_id, user_id) values (:'post', :'ben');
insert into comments (post_id, user_id, content) values (:'post', :'ben', 'Praying with you') returning id as comment \gset
select tests.authenticate_as(:'eve');
insert into likes (post_id, user_id) values (:'post', :'eve');
select tests.authenticate_as(:'anna');
insert into likes (post_id, user_id) values (:'post', :'anna');
insert into comments (post_id, user_id, content) values (:'post', :'anna', 'Thank you');
select results_eq(
  $$ select type, message from activity_notifications where type <> 'new_post' order by created_at, message $$,
  $$ values ('comment', 'Ben commented on your post.'), ('like', 'Ben liked your post.'), ('like', 'Someone liked your post.') $$,
  'likes and comments by others reach the author; the author''s own do not');
select is((select count(*)::int from activity_notifications where type <> 'new_post' and user_id = :'anna'), 3,
          'the author is the addressee');

-- Liking again after unliking does not alert the author twice.
select tests.authenticate_as(:'ben');
delete from likes where post_id = :'post' and user_id = :'ben';
insert into likes (post_id, user_id) values (:'post', :'ben');
select tests.authenticate_as(:'anna');
select is((select count(*)::int from activity_notifications where type = 'like' and actor_id = :'ben'), 1,
          'a like is announced once per liker');

-- Counters follow likes and live comments.
select results_eq(format($$ select likes_count, comments_count from posts where id = %L $$, :'post'),
                  $$ values (3, 2) $$, 'each like and comment counts');
delete from likes where post_id = :'post' and user_id = :'anna';
select tests.authenticate_as(:'ben');
update comments set is_deleted = true, updated_at = '2025-03-04T10:00:00' where id = :'comment';
select results_eq(format($$ select likes_count, comments_count from posts where id = %L $$, :'post'),
                  $$ values (2, 1) $$, 'unliking and deleting a comment count down');
update comments set content = 'Still praying' where id = :'comment';
select results_eq(format($$ select comments_count from posts where id = %L $$, :'post'),
                  $$ values (1) $$, 'editing a deleted comment does not count it again');

-- A deleted post is hidden from everyone but its author: it takes no more likes or comments, so it
-- produces no more alerts.
select tests.authenticate_as(:'anna');
update posts set is_deleted = true where id = :'post';
select tests.authenticate_as(:'dan');
select throws_ok(format($$ insert into likes (post_id, user_id) values (%L, %L) $$, :'post', :'dan'), '42501',
                 null, 'a deleted post cannot be liked');
select throws_ok(format($$ insert into comments (post_id, user_id, content) values (%L, %L, 'Late') $$,
                        :'post', :'dan'), '42501', null, 'a deleted post cannot be commented on');
select tests.clear_authentication();
select is((select count(*)::int from activity_notifications where actor_id = :'dan'), 0,
          'likes and comments on a deleted post tell nobody');

-- A post made public later is not announced.
select tests.authenticate_as(:'anna');
update posts set visibility = 'public' where content = 'Private thoughts';
select tests.clear_authentication();
select is((select count(*)::int from activity_notifications
           where type = 'new_post' and actor_id = :'anna' and user_id in (:'ben', :'eve')), 4,
          'only new posts are announced');

select tests.authenticate_as(:'ben');
select is(tests.visible('activity_notifications'), 2::bigint, 'Ben sees his own two new-post alerts');

select * from finish();
rollback;
