-- Each user's own records: profile, faith activity, check-ins, journal, planner, saved verses, feedback.
-- Every row belongs to one account; row-level security lets a user read and write only their own rows.
-- User ids are uuids (the JSON API shows them as text); local "updated_at" times the app writes without a
-- zone are kept as timestamp, UTC times as timestamptz, day keys as date.

-- profiles ---------------------------------------------------------------------------------------------

create table public.profiles (
  id uuid primary key default auth.uid() references auth.users (id) on delete cascade,
  username text,
  bio text default 'Focus • Faith • Fellowship',
  avatar_url text,
  updated_at timestamp
);

alter table public.profiles enable row level security;

create policy "Signed-in users read every profile" on public.profiles
  for select to authenticated using (true);
create policy "Users create their own profile" on public.profiles
  for insert to authenticated with check (id = (select auth.uid()));
create policy "Users update their own profile" on public.profiles
  for update to authenticated
  using (id = (select auth.uid())) with check (id = (select auth.uid()));

-- faith activity and the older streak table ------------------------------------------------------------

create table public.faith_activity (
  id text primary key,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  kind text not null,
  amount integer not null default 1,
  activity_date date not null,
  created_at timestamptz not null default now()
);
create index faith_activity_user_id_idx on public.faith_activity (user_id, id desc);

-- Filled by earlier releases; the app only reads it.
create table public.bible_streaks (
  user_id uuid primary key references auth.users (id) on delete cascade,
  last_read_date date,
  current_streak integer not null default 0,
  longest_streak integer not null default 0,
  updated_at timestamptz not null default now()
);

create table public.faith_check_ins (
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  check_in_date date not null,
  mood text not null,
  verse_reference text,
  verse_text text,
  updated_at timestamp,
  created_at timestamptz not null default now(),
  primary key (user_id, check_in_date)
);
create index faith_check_ins_mood_idx on public.faith_check_ins (user_id, mood, check_in_date desc);

-- journal ----------------------------------------------------------------------------------------------

create table public.journals (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  title text not null default 'Untitled Journal',
  content text not null default '',
  category text,
  folder text not null default 'My Notebook',
  updated_at timestamptz,
  created_at timestamptz not null default now()
);
create index journals_user_id_idx on public.journals (user_id, created_at desc);
create index journals_folder_idx on public.journals (user_id, folder);

-- "My Notebook" is the default notebook and has no row here.
create table public.journal_notebooks (
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  name text not null check (btrim(name) <> '' and char_length(name) <= 60),
  created_at timestamptz not null default now(),
  primary key (user_id, name)
);

-- A notebook that still holds entries cannot be deleted, including entries that the deleting device has
-- not loaded yet. Deleting the account itself removes both, so the check skips owners that are gone.
create function public.refuse_nonempty_notebook_delete() returns trigger
language plpgsql
security definer
set search_path = ''
as $$
begin
  if exists (select 1 from auth.users u where u.id = old.user_id)
     and exists (select 1 from public.journals j where j.user_id = old.user_id and j.folder = old.name) then
    raise exception 'notebook "%" still holds journal entries', old.name
      using errcode = 'foreign_key_violation',
            hint = 'Move or delete its entries first.';
  end if;
  return old;
end
$$;

create trigger journal_notebooks_refuse_nonempty_delete
  before delete on public.journal_notebooks
  for each row execute function public.refuse_nonempty_notebook_delete();

-- Renaming a notebook takes its entries along; otherwise they would be left under a name that no longer
-- exists.
create function public.move_entries_to_renamed_notebook() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  update public.journals set folder = new.name
   where user_id = old.user_id and folder = old.name;
  return new;
end
$$;

create trigger journal_notebooks_move_entries_on_rename
  after update of name on public.journal_notebooks
  for each row when (old.name is distinct from new.name)
  execute function public.move_entries_to_renamed_notebook();

-- planner ----------------------------------------------------------------------------------------------

create table public.tasks (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  title text not null,
  task_date date not null,
  is_done boolean not null default false,
  priority text,
  scheduled_time text,
  created_at timestamptz not null default now()
);
create index tasks_user_date_idx on public.tasks (user_id, task_date, created_at desc);

create table public.planner_days (
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  plan_date date not null,
  daily_focus text not null default '',
  devotion text not null default '',
  gratitude_1 text not null default '',
  gratitude_2 text not null default '',
  gratitude_3 text not null default '',
  priority_1 text not null default '',
  priority_2 text not null default '',
  priority_3 text not null default '',
  reflection text not null default '',
  dreams text not null default '',
  updated_at timestamp,
  created_at timestamptz not null default now(),
  primary key (user_id, plan_date)
);

-- saved verses -----------------------------------------------------------------------------------------

create table public.saved_verses (
  id text primary key,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  reference text not null,
  verse_text text not null default '',
  note text not null default '',
  created_at timestamp not null default localtimestamp,
  is_highlighted boolean not null default false,
  highlight_color text not null default 'burgundy'
);
create index saved_verses_user_id_idx on public.saved_verses (user_id, created_at desc);

-- feedback ---------------------------------------------------------------------------------------------

create table public.app_feedback (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  type text not null check (type in ('problem', 'suggestion')),
  message text not null,
  app_version text,
  created_at timestamptz not null default now()
);

alter table public.app_feedback enable row level security;
create policy "Users send feedback as themselves" on public.app_feedback
  for insert to authenticated with check (user_id = (select auth.uid()));

-- Rows owned through user_id: full access to one's own rows, nothing else.
do $$
declare
  t text;
begin
  foreach t in array array['faith_activity', 'faith_check_ins', 'journals', 'journal_notebooks', 'tasks',
                           'planner_days', 'saved_verses']
  loop
    execute format('alter table public.%I enable row level security', t);
    execute format('create policy "Users manage their own rows" on public.%I for all to authenticated '
                   'using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()))', t);
  end loop;
end
$$;

alter table public.bible_streaks enable row level security;
create policy "Users read their own streak" on public.bible_streaks
  for select to authenticated using (user_id = (select auth.uid()));

-- Grants: the platform opens new tables to every API role; narrow them to what each table needs. anon keeps
-- select everywhere so signed-out reads come back empty (row-level security) rather than as errors.
revoke all on public.profiles, public.faith_activity, public.bible_streaks, public.faith_check_ins,
  public.journals, public.journal_notebooks, public.tasks, public.planner_days, public.saved_verses,
  public.app_feedback
  from anon, authenticated;
grant select on public.profiles, public.faith_activity, public.bible_streaks, public.faith_check_ins,
  public.journals, public.journal_notebooks, public.tasks, public.planner_days, public.saved_verses
  to anon;
grant select, insert, update on public.profiles to authenticated;
grant select on public.bible_streaks to authenticated;
grant select, insert, update, delete on public.faith_activity, public.faith_check_ins, public.journals,
  public.journal_notebooks, public.tasks, public.planner_days, public.saved_verses
  to authenticated;
grant insert on public.app_feedback to authenticated;
grant all on public.profiles, public.faith_activity, public.bible_streaks, public.faith_check_ins,
  public.journals, public.journal_notebooks, public.tasks, public.planner_days, public.saved_verses,
  public.app_feedback
  to service_role;

revoke all on function public.refuse_nonempty_notebook_delete(), public.move_entries_to_renamed_notebook()
  from public, anon, authenticated;
