-- Avatar uploads: a signed-in user writes only under their own user id's folder of the avatars bucket.
begin;
\ir helpers/setup.psql
select plan(7);

select tests.create_user('Anna') as anna, tests.create_user('Ben') as ben \gset

select results_eq($$ select public, file_size_limit from storage.buckets where id = 'avatars' $$,
                  $$ values (true, 5242880::bigint) $$, 'avatars is a public bucket limited to 5 MiB');

select tests.authenticate_as(:'anna');
select lives_ok(format('insert into storage.objects (bucket_id, name) values (%L, %L)', 'avatars', :'anna' || '/avatar_1.jpg'),
                'a user uploads into their own folder');
select ok((select owner = :'anna' from storage.objects), 'the upload is owned by its uploader');

-- Table of paths that are not the user's own folder.
select throws_ok(format('insert into storage.objects (bucket_id, name) values (%L, %L)', 'avatars', path),
                 '42501', null, 'refused: ' || label)
  from (values (:'ben' || '/avatar_1.jpg', 'another user''s folder'),
               ('avatar_1.jpg', 'the bucket''s root'),
               ('x/' || :'anna' || '/avatar_1.jpg', 'own id as a deeper folder')) as t(path, label);

select tests.authenticate_as(:'ben');
select is(tests.visible('storage.objects')
          + tests.affected($$ update storage.objects set metadata = '{"size": 1}' $$)
          + tests.affected($$ delete from storage.objects $$), 0::bigint,
          'others neither list, replace nor delete someone''s avatar');

select * from finish();
rollback;
