-- Profile pictures: a public bucket; each signed-in user writes only under their own user id's folder
-- ("<user id>/avatar_<microseconds>.jpg"). Pictures up to 5 MiB, common image types only.

insert into storage.buckets (id, name, public, file_size_limit, allowed_mime_types)
values ('avatars', 'avatars', true, 5242880,
        array['image/jpeg', 'image/png', 'image/webp', 'image/gif'])
on conflict (id) do nothing;

-- On a hosted project the policies may have been made by hand already: replace them.
drop policy if exists "Users read their own avatar folder" on storage.objects;
drop policy if exists "Users upload avatars to their own folder" on storage.objects;
drop policy if exists "Users replace avatars in their own folder" on storage.objects;
drop policy if exists "Users delete avatars in their own folder" on storage.objects;

create policy "Users read their own avatar folder" on storage.objects
  for select to authenticated
  using (bucket_id = 'avatars' and (storage.foldername(name))[1] = (select auth.uid())::text);
create policy "Users upload avatars to their own folder" on storage.objects
  for insert to authenticated
  with check (bucket_id = 'avatars' and (storage.foldername(name))[1] = (select auth.uid())::text);
create policy "Users replace avatars in their own folder" on storage.objects
  for update to authenticated
  using (bucket_id = 'avatars' and (storage.foldername(name))[1] = (select auth.uid())::text)
  with check (bucket_id = 'avatars' and (storage.foldername(name))[1] = (select auth.uid())::text);
create policy "Users delete avatars in their own folder" on storage.objects
  for delete to authenticated
  using (bucket_id = 'avatars' and (storage.foldername(name))[1] = (select auth.uid())::text);
