// The data API driven by the official JavaScript client, through the calls the app makes.
import assert from 'node:assert/strict';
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

console.log('rest conformance: ok');
