-- Who sees and changes which community rows: private posts stay with their author, comments and likes
-- follow their post, counters and notifications stay in the database's hands.
begin;
\ir helpers/setup.psql
select plan(19);

select tests.create_user('Anna') as anna, tests.create_user('Ben') as ben \gset

select tests.authenticate_as(:'anna');
insert into posts (user_id, content, visibility) values (:'anna', 'Open to all', 'public') returning id as public_post \gset
insert into posts (user_id, content, visibility) values (:'anna', 'Just for me', 'private') returning id as private_post \gset
insert into comments (post_id, user_id, content) values (:'private_post', :'anna', 'A note to self');
insert into likes (post_id, user_id) values (:'private_post', :'anna');

-- Other tests share the database: look only at this test's authors.
select set_eq(format($$ select content from posts where user_id in (%L, %L) $$, :'anna', :'ben'),
              array['Open to all', 'Just for me'], 'the author sees both posts');
select tests.authenticate_as(:'ben');
select set_eq(format($$ select content from posts where user_id in (%L, %L) $$, :'anna', :'ben'),
              array['Open to all'], 'others see only the public post');
select is((select count(*) from comments where post_id = :'private_post')
          + (select count(*) from likes where post_id = :'private_post'), 0::bigint,
          'comments and likes of a private post are hidden from others');
select throws_ok(format('insert into comments (post_id, user_id, content) values (%L, %L, %L)', :'private_post', :'ben', 'Hi'),
                 '42501', null, 'nobody comments on a post they cannot see');
select throws_ok(format('insert into likes (post_id, user_id) values (%L, %L)', :'private_post', :'ben'),
                 '42501', null, 'nobody likes a post they cannot see');
select is(tests.affected(format('update posts set content = %L, is_deleted = true where id = %L', 'Changed', :'public_post')),
          0::bigint, 'editing someone else''s post changes nothing');
select throws_ok(format('insert into posts (user_id, content) values (%L, %L)', :'anna', 'As Anna'),
                 '42501', null, 'nobody posts in another''s name');
select lives_ok(format('insert into comments (post_id, user_id, content) values (%L, %L, %L)', :'public_post', :'ben', 'Amen'),
                'signed-in users comment on public posts');
select lives_ok(format('insert into likes (post_id, user_id) values (%L, %L)', :'public_post', :'ben'),
                'signed-in users like public posts');
select throws_ok(format('insert into likes (post_id, user_id) values (%L, %L)', :'public_post', :'ben'),
                 '23505', null, 'a post is liked once per user');
select is(tests.affected(format('update comments set content = %L where user_id = %L', 'Edited', :'anna')),
          0::bigint, 'editing someone else''s comment changes nothing');

select tests.act_as_anon();
select set_eq(format($$ select content from posts where user_id in (%L, %L) $$, :'anna', :'ben'),
              array['Open to all'], 'signed-out readers see public posts only');
select is(tests.visible('comments') + tests.visible('likes') + tests.visible('activity_notifications'), 0::bigint,
          'signed-out readers see no comments, likes or notifications');

-- Counters and authorship are not the client's to set.
select tests.authenticate_as(:'anna');
select throws_ok(format('update posts set likes_count = 1000 where id = %L', :'public_post'),
                 '42501', null, 'like counts cannot be forged');
select throws_ok(format('update comments set post_id = %L where user_id = %L', :'public_post', :'anna'),
                 '42501', null, 'a comment cannot be moved to another post');

-- Notifications (Ben's like and comment above told Anna): the addressee reads them and may only mark
-- them read.
select is(tests.affected(format('update activity_notifications set is_read = true where user_id = %L and is_read = false', :'anna')),
          2::bigint, 'the addressee marks notifications read');
select throws_ok($$ update activity_notifications set message = 'Changed' $$, '42501', null,
                 'a notification''s text cannot be changed');
select throws_ok(format('insert into activity_notifications (user_id, type, message) values (%L, %L, %L)', :'ben', 'like', 'Fake'),
                 '42501', null, 'nobody creates notifications through the API');
select tests.authenticate_as(:'ben');
select is(tests.visible('activity_notifications') + tests.affected('update activity_notifications set is_read = false'),
          0::bigint, 'others neither read nor change someone''s notifications');

select * from finish();
rollback;
