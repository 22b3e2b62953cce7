// The data API driven by the official JavaScript client, through the calls the app makes.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createClient } from '@supabase/supabase-js';
import WebSocket from 'ws';

const stack = JSON.parse(readFileSync(`${process.env.VELORIA_STACK_DIR}/client.json`, 'utf8'));
const client = () =>
  createClient(stack.url, stack.anon_key, {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime: { transport: WebSocket },
  });

const ok = ({ data, error }) => {
  assert.equal(error, null, JSON.stringify(error));
  return data;
};

async function person(name) {
  const sb = client();
  const email = `${name}-${Math.random().toString(36).slice(2)}@example.test`;
  const { data } = await sb.auth.signUp({ email, password: 'correct horse 1' });
  assert.ok(data.session, 'sign-up gives a session');
  const id = data.user.id;
  const username = `${name}-${id.slice(0, 8)}`;
  ok(await sb.from('profiles').upsert({ id, username }, { onConflict: 'id' }));
  return { sb, id, username };
}

const alice = await person('alice');
const bob = await person('bob');

// Posts with the author's name embedded through the named foreign key; or= for "public or mine".
const post = ok(
  await alice.sb.from('posts').insert({ user_id: alice.id, content: 'Grace and peace' }).select().single(),
);
assert.equal(post.content, 'Grace and peace');
ok(await bob.sb.from('posts').insert({ user_id: bob.id, content: 'Just mine', visibility: 'private' }));

const feed = ok(
  await alice.sb
    .from('posts')
    .select('*, profiles!posts_user_id_fkey(username)')
    .or(`visibility.eq.public,user_id.eq.${alice.id}`)
    .eq('is_deleted', false)
    .order('created_at', { ascending: false })
    .limit(50),
);
assert.ok(feed.some((p) => p.id === post.id && p.profiles.username === alice.username));
assert.ok(!feed.some((p) => p.content === 'Just mine'), "bob's private post stays hidden");

// Comments, then the count the trigger keeps on the post.
ok(await bob.sb.from('comments').insert({ post_id: post.id, user_id: bob.id, content: 'Amen' }));
const comments = ok(
  await alice.sb
    .from('comments')
    .select('id, content, profiles!comments_user_id_fkey(username)')
    .eq('post_id', post.id)
    .order('created_at', { ascending: true }),
);
assert.deepEqual(comments.map((c) => [c.content, c.profiles.username]), [['Amen', bob.username]]);

// Upsert on the conflict columns: the second write replaces the first.
const day = '2031-03-04';
for (const mood of ['tired', 'grateful'])
  ok(
    await alice.sb
      .from('faith_check_ins')
      .upsert({ user_id: alice.id, check_in_date: day, mood }, { onConflict: 'user_id,check_in_date' }),
  );
const checkIn = ok(
  await alice.sb.from('faith_check_ins').select('mood').eq('user_id', alice.id).eq('check_in_date', day).single(),
);
assert.equal(checkIn.mood, 'grateful');

// single() refuses zero rows; maybeSingle() gives null for none and the row for one.
const none = await alice.sb.from('faith_check_ins').select('mood').eq('check_in_date', '2031-01-01').single();
assert.equal(none.error?.code, 'PGRST116');
assert.equal(ok(await alice.sb.from('faith_check_ins').select().eq('check_in_date', '2031-01-01').maybeSingle()), null);
assert.equal(
  ok(await alice.sb.from('profiles').select('username').eq('id', alice.id).maybeSingle()).username,
  alice.username,
);

// Journal: insert, filters, paging with an exact count, update, delete; bob sees none of it.
const entries = ok(
  await alice.sb
    .from('journals')
    .insert([1, 2, 3].map((n) => ({ user_id: alice.id, title: `Entry ${n}`, content: `Text ${n}` })))
    .select('id, title'),
);
assert.equal(entries.length, 3);
const page = await alice.sb
  .from('journals')
  .select('title', { count: 'exact' })
  .gte('title', 'Entry 2')
  .order('title', { ascending: true })
  .range(0, 0);
assert.equal(page.error, null);
assert.deepEqual(page.data, [{ title: 'Entry 2' }]);
assert.equal(page.count, 2);
assert.deepEqual(ok(await bob.sb.from('journals').select('id').eq('user_id', alice.id)), []);

const updated = ok(
  await alice.sb.from('journals').update({ title: 'Renamed' }).eq('id', entries[0].id).select('title').single(),
);
assert.equal(updated.title, 'Renamed');
ok(await bob.sb.from('journals').delete().eq('id', entries[1].id));
ok(await alice.sb.from('journals').delete().in('id', [entries[2].id]));
const left = ok(await alice.sb.from('journals').select('title').lt('title', 'Z').order('title'));
assert.deepEqual(left.map((j) => j.title), ['Entry 2', 'Renamed']);

