-- Activity ids are built from predictable parts (user, kind, identity, day), so with a global key one user
-- could take another's id first and block that user's sync for good. The key is per user.
alter table public.faith_activity drop constraint faith_activity_pkey;
alter table public.faith_activity add primary key (user_id, id);

-- A deleted post stays in the table for its counters and its author's undo, but nobody else reads it.
drop policy "Public posts and one's own are visible" on public.posts;
create policy "Public posts and one's own are visible" on public.posts
  for select to anon, authenticated
  using ((visibility = 'public' and not is_deleted) or user_id = (select auth.uid()));
