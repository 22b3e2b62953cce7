// The official JavaScript client on storage: an avatar uploaded as the profile editor does, read back through
// the public URL the client builds; the overwrite rule and the folder policy as the client reports them.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { randomBytes, randomUUID } from 'node:crypto';
import { createClient } from '@supabase/supabase-js';
import WebSocket from 'ws';

const stack = JSON.parse(readFileSync(join(process.env.VELORIA_STACK_DIR, 'client.json'), 'utf8'));

function check(condition, what) {
  if (!condition) throw new Error(what);
}

async function newUser() {
  const client = createClient(stack.url, stack.anon_key, {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime: { transport: WebSocket }, // Node 20 has none of its own; the client wants one even unused
  });
  const { data, error } = await client.auth.signUp({ email: `st-${randomUUID()}@example.com`, password: 'correct horse 1' });
  if (error) throw new Error(`sign-up: ${error.message}`);
  return { client, id: data.user.id };
}

function picture() {
  return Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), randomBytes(4096)]);
}

// "<user id>/avatar_<microseconds>.jpg"
let sequence = 0;
function avatarPath(userId) {
  return `${userId}/avatar_${Date.now() * 1000 + ++sequence}.jpg`;
}

async function readBack(client, path) {
  const { data } = client.storage.from('avatars').getPublicUrl(path);
  check(data.publicUrl === `${stack.url}/storage/v1/object/public/avatars/${path}`, `public URL ${data.publicUrl}`);
  const response = await fetch(data.publicUrl); // no key: as an image view loads it
  check(response.status === 200, `download ${path}: ${response.status} ${await response.clone().text()}`);
  return { response, bytes: Buffer.from(await response.arrayBuffer()) };
}

const { client, id } = await newUser();
const other = await newUser();
const avatars = client.storage.from('avatars');

// Bytes, with the profile editor's options.
const path = avatarPath(id);
const bytes = picture();
const uploaded = await avatars.upload(path, bytes, { contentType: 'image/jpeg', cacheControl: '3600', upsert: false });
check(!uploaded.error, `upload: ${uploaded.error?.message}`);
check(uploaded.data.path === path && uploaded.data.fullPath === `avatars/${path}`, `upload answer ${JSON.stringify(uploaded.data)}`);
const first = await readBack(client, path);
check(first.bytes.equals(bytes), 'downloaded bytes differ');
check(first.response.headers.get('content-type') === 'image/jpeg', `type ${first.response.headers.get('content-type')}`);
check(first.response.headers.get('cache-control') === 'max-age=3600', `cache ${first.response.headers.get('cache-control')}`);

// A Blob goes as a multipart form.
const blobPath = avatarPath(id);
const blobBytes = picture();
const blobUpload = await avatars.upload(blobPath, new Blob([blobBytes], { type: 'image/png' }), { cacheControl: '60' });
check(!blobUpload.error, `blob upload: ${blobUpload.error?.message}`);
const second = await readBack(client, blobPath);
check(second.bytes.equals(blobBytes), 'blob bytes differ');
check(second.response.headers.get('content-type') === 'image/png', `blob type ${second.response.headers.get('content-type')}`);
check(second.response.headers.get('cache-control') === 'max-age=60', `blob cache ${second.response.headers.get('cache-control')}`);

// Never overwritten without upsert; replaced with it.
const duplicate = await avatars.upload(path, picture(), { contentType: 'image/jpeg', upsert: false });
check(duplicate.error?.message === 'The resource already exists', `duplicate: ${duplicate.error?.message}`);
check(String(duplicate.error?.statusCode) === '409', `duplicate status ${duplicate.error?.statusCode}`);
check((await readBack(client, path)).bytes.equals(bytes), 'a refused upload changed the object');
const replacement = picture();
const upserted = await avatars.upload(path, replacement, { contentType: 'image/jpeg', upsert: true });
check(!upserted.error, `upsert: ${upserted.error?.message}`);
check((await readBack(client, path)).bytes.equals(replacement), 'upsert did not replace the object');

// Only under one's own folder.
const foreign = await avatars.upload(avatarPath(other.id), picture(), { contentType: 'image/jpeg' });
check(String(foreign.error?.statusCode) === '403', `foreign folder: ${JSON.stringify(foreign.error)}`);

// Pictures only.
const text = await avatars.upload(avatarPath(id), Buffer.from('hello'), { contentType: 'text/plain' });
check(String(text.error?.statusCode) === '415', `text upload: ${JSON.stringify(text.error)}`);

console.log('storage conformance: ok');