// Errors keep their codes.
const dup = await alice.sb.from('faith_check_ins').insert({ user_id: alice.id, check_in_date: day, mood: 'tired' });
assert.equal(dup.error?.code, '23505');
const foreign = await bob.sb.from('journals').insert({ user_id: alice.id, title: 'x' });
assert.equal(foreign.error?.code, '42501');
const unknown = await alice.sb.from('nosuch').select();
assert.equal(unknown.error?.code, 'PGRST205');

// Counts of embedded rows, as a feed reads them without the counter columns.
ok(await alice.sb.from('likes').insert({ post_id: post.id, user_id: alice.id }));
ok(await bob.sb.from('likes').insert({ post_id: post.id, user_id: bob.id }));
const counted = ok(
  await alice.sb.from('posts').select('id, likes(count), comments(count)').eq('id', post.id).single(),
);
assert.deepEqual(counted, { id: post.id, likes: [{ count: 2 }], comments: [{ count: 1 }] });
const total = ok(await alice.sb.from('likes').select('count()').eq('post_id', post.id));
assert.deepEqual(total, [{ count: 2 }]);

// Filters on an embed: with !inner only the parents that match; without it, the embed filtered.
const bobPost = ok(await bob.sb.from('posts').insert({ user_id: bob.id, content: 'Hope' }).select('id').single());
const byAlice = ok(
  await alice.sb
    .from('posts')
    .select('id, profiles!inner(username)')
    .eq('profiles.username', alice.username)
    .in('id', [post.id, bobPost.id]),
);
assert.deepEqual(byAlice, [{ id: post.id, profiles: { username: alice.username } }]);
const everyPost = ok(
  await alice.sb
    .from('posts')
    .select('id, profiles(username)')
    .eq('profiles.username', alice.username)
    .in('id', [post.id, bobPost.id])
    .order('created_at'),
);
assert.deepEqual(everyPost, [
  { id: post.id, profiles: { username: alice.username } },
  { id: bobPost.id, profiles: null },
]);
const bobsLikes = ok(
  await alice.sb
    .from('posts')
    .select('id, likes(user_id)')
    .eq('likes.user_id', bob.id)
    .eq('id', post.id)
    .single(),
);
assert.deepEqual(bobsLikes.likes, [{ user_id: bob.id }]);
const newestComment = ok(
  await alice.sb
    .from('posts')
    .select('id, comments(content)')
    .eq('id', post.id)
    .order('created_at', { referencedTable: 'comments', ascending: false })
    .limit(1, { referencedTable: 'comments' })
    .single(),
);
assert.deepEqual(newestComment.comments, [{ content: 'Amen' }]);
const notEmbedded = await alice.sb.from('posts').select('id').eq('profiles.username', 'x');
assert.equal(notEmbedded.error?.code, 'PGRST108');

// CSV.
const csv = await alice.sb.from('journals').select('title, content').eq('title', 'Entry 2').csv();
assert.equal(csv.error, null, JSON.stringify(csv.error));
assert.equal(csv.data, 'title,content\nEntry 2,Text 2');

// Functions: what the schema lets the API roles execute, nothing else.
const psql = (sql) =>
  execFileSync('psql', ['-h', `${process.env.VELORIA_STACK_DIR}/run`, '-U', 'postgres', '-d', 'veloria', '-tAc', sql]);
psql(`create or replace function public.conformance_add(a int, b int default 10) returns int
        language sql as 'select a + b';
      create or replace function public.conformance_words() returns table (word text, n int)
        language sql as $$ select * from (values ('grace', 1), ('peace', 2), ('hope, love', 3)) v $$;
      create or replace function public.conformance_hidden(a int) returns int language sql as 'select a';
      revoke execute on function public.conformance_hidden(int) from public, anon, authenticated;`);
await new Promise((resolve) => setTimeout(resolve, 1100)); // the server's schema snapshot may be a second old
assert.equal(ok(await alice.sb.rpc('conformance_add', { a: 2, b: 3 })), 5);
assert.equal(ok(await alice.sb.rpc('conformance_add', { a: 2 })), 12);
assert.equal(ok(await alice.sb.rpc('conformance_add', { a: 2 }, { get: true })), 12);
assert.deepEqual(ok(await alice.sb.rpc('conformance_words').gt('n', 1).order('n', { ascending: false })), [
  { word: 'hope, love', n: 3 },
  { word: 'peace', n: 2 },
]);
const wordsCsv = await alice.sb.rpc('conformance_words').select('word').csv();
assert.equal(wordsCsv.data, 'word\ngrace\npeace\n"hope, love"');
for (const [fn, args] of [
  ['conformance_hidden', { a: 1 }],
  ['conformance_add', { c: 1 }],
  ['conformance_add', {}],
  ['nosuch', {}],
  ['count_likes', {}],
]) {
  const refused = await alice.sb.rpc(fn, args);
  assert.equal(refused.error?.code, 'PGRST202', `${fn}: ${JSON.stringify(refused)}`);
  assert.equal(refused.status, 404);
}

console.log('rest conformance: ok');
