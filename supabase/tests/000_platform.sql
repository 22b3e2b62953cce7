-- What the platform schema gives the migrations: claim helpers, folder names, the realtime publication,
-- and a re-run that leaves everything in place.
begin;
\ir helpers/setup.psql
select plan(9);

select tests.create_user('Anna') as anna \gset

select is(auth.uid(), null, 'no claims: no user');
select tests.authenticate_as(:'anna');
select is(auth.uid(), :'anna'::uuid, 'auth.uid() is the sub claim');
select is(auth.role(), 'authenticated', 'auth.role() is the role claim');
select is(auth.jwt() ->> 'aud', 'authenticated', 'auth.jwt() holds every claim');
select tests.clear_authentication();

select is(storage.foldername('u1/sub/avatar_1.jpg'), array['u1', 'sub'], 'foldername lists the folders');
select is(storage.foldername('avatar.jpg'), '{}'::text[], 'a file at the root has no folder');

select set_eq(
  $$ select tablename::text from pg_publication_tables where pubname = 'supabase_realtime' $$,
  array['posts', 'likes', 'comments', 'activity_notifications'],
  'realtime publishes the community tables');

-- The stack applies this file on every start: a second run must keep accounts, rows and policies.
\ir ../../server/sql/platform.sql
select is((select count(*)::int from public.profiles where id = :'anna'), 1, 'rows survive a re-run');
select tests.authenticate_as(:'anna');
select is((select username from public.profiles where id = :'anna'), 'Anna', 'grants survive a re-run');

select * from finish();
rollback;
