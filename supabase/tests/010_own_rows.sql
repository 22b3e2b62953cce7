-- Each user reads and writes only their own rows, table by table; signed-out callers see nothing.
begin;
\ir helpers/setup.psql
select plan(7 * 6 + 12);

select tests.create_user('Anna') as anna, tests.create_user('Ben') as ben \gset

-- One row per table for an owner (%1$L) with a key variant (%2$s, 1 or 2).
create temp table cases (tbl text, row_sql text);
insert into cases values
  ('faith_activity', $$(id, user_id, kind, activity_date) values (%1$L || '-bible-%2$s', %1$L, 'bible', '2025-03-04')$$),
  ('faith_check_ins', $$(user_id, check_in_date, mood) values (%1$L, '2025-03-0%2$s', 'tired')$$),
  ('journals', $$(user_id, title, content) values (%1$L, 'Day %2$s', 'Grace')$$),
  ('journal_notebooks', $$(user_id, name) values (%1$L, 'Prayer %2$s')$$),
  ('tasks', $$(user_id, title, task_date) values (%1$L, 'Read %2$s', '2025-03-09')$$),
  ('planner_days', $$(user_id, plan_date, daily_focus) values (%1$L, '2025-03-0%2$s', 'Rest')$$),
  ('saved_verses', $$(id, user_id, reference) values (%1$L || '-%2$s', %1$L, 'Romans 8:28')$$);
grant select on cases to authenticated, anon;

create function tests.own_rows(tbl text, row_sql text, owner uuid, other uuid) returns setof text
language plpgsql as $$
declare
  insert_as_owner text := format('insert into public.%I ', tbl) || format(row_sql, owner, 1);
  insert_for_owner text := format('insert into public.%I ', tbl) || format(row_sql, owner, 2);
begin
  perform tests.authenticate_as(owner);
  return next lives_ok(insert_as_owner, tbl || ': the owner writes a row');
  return next is(tests.affected(format('update public.%I set user_id = user_id', tbl)), 1::bigint,
                 tbl || ': the owner updates it');
  perform tests.authenticate_as(other);
  return next is(tests.visible(('public.' || tbl)::regclass) , 0::bigint,
                 tbl || ': another user sees none of it');
  return next is(tests.affected(format('update public.%I set user_id = user_id', tbl))
                 + tests.affected(format('delete from public.%I', tbl)), 0::bigint,
                 tbl || ': another user can neither change nor delete it');
  return next throws_ok(insert_for_owner, '42501', null, tbl || ': nobody writes rows in another''s name');
  perform tests.act_as_anon();
  return next is(tests.visible(('public.' || tbl)::regclass), 0::bigint,
                 tbl || ': signed-out callers see nothing');
  perform tests.clear_authentication();
end $$;

select tests.own_rows(tbl, row_sql, :'anna', :'ben') from cases;

-- Profiles: readable by every signed-in user, written only by their owner.
select tests.authenticate_as(:'ben');
select is((select username from profiles where id = :'anna'), 'Anna', 'signed-in users read other profiles');
select is(tests.affected(format('update profiles set username = %L where id = %L', 'Hacked', :'anna')), 0::bigint,
          'nobody edits another''s profile');
select throws_ok(format('insert into profiles (id, username) values (%L, %L)', gen_random_uuid(), 'Fake'),
                 '42501', null, 'nobody creates a profile for another account');
select is(tests.affected(format('insert into profiles (id, username) values (%L, %L) '
                                 'on conflict (id) do update set username = excluded.username',
                                 :'ben', 'Benjamin')), 1::bigint, 'the owner upserts their profile');
select tests.act_as_anon();
select is(tests.visible('profiles'), 0::bigint, 'signed-out callers read no profiles');
select tests.clear_authentication();

-- The older streak table is read only.
insert into bible_streaks (user_id, current_streak) values (:'anna', 3), (:'ben', 5);
select tests.authenticate_as(:'anna');
select is((select array_agg(current_streak) from bible_streaks), array[3], 'a user reads only their own streak');
select throws_ok(format('update bible_streaks set current_streak = 99 where user_id = %L', :'anna'),
                 '42501', null, 'the streak table cannot be written');

-- Feedback and reports are insert-only for their sender.
select lives_ok(format('insert into app_feedback (user_id, type, message, app_version) values (%L, %L, %L, %L)',
                       :'anna', 'problem', 'The button is stuck', '1.0.1'), 'a user sends feedback');
select throws_ok(format('insert into app_feedback (user_id, type, message) values (%L, %L, %L)',
                        :'ben', 'problem', 'Not me'), '42501', null, 'feedback only in one''s own name');
select throws_ok('select * from app_feedback', '42501', null, 'feedback cannot be read back');
select lives_ok(format('insert into reports (reporter_id, target_type, target_id, reason) values (%L, %L, %L, %L)',
                       :'anna', 'post', gen_random_uuid(), 'Spam or misleading'), 'a user reports');
select throws_ok('select * from reports', '42501', null, 'reports cannot be read back');

select * from finish();
rollback;
