// The official JavaScript client against the local stack's auth service: sign up, password sign-in,
// refresh and its reuse rules, metadata update, Google sign-in with PKCE, password recovery with PKCE, sign
// out. Exits non-zero on the first failure.
import { createClient } from '@supabase/supabase-js';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import WebSocket from 'ws';

const stack = JSON.parse(readFileSync(join(process.env.VELORIA_STACK_DIR, 'client.json'), 'utf8'));
const client = () =>
  createClient(stack.url, stack.anon_key, {
    auth: { persistSession: false, autoRefreshToken: false, flowType: 'pkce' },
    realtime: { transport: WebSocket },
  });

const step = async (name, fn) => {
  try {
    await fn();
    console.log(`ok - ${name}`);
  } catch (e) {
    console.error(`not ok - ${name}\n${e.stack ?? e}`);
    process.exit(1);
  }
};

const supabase = client();
const email = `conformance-${randomUUID()}@example.test`;
const password = 'a long enough password';

await step('sign up gives a session and keeps the metadata', async () => {
  const { data, error } = await supabase.auth.signUp({
    email,
    password,
    options: { data: { name: 'Priscilla', username: 'Priscilla', journey_pending: true } },
  });
  assert.equal(error, null);
  assert.ok(data.session?.access_token);
  assert.equal(data.user.email, email);
  assert.equal(data.user.user_metadata.name, 'Priscilla');
});

await step('signing up twice is refused with the service message', async () => {
  const { error } = await client().auth.signUp({ email, password });
  assert.equal(error?.status, 422);
  assert.equal(error?.code, 'user_already_exists');
  assert.equal(error?.message, 'User already registered');
});

await step('a wrong password gives "Invalid login credentials"', async () => {
  const { data, error } = await client().auth.signInWithPassword({ email, password: 'not it at all' });
  assert.equal(data.session, null);
  assert.equal(error?.name, 'AuthApiError');
  assert.equal(error?.status, 400);
  assert.equal(error?.code, 'invalid_credentials');
  assert.equal(error?.message, 'Invalid login credentials');
});

let firstRefresh;
await step('password sign-in', async () => {
  const { data, error } = await supabase.auth.signInWithPassword({ email, password });
  assert.equal(error, null);
  assert.equal(data.user.email, email);
  assert.ok(data.session.expires_at > Date.now() / 1000);
  firstRefresh = data.session.refresh_token;
});

await step('refresh rotates the refresh token', async () => {
  const { data, error } = await supabase.auth.refreshSession();
  assert.equal(error, null);
  assert.ok(data.session.refresh_token);
  assert.notEqual(data.session.refresh_token, firstRefresh);
  assert.equal(data.user.email, email);
});

// The newest mail to an address in the stack's outbox, and the first link in it.
const mailLink = (to) => {
  const outbox = join(process.env.VELORIA_STACK_DIR, 'outbox');
  for (const name of readdirSync(outbox).filter((n) => n.endsWith('.eml')).sort().reverse()) {
    const text = readFileSync(join(outbox, name), 'utf8');
    if (text.includes(`To: ${to}\n`)) return text.match(/https?:\/\/\S+/)[0];
  }
  return null;
};

await step('a refresh answer lost in transit can be fetched again; older reuse ends the session', async () => {
  const lossy = client();
  const { data: first } = await lossy.auth.signInWithPassword({ email, password });
  const t0 = first.session.refresh_token;
  const { data: second } = await client().auth.refreshSession({ refresh_token: t0 });
  const t1 = second.session.refresh_token;
  const { data: third } = await client().auth.refreshSession({ refresh_token: t1 });
  assert.ok(third.session.refresh_token); // its answer is "lost": t2 is never used
  await new Promise((resolve) => setTimeout(resolve, 11000)); // past the reuse interval
  const again = await client().auth.refreshSession({ refresh_token: t1 });
  assert.equal(again.error, null);
  assert.equal(again.data.user.email, email);
  const leaked = await client().auth.refreshSession({ refresh_token: t0 });
  assert.equal(leaked.error?.status, 400);
  assert.equal(leaked.error?.code, 'refresh_token_already_used');
  const after = await client().auth.refreshSession({ refresh_token: again.data.session.refresh_token });
  assert.match(after.error?.message ?? '', /Invalid Refresh Token/);
});

