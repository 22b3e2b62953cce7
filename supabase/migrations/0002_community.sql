-- The community: posts, comments, likes, reports, and the activity notifications the database writes for
-- them. Posts and comments are only ever marked deleted, never removed, by the app.

create table public.posts (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid()
    constraint posts_user_id_fkey references public.profiles (id) on delete cascade,
  content text not null,
  type text not null default 'general',
  visibility text not null default 'public' check (visibility in ('public', 'private')),
  is_deleted boolean not null default false,
  likes_count integer not null default 0,
  comments_count integer not null default 0,
  created_at timestamptz not null default now(),
  updated_at timestamp
);
create index posts_created_at_idx on public.posts (created_at desc);
create index posts_user_id_idx on public.posts (user_id, created_at desc);

create table public.comments (
  id uuid primary key default gen_random_uuid(),
  post_id uuid not null references public.posts (id) on delete cascade,
  user_id uuid not null default auth.uid()
    constraint comments_user_id_fkey references public.profiles (id) on delete cascade,
  content text not null,
  is_deleted boolean not null default false,
  created_at timestamptz not null default now(),
  updated_at timestamp
);
create index comments_post_id_idx on public.comments (post_id, created_at);

-- One like per user and post: a toggle that races itself cannot leave two.
create table public.likes (
  id uuid primary key default gen_random_uuid(),
  post_id uuid not null references public.posts (id) on delete cascade,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  created_at timestamptz not null default now(),
  unique (post_id, user_id)
);
create index likes_user_id_idx on public.likes (user_id);

create table public.reports (
  id uuid primary key default gen_random_uuid(),
  reporter_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  target_type text not null check (target_type in ('post', 'comment')),
  target_id uuid not null,
  reason text not null,
  details text,
  created_at timestamptz not null default now()
);

create table public.activity_notifications (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  actor_id uuid references auth.users (id) on delete cascade,
  post_id uuid references public.posts (id) on delete cascade,
  type text not null,
  message text not null,
  is_read boolean not null default false,
  created_at timestamptz not null default now()
);
create index activity_notifications_user_idx on public.activity_notifications (user_id, created_at desc);

-- Row-level security ------------------------------------------------------------------------------------

alter table public.posts enable row level security;
alter table public.comments enable row level security;
alter table public.likes enable row level security;
alter table public.reports enable row level security;
alter table public.activity_notifications enable row level security;

create policy "Public posts and one's own are visible" on public.posts
  for select to anon, authenticated
  using (visibility = 'public' or user_id = (select auth.uid()));
create policy "Users post as themselves" on public.posts
  for insert to authenticated with check (user_id = (select auth.uid()));
create policy "Users edit their own posts" on public.posts
  for update to authenticated
  using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));

-- Comments and likes follow the visibility of their post.
create policy "Comments of visible posts are readable" on public.comments
  for select to authenticated
  using (exists (select 1 from public.posts p
                  where p.id = post_id and (p.visibility = 'public' or p.user_id = (select auth.uid()))));
create policy "Users comment as themselves on visible posts" on public.comments
  for insert to authenticated
  with check (user_id = (select auth.uid())
              and exists (select 1 from public.posts p
                           where p.id = post_id
                             and (p.visibility = 'public' or p.user_id = (select auth.uid()))));
create policy "Users edit their own comments" on public.comments
  for update to authenticated
  using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));

create policy "Likes of visible posts are readable" on public.likes
  for select to authenticated
  using (exists (select 1 from public.posts p
                  where p.id = post_id and (p.visibility = 'public' or p.user_id = (select auth.uid()))));
create policy "Users like visible posts as themselves" on public.likes
  for insert to authenticated
  with check (user_id = (select auth.uid())
              and exists (select 1 from public.posts p
                           where p.id = post_id
                             and (p.visibility = 'public' or p.user_id = (select auth.uid()))));
create policy "Users remove their own likes" on public.likes
  for delete to authenticated using (user_id = (select auth.uid()));

create policy "Users report as themselves" on public.reports
  for insert to authenticated with check (reporter_id = (select auth.uid()));

create policy "Addressees read their notifications" on public.activity_notifications
  for select to authenticated using (user_id = (select auth.uid()));
create policy "Addressees mark their notifications read" on public.activity_notifications
  for update to authenticated
  using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));

-- Grants. Column lists keep the counters, authorship and creation times in the database's hands, and leave
-- an addressee nothing to change on a notification but is_read.
revoke all on public.posts, public.comments, public.likes, public.reports, public.activity_notifications
  from anon, authenticated;
grant select on public.posts, public.comments, public.likes, public.activity_notifications to anon;
grant select on public.posts, public.comments, public.likes, public.activity_notifications to authenticated;
grant insert (user_id, content, type, visibility, is_deleted) on public.posts to authenticated;
grant update (content, type, visibility, is_deleted, updated_at) on public.posts to authenticated;
grant insert (post_id, user_id, content, is_deleted) on public.comments to authenticated;
grant update (content, is_deleted, updated_at) on public.comments to authenticated;
grant insert (post_id, user_id), delete on public.likes to authenticated;
grant insert (reporter_id, target_type, target_id, reason, details) on public.reports to authenticated;
grant update (is_read) on public.activity_notifications to authenticated;
grant all on public.posts, public.comments, public.likes, public.reports, public.activity_notifications
  to service_role;

