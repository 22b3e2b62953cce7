// The official JavaScript client on the app's three kinds of realtime channel against the local stack.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { randomUUID } from 'node:crypto';
import { createClient } from '@supabase/supabase-js';
import WebSocket from 'ws';

const stack = JSON.parse(readFileSync(join(process.env.VELORIA_STACK_DIR, 'client.json'), 'utf8'));
const clients = [];

function newClient() {
  const client = createClient(stack.url, stack.anon_key, {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime: { transport: WebSocket },
  });
  clients.push(client);
  return client;
}

async function newUser() {
  const client = newClient();
  const { data, error } = await client.auth.signUp({
    email: `rt-${randomUUID()}@example.com`,
    password: 'correct horse 1',
  });
  if (error) throw new Error(`sign-up: ${error.message}`);
  const id = data.user.id;
  const profile = await client.from('profiles').insert({ id, username: `rt-${id.slice(0, 6)}` });
  if (profile.error) throw new Error(`profile: ${profile.error.message}`);
  return { client, id };
}

function within(ms, what, promise) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`timed out: ${what}`)), ms); }),
  ]).finally(() => clearTimeout(timer));
}

function subscribed(channel) {
  return within(10000, `subscribe ${channel.topic}`, new Promise((resolve, reject) => {
    channel.subscribe((status, err) => {
      if (status === 'SUBSCRIBED') resolve();
      else if (status === 'CHANNEL_ERROR' || status === 'TIMED_OUT') reject(new Error(`${channel.topic}: ${status} ${err ?? ''}`));
    });
  }));
}

// Collects a channel's payloads and lets the test wait for one that matches.
function recorder() {
  const seen = [];
  const waiters = [];
  return {
    seen,
    push(payload) {
      seen.push(payload);
      for (const w of [...waiters]) if (w.test(payload)) { waiters.splice(waiters.indexOf(w), 1); w.resolve(payload); }
    },
    next(what, test) {
      const found = seen.find(test);
      if (found) return Promise.resolve(found);
      return within(10000, what, new Promise((resolve) => waiters.push({ test, resolve })));
    },
  };
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

async function main() {
  const alice = await newUser();
  const bob = await newUser();

  // Alice's shell: her activity notifications.
  const activity = recorder();
  const activityChannel = alice.client.channel(`activity-${alice.id}`).on('postgres_changes',
    { event: 'INSERT', schema: 'public', table: 'activity_notifications', filter: `user_id=eq.${alice.id}` },
    (p) => activity.push(p));
  await subscribed(activityChannel);

  // Bob's feed: every change of posts, likes and comments.
  const feed = recorder();
  const feedChannel = bob.client.channel('community-feed');
  for (const table of ['posts', 'likes', 'comments'])
    feedChannel.on('postgres_changes', { event: '*', schema: 'public', table }, (p) => feed.push(p));
  await subscribed(feedChannel);

  const post = await alice.client.from('posts').insert({ content: 'Grace upon grace' }).select().single();
  check(!post.error, `post: ${post.error?.message}`);
  const other = await alice.client.from('posts').insert({ content: 'Another' }).select().single();
  check(!other.error, `post: ${other.error?.message}`);

  // Alice's comment page of her first post.
  const thread = recorder();
  const threadChannel = alice.client.channel(`comments-realtime-${post.data.id}`).on('postgres_changes',
    { event: '*', schema: 'public', table: 'comments', filter: `post_id=eq.${post.data.id}` },
    (p) => thread.push(p));
  await subscribed(threadChannel);

  const seenPost = await feed.next('post in the feed', (p) => p.table === 'posts' && p.new.id === post.data.id);
  check(seenPost.eventType === 'INSERT' && seenPost.new.content === 'Grace upon grace', 'post payload');

  const like = await bob.client.from('likes').insert({ post_id: post.data.id }).select().single();
  check(!like.error, `like: ${like.error?.message}`);
  await feed.next('like in the feed', (p) => p.table === 'likes' && p.new.id === like.data.id);
  const liked = await activity.next('like notification', (p) => p.new.type === 'like');
  check(liked.new.user_id === alice.id && liked.new.post_id === post.data.id, 'like notification payload');

  const elsewhere = await bob.client.from('comments').insert({ post_id: other.data.id, content: 'elsewhere' });
  check(!elsewhere.error, `comment: ${elsewhere.error?.message}`);
  const comment = await bob.client.from('comments').insert({ post_id: post.data.id, content: 'Amen' }).select().single();
  check(!comment.error, `comment: ${comment.error?.message}`);
  const arrived = await thread.next('comment in its thread', (p) => p.new.id === comment.data.id);
  check(arrived.eventType === 'INSERT' && arrived.new.content === 'Amen', 'comment payload');
  await activity.next('comment notification', (p) => p.new.type === 'comment');

  const edited = await bob.client.from('comments').update({ content: 'Amen!' }).eq('id', comment.data.id);
  check(!edited.error, `edit: ${edited.error?.message}`);
  const update = await thread.next('comment edit', (p) => p.eventType === 'UPDATE');
  check(update.new.content === 'Amen!' && update.old.id === comment.data.id, 'update payload');
  check(thread.seen.every((p) => p.new.post_id === undefined || p.new.post_id === post.data.id),
    'a comment on another post reached the thread');
  check(activity.seen.every((p) => p.new.user_id === alice.id), 'someone else\'s notification reached Alice');

  // Every filter operator, one listener each, on a post of Alice's: the matching ones hear it, the others
  // stay silent (checked once a later post has reached the always-matching listener).
  const marker = `Hope ${randomUUID()}`;
  const operators = [
    [`content=eq.${marker}`, true],
    [`content=neq.${marker}`, false],
    [`content=lt.${marker}~`, true],
    [`content=lte.${marker}`, true],
    [`content=gt.${marker}`, false],
    [`content=gte.${marker}`, true],
    [`content=in.(a, "${marker}")`, true],
    ['likes_count=lt.10', true],
    ['likes_count=gt.0', false],
    ['likes_count=in.(1,2)', false],
  ];
  const heard = operators.map(() => recorder());
  const operatorChannel = alice.client.channel('operators');
  operators.forEach(([filter], i) => operatorChannel.on('postgres_changes',
    { event: 'INSERT', schema: 'public', table: 'posts', filter }, (p) => heard[i].push(p)));
  const everything = recorder();
  operatorChannel.on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'posts' }, (p) => everything.push(p));
  await subscribed(operatorChannel);
  const probe = await alice.client.from('posts').insert({ content: marker }).select().single();
  check(!probe.error, `post: ${probe.error?.message}`);
  const after = await alice.client.from('posts').insert({ content: `after ${marker}` }).select().single();
  check(!after.error, `post: ${after.error?.message}`);
  await everything.next('the later post', (p) => p.new.id === after.data.id);
  operators.forEach(([filter, matches], i) => {
    const got = heard[i].seen.some((p) => p.new.id === probe.data.id);
    check(got === matches, `${filter}: ${got ? 'heard' : 'missed'} the post`);
  });

  // Leaving is acknowledged.
  check(await threadChannel.unsubscribe() === 'ok', 'unsubscribe');
  console.log('realtime conformance: ok');
}

main()
  .then(async () => {
    for (const c of clients) await c.removeAllChannels();
    process.exit(0);
  })
  .catch((e) => {
    console.error(e);
    process.exit(1);
  });
