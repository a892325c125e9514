import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { WebSocket } from 'ws';
import { parseFrame } from '../src/rsocket.js';
import { login, startDevStack, waitFor, type RunningDevStack } from './support/devstack.js';

let stack: RunningDevStack;
before(async () => {
  stack = await startDevStack(['--seed', 'empty']);
});
after(async () => {
  await stack.stop();
});

function frame(streamId: number, type: number, flags: number, body: Buffer): Buffer {
  const head = Buffer.alloc(6);
  head.writeUInt32BE(streamId, 0);
  head.writeUInt16BE((type << 10) | flags, 4);
  return Buffer.concat([head, body]);
}

function withMetadata(metadata: string, data: string): Buffer {
  const meta = Buffer.from(metadata);
  const length = Buffer.alloc(3);
  length.writeUIntBE(meta.length, 0, 3);
  return Buffer.concat([length, meta, Buffer.from(data)]);
}

function setupFrame(token: string): Buffer {
  const fixed = Buffer.alloc(12);
  fixed.writeUInt16BE(1, 0);
  fixed.writeUInt16BE(0, 2);
  fixed.writeUInt32BE(20000, 4);
  fixed.writeUInt32BE(90000, 8);
  const mime = Buffer.from('application/json');
  const mimes = Buffer.concat([Buffer.from([mime.length]), mime, Buffer.from([mime.length]), mime]);
  return frame(0, 0x01, 0x100, Buffer.concat([fixed, mimes, withMetadata(JSON.stringify({ token }), '')]));
}

function open(): Promise<WebSocket> {
  const ws = new WebSocket(`${stack.base.replace('http', 'ws')}/powersync/sync/stream`);
  return new Promise((resolve, reject) => {
    ws.once('open', () => resolve(ws));
    ws.once('error', reject);
  });
}

test('a stream whose request nests deeper than any request needs is refused as malformed, unparsed', async () => {
  const { token } = await login(stack, 'owner@demo.norvane.test');
  const sync = (await stack.call('GET', '/api/powersync/token', undefined, token)).body.token as string;
  const ws = await open();
  const answer = new Promise<Buffer>((resolve) => ws.once('message', (data: Buffer) => resolve(data)));
  ws.send(setupFrame(`Token ${sync}`));
  const initialN = Buffer.alloc(4);
  initialN.writeUInt32BE(10);
  ws.send(frame(1, 0x06, 0x100, Buffer.concat([initialN, withMetadata(JSON.stringify({ path: '/sync/stream' }), '['.repeat(512 * 1024))])));
  const parsed = parseFrame(await answer) as { type: number; streamId: number; message: string };
  assert.equal(parsed.type, 0x0b);
  assert.match(parsed.message, /PSYNC_S2002/);
  ws.close();
});

test('a stream with forged credentials gets an RSocket error naming the credentials code', async () => {
  const ws = await open();
  const answer = new Promise<Buffer>((resolve) => ws.once('message', (data: Buffer) => resolve(data)));
  ws.send(setupFrame('Token forged'));
  const initialN = Buffer.alloc(4);
  initialN.writeUInt32BE(10);
  ws.send(frame(1, 0x06, 0x100, Buffer.concat([initialN, withMetadata(JSON.stringify({ path: '/sync/stream' }), '{}')])));
  const parsed = parseFrame(await answer) as { type: number; streamId: number; message: string };
  assert.equal(parsed.type, 0x0b);
  assert.equal(parsed.streamId, 1);
  assert.match(parsed.message, /PSYNC_S2101/);
  ws.close();
});

test('keep-alives are answered', async () => {
  const ws = await open();
  ws.send(setupFrame('Token forged'));
  const answer = new Promise<Buffer>((resolve) => ws.once('message', (data: Buffer) => resolve(data)));
  ws.send(frame(0, 0x03, 0x80, Buffer.concat([Buffer.alloc(8), Buffer.from('ping')])));
  const parsed = parseFrame(await answer) as { type: number; respond: boolean; data: Buffer };
  assert.equal(parsed.type, 0x03);
  assert.equal(parsed.respond, false);
  assert.equal(parsed.data.toString(), 'ping');
  ws.close();
});

test('malformed frames and oversized messages cost the peer its connection, not the service', async () => {
  for (const payload of [Buffer.from([1, 2]), frame(1, 0x06, 0, Buffer.alloc(4)), Buffer.alloc(2 * 1024 * 1024)]) {
    const ws = await open();
    const closed = new Promise((resolve) => ws.once('close', resolve));
    ws.on('error', () => undefined);
    ws.send(payload);
    await closed;
  }
  assert.equal((await stack.call('GET', '/api/health')).status, 200);
});

function requestStream(streamId: number): Buffer {
  const initialN = Buffer.alloc(4);
  initialN.writeUInt32BE(1000);
  return frame(streamId, 0x06, 0x100, Buffer.concat([initialN, withMetadata(JSON.stringify({ path: '/sync/stream' }), '{}')]));
}

async function syncToken(): Promise<string> {
  const { token } = await login(stack, 'owner@demo.norvane.test');
  return (await stack.call('GET', '/api/powersync/token', undefined, token)).body.token;
}

const openStreams = async () => (await stack.call('GET', '/__test/stats')).body.openStreams as number;

/** Collects the frames of a socket and resolves when one matches. */
function frames(ws: WebSocket) {
  const seen: ReturnType<typeof parseFrame>[] = [];
  const waiters: [(f: ReturnType<typeof parseFrame>) => boolean, (f: ReturnType<typeof parseFrame>) => void][] = [];
  ws.on('message', (data: Buffer) => {
    const parsed = parseFrame(data);
    seen.push(parsed);
    for (const [match, resolve] of [...waiters]) if (match(parsed)) resolve(parsed);
  });
  return {
    next: (match: (f: ReturnType<typeof parseFrame>) => boolean) =>
      new Promise<ReturnType<typeof parseFrame>>((resolve) => {
        const found = seen.find(match);
        if (found) resolve(found);
        else waiters.push([match, resolve]);
      }),
  };
}

test('a REQUEST_STREAM on a live stream id is a connection error; both streams are released', { timeout: 30000 }, async () => {
  const ws = await open();
  const received = frames(ws);
  const closed = new Promise((resolve) => ws.once('close', resolve));
  ws.send(setupFrame(`Token ${await syncToken()}`));
  ws.send(requestStream(1));
  await received.next((f) => f.type === 0x0a && f.streamId === 1);
  assert.equal(await openStreams(), 1);
  ws.send(requestStream(1));
  const error = (await received.next((f) => f.type === 0x0b)) as { streamId: number; code: number };
  assert.deepEqual([error.streamId, error.code], [0, 0x101]);
  await closed;
  await waitFor('no stream left open', async () => (await openStreams()) === 0);
});

test('every stream of a connection that goes away is released', { timeout: 30000 }, async () => {
  const ws = await open();
  const received = frames(ws);
  ws.send(setupFrame(`Token ${await syncToken()}`));
  for (const id of [1, 3, 5]) ws.send(requestStream(id));
  for (const id of [1, 3, 5]) await received.next((f) => f.type === 0x0a && f.streamId === id);
  assert.equal(await openStreams(), 3);
  ws.terminate();
  await waitFor('no stream left open', async () => (await openStreams()) === 0);
});