await step('update user metadata merges keys', async () => {
  const { data, error } = await supabase.auth.updateUser({
    data: { journey_pending: false, favourite_verse: 'Micah 6:8' },
  });
  assert.equal(error, null);
  assert.deepEqual(data.user.user_metadata, {
    name: 'Priscilla',
    username: 'Priscilla',
    journey_pending: false,
    favourite_verse: 'Micah 6:8',
  });
  const { data: fresh } = await supabase.auth.getUser();
  assert.equal(fresh.user.user_metadata.favourite_verse, 'Micah 6:8');
});

await step('Google sign-in through the development page and a PKCE code exchange', async () => {
  const google = client();
  const { data, error } = await google.auth.signInWithOAuth({
    provider: 'google',
    options: { redirectTo: 'veloria://login-callback', scopes: 'email profile', skipBrowserRedirect: true },
  });
  assert.equal(error, null);
  const page = await fetch(data.url);
  assert.equal(page.status, 200);
  const flow = (await page.text()).match(/name="flow" value="([^"]+)"/)[1];
  const back = await fetch(new URL('callback', data.url), {
    method: 'POST',
    redirect: 'manual',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ flow, email: `google-${randomUUID()}@example.test`, name: 'Lois' }),
  });
  const location = back.headers.get('location');
  assert.match(location, /^veloria:\/\/login-callback\?code=/);
  const code = new URL(location).searchParams.get('code');
  const exchanged = await google.auth.exchangeCodeForSession(code);
  assert.equal(exchanged.error, null);
  assert.equal(exchanged.data.user.user_metadata.full_name, 'Lois');
  assert.equal(exchanged.data.user.app_metadata.provider, 'google');
});

await step('password recovery with PKCE: the link hands a code back, PASSWORD_RECOVERY, a new password', async () => {
  const owner = `recovery-${randomUUID()}@example.test`;
  assert.equal((await client().auth.signUp({ email: owner, password })).error, null);
  const recovering = client();
  const events = [];
  recovering.auth.onAuthStateChange((event) => events.push(event));
  const { error } = await recovering.auth.resetPasswordForEmail(owner, { redirectTo: 'veloria://login-callback' });
  assert.equal(error, null);
  const opened = await fetch(mailLink(owner), { redirect: 'manual' });
  assert.equal(opened.status, 303);
  const location = opened.headers.get('location');
  assert.match(location, /^veloria:\/\/login-callback\?code=/);
  const exchanged = await recovering.auth.exchangeCodeForSession(new URL(location).searchParams.get('code'));
  assert.equal(exchanged.error, null);
  assert.equal(exchanged.data.user.email, owner);
  assert.ok(events.includes('PASSWORD_RECOVERY'), events.join(','));
  const same = await recovering.auth.updateUser({ password });
  assert.equal(same.error?.status, 422);
  assert.equal(same.error?.code, 'same_password');
  assert.equal((await recovering.auth.updateUser({ password: 'a brand new password' })).error, null);
  const signedIn = await client().auth.signInWithPassword({ email: owner, password: 'a brand new password' });
  assert.equal(signedIn.error, null);
});

await step('sign out revokes the session', async () => {
  const { data: before } = await supabase.auth.getSession();
  const { error } = await supabase.auth.signOut();
  assert.equal(error, null);
  const { data: after } = await supabase.auth.getSession();
  assert.equal(after.session, null);
  const again = client();
  const { error: refreshError } = await again.auth.refreshSession({ refresh_token: before.session.refresh_token });
  assert.equal(refreshError?.status, 400);
  assert.match(refreshError?.message, /Invalid Refresh Token/);
});