-- Counters ---------------------------------------------------------------------------------------------
-- likes_count and comments_count follow the rows (deleted comments do not count). They run as the
-- table owner because a liker may not update someone else's post.

create function public.count_likes() returns trigger
language plpgsql
security definer
set search_path = ''
as $$
begin
  if tg_op = 'INSERT' then
    update public.posts set likes_count = likes_count + 1 where id = new.post_id;
  else
    update public.posts set likes_count = greatest(likes_count - 1, 0) where id = old.post_id;
  end if;
  return null;
end
$$;

create trigger likes_count
  after insert or delete on public.likes
  for each row execute function public.count_likes();

create function public.count_comments() returns trigger
language plpgsql
security definer
set search_path = ''
as $$
declare
  delta integer := 0;
  post uuid := coalesce(new.post_id, old.post_id);
begin
  if tg_op = 'INSERT' then
    delta := case when new.is_deleted then 0 else 1 end;
  elsif tg_op = 'DELETE' then
    delta := case when old.is_deleted then 0 else -1 end;
  elsif old.is_deleted <> new.is_deleted then
    delta := case when new.is_deleted then -1 else 1 end;
  end if;
  if delta <> 0 then
    update public.posts set comments_count = greatest(comments_count + delta, 0) where id = post;
  end if;
  return null;
end
$$;

create trigger comments_count
  after insert or delete or update of is_deleted on public.comments
  for each row execute function public.count_comments();

-- Activity notifications ---------------------------------------------------------------------------------
-- Written by the database as the table owner (nobody may insert them through the API). Nobody is told
-- about their own actions.

create schema if not exists private;
revoke all on schema private from public, anon, authenticated;

-- The name shown in a notification: the actor's profile username, else "Someone".
create function private.actor_name(actor uuid) returns text
language sql stable
set search_path = ''
as $$
  select coalesce((select nullif(btrim(p.username), '') from public.profiles p where p.id = actor), 'Someone')
$$;

-- A new public post alerts only the users who switched new-post alerts on (metadata community_posts is
-- the boolean true), so the table does not grow with users x posts.
create function public.notify_new_post() returns trigger
language plpgsql
security definer
set search_path = ''
as $$
begin
  if new.visibility <> 'public' or new.is_deleted then
    return null;
  end if;
  insert into public.activity_notifications (user_id, actor_id, post_id, type, message)
  select u.id, new.user_id, new.id, 'new_post',
         private.actor_name(new.user_id) || ' shared ' ||
           case new.type
             when 'prayer' then 'a prayer request'
             when 'praise' then 'a praise report'
             when 'reflection' then 'a reflection'
             else 'a new post'
           end || '.'
    from auth.users u
   where u.id <> new.user_id
     and u.deleted_at is null
     and u.raw_user_meta_data -> 'community_posts' = 'true'::jsonb;
  return null;
end
$$;

create trigger posts_notify_new_post
  after insert on public.posts
  for each row execute function public.notify_new_post();

-- A like or a comment tells the post's author. A like is told once per liker and post, so unliking and
-- liking again does not repeat the alert.
create function public.notify_post_author() returns trigger
language plpgsql
security definer
set search_path = ''
as $$
declare
  author uuid;
begin
  select p.user_id into author from public.posts p where p.id = new.post_id and not p.is_deleted;
  if author is null or author = new.user_id then
    return null;
  end if;
  if tg_table_name = 'likes' and exists (
       select 1 from public.activity_notifications n
        where n.user_id = author and n.actor_id = new.user_id and n.post_id = new.post_id and n.type = 'like') then
    return null;
  end if;
  insert into public.activity_notifications (user_id, actor_id, post_id, type, message)
  values (author, new.user_id, new.post_id,
          case tg_table_name when 'likes' then 'like' else 'comment' end,
          private.actor_name(new.user_id) ||
            case tg_table_name when 'likes' then ' liked your post.' else ' commented on your post.' end);
  return null;
end
$$;

create trigger likes_notify_author
  after insert on public.likes
  for each row execute function public.notify_post_author();

create trigger comments_notify_author
  after insert on public.comments
  for each row when (not new.is_deleted)
  execute function public.notify_post_author();

revoke all on function public.count_likes(), public.count_comments(), public.notify_new_post(),
  public.notify_post_author(), private.actor_name(uuid)
  from public, anon, authenticated;

-- Realtime: the feed, comment threads and activity alerts are pushed to subscribers. On a hosted project
-- the publication already exists and may already list some of the tables.
do $$
declare
  t text;
begin
  if not exists (select 1 from pg_publication where pubname = 'supabase_realtime') then
    create publication supabase_realtime;
  end if;
  foreach t in array array['posts', 'likes', 'comments', 'activity_notifications']
  loop
    if not exists (select 1 from pg_publication_tables
                    where pubname = 'supabase_realtime' and schemaname = 'public' and tablename = t) then
      execute format('alter publication supabase_realtime add table public.%I', t);
    end if;
  end loop;
end
$$;
