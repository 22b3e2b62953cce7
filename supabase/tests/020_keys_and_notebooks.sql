-- The keys the app's upserts target, the values the database fills in, and the notebook rules.
begin;
\ir helpers/setup.psql
select plan(14);

select tests.create_user('Anna') as anna \gset
select tests.authenticate_as(:'anna');

-- Upserts on the app's conflict targets replace the day's row instead of adding one.
insert into faith_check_ins (user_id, check_in_date, mood) values (:'anna', '2025-03-04', 'tired');
insert into faith_check_ins (user_id, check_in_date, mood, verse_reference) values (:'anna', '2025-03-04', 'anxious', '1 Peter 5:7')
  on conflict (user_id, check_in_date) do update set mood = excluded.mood, verse_reference = excluded.verse_reference;
select results_eq($$ select mood, verse_reference from faith_check_ins $$,
                  $$ values ('anxious', '1 Peter 5:7') $$, 'a second check-in on a day replaces the first');

insert into planner_days (user_id, plan_date, daily_focus) values (:'anna', '2025-03-09', 'Rest');
insert into planner_days (user_id, plan_date, daily_focus, reflection) values (:'anna', '2025-03-09', 'Serve', 'Thanks')
  on conflict (user_id, plan_date) do update set daily_focus = excluded.daily_focus, reflection = excluded.reflection;
select results_eq($$ select daily_focus, reflection, plan_date::text from planner_days $$,
                  $$ values ('Serve', 'Thanks', '2025-03-09') $$, 'saving a day again replaces its notes');

insert into saved_verses (id, user_id, reference, note) values ('1741100000000', :'anna', 'Romans 8:28', '');
insert into saved_verses (id, user_id, reference, note, is_highlighted) values ('1741100000000', :'anna', 'Romans 8:28', 'Hope', true)
  on conflict (id) do update set note = excluded.note, is_highlighted = excluded.is_highlighted;
select results_eq($$ select note, is_highlighted, highlight_color from saved_verses $$,
                  $$ values ('Hope', true, 'burgundy') $$, 'a saved verse merges on its id');

-- The database fills ids, creation times and defaults the app leaves out.
insert into tasks (user_id, title, task_date) values (:'anna', 'Pray', '2025-03-09');
select ok((select id is not null and created_at is not null and not is_done and priority is null from tasks),
          'a new task gets an id, a creation time and is not done');
insert into journals (id, user_id, title, content, category, folder, updated_at)
  values ('8c6f1f8e-2f0a-4a57-9b0e-0d2f8a1b7c11', :'anna', 'Morning', 'Grace', 'Prayer', 'My Notebook', '2025-03-04T08:00:00Z');
select ok((select created_at is not null from journals), 'a journal entry gets its creation time');
select lives_ok($$ insert into journals (id, user_id, title, content, category, folder)
                   values ('8c6f1f8e-2f0a-4a57-9b0e-0d2f8a1b7c11', auth.uid(), 'Morning', 'Grace and peace', 'Prayer', 'My Notebook')
                   on conflict (id) do update set content = excluded.content $$,
                'saving the same new entry again overwrites it');
select is((select count(*)::int from journals), 1, '... and leaves one row');
update profiles set updated_at = '2025-03-04T18:22:05.123456' where id = :'anna';
select is((select to_json(updated_at)::text from profiles where id = :'anna'), '"2025-03-04T18:22:05.123456"',
          'a local time without zone reads back as written');

-- Notebooks: unique per owner, named, and never deleted while they hold entries.
insert into journal_notebooks (user_id, name) values (:'anna', 'Work');
select throws_ok(format('insert into journal_notebooks (user_id, name) values (%L, %L)', :'anna', 'Work'),
                 '23505', null, 'a notebook name is unique per owner');
select throws_ok(format('insert into journal_notebooks (user_id, name) values (%L, %L)', :'anna', repeat('n', 61)),
                 '23514', null, 'a notebook name has at most 60 characters');
insert into journals (user_id, title, folder) values (:'anna', 'Plans', 'Work');
select throws_ok($$ delete from journal_notebooks where name = 'Work' $$, '23503', null,
                 'a notebook with entries cannot be deleted');
update journal_notebooks set name = 'Calling' where name = 'Work';
select results_eq($$ select folder from journals where title = 'Plans' $$, $$ values ('Calling') $$,
                  'renaming a notebook takes its entries along');
delete from journals where title = 'Plans';
select is(tests.affected($$ delete from journal_notebooks where name = 'Calling' $$), 1::bigint,
          'an empty notebook can be deleted');

-- Deleting an account removes all of its rows, notebooks with entries included.
insert into journal_notebooks (user_id, name) values (:'anna', 'Study');
insert into journals (user_id, title, folder) values (:'anna', 'Notes', 'Study');
select tests.clear_authentication();
delete from auth.users where id = :'anna';
select is((select count(*)::int from journals where user_id = :'anna')
          + (select count(*)::int from journal_notebooks where user_id = :'anna')
          + (select count(*)::int from profiles where id = :'anna'), 0, 'deleting an account removes its rows');

select * from finish();
rollback;
