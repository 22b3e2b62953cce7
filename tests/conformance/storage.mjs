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

// Downloads with the token, folder listings, moves, signed URLs and removal, each under the folder policy.
const folderFile = `${id}/notes/a.jpg`;
const folderBytes = picture();
check(!(await avatars.upload(folderFile, folderBytes, { contentType: 'image/jpeg' })).error, 'upload into a folder');

const downloaded = await avatars.download(path);
check(!downloaded.error, `download: ${downloaded.error?.message}`);
check(Buffer.from(await downloaded.data.arrayBuffer()).equals(replacement), 'downloaded bytes differ');
const notTheirs = await other.client.storage.from('avatars').download(path);
check(notTheirs.error && !notTheirs.data, `foreign download: ${JSON.stringify(notTheirs)}`);

const listed = await avatars.list(id, { sortBy: { column: 'name', order: 'asc' } });
check(!listed.error, `list: ${listed.error?.message}`);
const names = listed.data.map((entry) => entry.name);
check(names.includes('notes') && names.includes(path.slice(id.length + 1)), `list names ${names}`);
const folder = listed.data.find((entry) => entry.name === 'notes');
check(folder.id === null && folder.metadata === null, `folder entry ${JSON.stringify(folder)}`);
const file = listed.data.find((entry) => entry.name === path.slice(id.length + 1));
check(file.id && file.metadata.size === replacement.length, `file entry ${JSON.stringify(file)}`);
const inFolder = await avatars.list(`${id}/notes`);
check(inFolder.data.length === 1 && inFolder.data[0].name === 'a.jpg', `folder list ${JSON.stringify(inFolder.data)}`);
const searched = await avatars.list(id, { search: 'NOTE' });
check(searched.data.map((e) => e.name).join() === 'notes', `search ${JSON.stringify(searched.data)}`);
const paged = await avatars.list(id, { limit: 1, offset: 1, sortBy: { column: 'name', order: 'desc' } });
check(paged.data.length === 1 && paged.data[0].name === [...names].sort().reverse()[1], `paged ${JSON.stringify(paged.data)}`);
const othersView = await other.client.storage.from('avatars').list(id);
check(!othersView.error && othersView.data.length === 0, `foreign list ${JSON.stringify(othersView)}`);

const movedTo = `${id}/moved/b.jpg`;
const moved = await avatars.move(folderFile, movedTo);
check(!moved.error && moved.data.message === 'Successfully moved', `move: ${JSON.stringify(moved)}`);
const afterMove = await avatars.download(movedTo);
check(Buffer.from(await afterMove.data.arrayBuffer()).equals(folderBytes), 'moved bytes differ');
check((await avatars.download(folderFile)).error, 'the old path still answers');
const stolen = await other.client.storage.from('avatars').move(movedTo, `${other.id}/b.jpg`);
check(stolen.error, 'a stranger moved the object');
const intoForeign = await avatars.move(movedTo, `${other.id}/b.jpg`);
check(intoForeign.error, 'moved into a foreign folder');
const escape = await avatars.move(movedTo, `${id}/../../b.jpg`);
check(escape.error, 'moved out of the bucket');

const signed = await avatars.createSignedUrl(movedTo, 60);
check(!signed.error, `sign: ${signed.error?.message}`);
const viaSigned = await fetch(signed.data.signedUrl); // no key: a signed URL carries its own permission
check(viaSigned.status === 200, `signed download ${viaSigned.status}`);
check(Buffer.from(await viaSigned.arrayBuffer()).equals(folderBytes), 'signed bytes differ');
const otherObject = signed.data.signedUrl.replace('moved/b.jpg', 'notes/a.jpg');
check((await fetch(otherObject)).status !== 200, 'a signed URL opened another object');
const forged = signed.data.signedUrl.replace(/token=.*/, 'token=x.y.z');
check((await fetch(forged)).status !== 200, 'a forged token opened the object');
const session = (await client.auth.getSession()).data.session.access_token;
const withSession = signed.data.signedUrl.replace(/token=.*/, `token=${session}`);
check((await fetch(withSession)).status !== 200, 'a session token opened the object as a signed URL');
const signedToken = new URL(signed.data.signedUrl).searchParams.get('token');
const asBearer = await fetch(`${stack.url}/rest/v1/profiles`, {
  headers: { apikey: stack.anon_key, authorization: `Bearer ${signedToken}` },
});
check(asBearer.status === 401, `a signed URL's token was taken as a session: ${asBearer.status}`);
check((await other.client.storage.from('avatars').createSignedUrl(movedTo, 60)).error, 'a stranger signed the object');
const several = await avatars.createSignedUrls([movedTo, `${id}/nothing.jpg`], 60);
check(!several.error && several.data.length === 2, `sign several: ${JSON.stringify(several)}`);
check(several.data[0].signedUrl && several.data[0].error === null, `first signed ${JSON.stringify(several.data[0])}`);
check(several.data[1].signedUrl === null && several.data[1].error, `missing signed ${JSON.stringify(several.data[1])}`);
check((await fetch(several.data[0].signedUrl)).status === 200, 'batch-signed download');

const foreignRemoval = await other.client.storage.from('avatars').remove([movedTo]);
check(!foreignRemoval.error && foreignRemoval.data.length === 0, `foreign remove ${JSON.stringify(foreignRemoval)}`);
const removed = await avatars.remove([movedTo, path]);
check(!removed.error && removed.data.map((o) => o.name).sort().join() === [movedTo, path].sort().join(), `remove ${JSON.stringify(removed)}`);
check((await avatars.download(movedTo)).error && (await fetch(signed.data.signedUrl)).status !== 200, 'removed object still served');
check((await avatars.list(id)).data.every((e) => e.name !== 'moved'), 'removed folder still listed');

console.log('storage conformance: ok');
