import assert from 'node:assert/strict';
import { request } from 'node:http';
import { connect } from 'node:net';
import { after, before, describe, test } from 'node:test';
import { WebSocket } from 'ws';
import { login, startDevStack, type RunningDevStack } from './support/devstack.js';

let stack: RunningDevStack;
before(async () => {
  // Short request deadlines, so that the tests of them wait little; every other request here is quick.
  stack = await startDevStack(['--seed', 'empty', '--header-timeout-ms', '1000', '--body-timeout-ms', '1000']);
});
after(async () => {
  await stack.stop();
});

const MiB = 1024 * 1024;

/** A JSON body of about `bytes` that the write endpoint would accept if it read it. */
function largeOps(bytes: number): Buffer {
  return Buffer.from(JSON.stringify({ ops: [{ op: 'PUT', table: 'Company', id: 'flood', data: { name: 'x'.repeat(bytes) } }] }));
}

/** A raw request, so that the Host header and the body's framing are ours to choose. */
function raw(options: { path: string; method?: string; headers?: Record<string, string>; body?: Buffer; chunked?: boolean }) {
  return new Promise<{ status: number; headers: Record<string, unknown>; body: string }>((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port: stack.port, path: options.path, method: options.method ?? 'GET', headers: options.headers }, (res) => {
      let body = '';
      res.setEncoding('utf8');
      res.on('data', (chunk: string) => (body += chunk));
      res.on('end', () => resolve({ status: res.statusCode!, headers: res.headers, body }));
    });
    req.on('error', reject);
    if (options.body && options.chunked) {
      // Sent in pieces without a declared length: the limit must hold while reading.
      for (let offset = 0; offset < options.body.length; offset += MiB) req.write(options.body.subarray(offset, offset + MiB));
      req.end();
    } else {
      req.end(options.body);
    }
  });
}

describe('unauthenticated load', () => {
  test('a flood of large bodies without a session is answered 401 unread; memory stays flat', async (t) => {
    const requests = 96;
    const parallel = 8;
    const body = largeOps(8 * MiB);
    const statuses = new Map<number, number>();
    await stack.call('GET', '/api/health');
    const rssBefore = stack.rssBytes();
    const started = performance.now();
    let sent = 0;
    await Promise.all(
      Array.from({ length: parallel }, async () => {
        while (sent < requests) {
          sent++;
          const res = await raw({
            path: '/api/powersync/write',
            method: 'POST',
            headers: { 'content-type': 'application/json', authorization: 'Bearer not-a-session' },
            body,
          });
          statuses.set(res.status, (statuses.get(res.status) ?? 0) + 1);
        }
      }),
    );
    const seconds = (performance.now() - started) / 1000;
    const grownMiB = (stack.rssBytes() - rssBefore) / MiB;
    t.diagnostic(`${requests} × ${(body.length / MiB).toFixed(0)} MiB in ${seconds.toFixed(1)} s; resident memory grew ${grownMiB.toFixed(1)} MiB`);
    assert.deepEqual([...statuses], [[401, requests]]);
    // Keeping the bodies would have cost 768 MiB; reading them at all, several hundred while in flight.
    assert.ok(grownMiB < 96, `resident memory grew ${grownMiB.toFixed(1)} MiB`);

    const log = (await stack.call('GET', '/__test/writes')).body as { status: number; body: unknown }[];
    assert.equal(log.length, requests);
    assert.ok(log.every((w) => w.status === 401 && w.body === null));
    assert.equal((await stack.call('GET', '/api/health')).status, 200);
  });

  test('bodies over the limit are answered 413 and the connection is closed', async () => {
    const { token } = await login(stack, 'owner@demo.norvane.test');
    const cases: [name: string, path: string, body: Buffer, chunked: boolean, limit: number][] = [
      ['an upload with a declared length', '/api/powersync/write', largeOps(33 * MiB), false, 8 * MiB],
      ['an upload streamed without a length', '/api/powersync/write', largeOps(33 * MiB), true, 8 * MiB],
      ['a sign-in', '/api/desktop/login', Buffer.from(JSON.stringify({ email: 'x'.repeat(MiB), password: 'demo1234' })), false, 64 * 1024],
    ];
    for (const [name, path, body, chunked, limit] of cases) {
      const res = await raw({ path, method: 'POST', headers: { 'content-type': 'application/json', authorization: `Bearer ${token}` }, body, chunked });
      assert.equal(res.status, 413, name);
      assert.equal(res.headers.connection, 'close', name);
      assert.deepEqual(JSON.parse(res.body), { ok: false, error: 'Body too large', limit }, name);
    }
    assert.equal((await stack.call('GET', '/api/health')).status, 200);
  });
});

/** Sends `text` on a fresh connection and then nothing more; resolves with all that came back once it closes. */
function sendAndStall(text: string): Promise<string> {
  return new Promise((resolve, reject) => {
    const socket = connect(stack.port, '127.0.0.1', () => socket.write(text));
    let answer = '';
    socket.setEncoding('utf8');
    socket.on('data', (chunk: string) => (answer += chunk));
    socket.on('close', () => resolve(answer));
    socket.on('error', reject);
  });
}

/** Status line and JSON body of a raw HTTP answer. */
function parseAnswer(answer: string): { status: number; body: unknown } {
  const [head, ...rest] = answer.split('\r\n\r\n');
  return { status: Number(/^HTTP\/1\.1 (\d{3})/.exec(head ?? '')?.[1]), body: JSON.parse(rest.join('\r\n\r\n')) };
}

describe('request deadlines', () => {
  test('an upload whose body stops is cut with 408 naming the deadline, and its connection closed', async () => {
    const { token } = await login(stack, 'owner@demo.norvane.test');
    const head = [
      'POST /api/powersync/write HTTP/1.1',
      `Host: 127.0.0.1:${stack.port}`,
      `Authorization: Bearer ${token}`,
      'Content-Type: application/json',
      `Content-Length: ${8 * MiB - 1024}`,
    ].join('\r\n');
    const answer = await sendAndStall(`${head}\r\n\r\n{"ops":[{"op":"PUT","table":"Company","id":"slow","data":{"name":"${'x'.repeat(64 * 1024)}`);
    assert.deepEqual(parseAnswer(answer), { status: 408, body: { ok: false, error: 'Body stalled', limit: 1000 } });
    assert.equal((await stack.call('GET', '/__test/rows?table=Company')).body.length, 0);
  });

  test('a request whose headers stop is cut with 408 naming the deadline', async () => {
    const answer = await sendAndStall(`POST /api/desktop/login HTTP/1.1\r\nHost: 127.0.0.1:${stack.port}\r\nContent-Type: app`);
    assert.deepEqual(parseAnswer(answer), { status: 408, body: { ok: false, error: 'Headers too slow', limit: 1000 } });
    assert.equal((await stack.call('GET', '/api/health')).status, 200);
  });
});

describe('JSON nesting', () => {
  test('a body of nested brackets is refused with 400 naming the depth before it is parsed', async () => {
    const { token } = await login(stack, 'owner@demo.norvane.test');
    const cases: [name: string, path: string, body: Buffer, limit: number][] = [
      ['an upload of 8 MiB of brackets', '/api/powersync/write', Buffer.from('['.repeat(8 * MiB - 16)), 4],
      ['an upload one level deeper than a write', '/api/powersync/write', Buffer.from('{"ops":[{"op":"PUT","table":"Task","id":"a","data":{"title":["x"]}}]}'), 4],
      ['a sign-in', '/api/desktop/login', Buffer.from(`{"email":${'['.repeat(10_000)}`), 8],
    ];
    for (const [name, path, body, limit] of cases) {
      const res = await raw({ path, method: 'POST', headers: { 'content-type': 'application/json', authorization: `Bearer ${token}` }, body });
      assert.equal(res.status, 400, name);
      assert.deepEqual(JSON.parse(res.body), { ok: false, error: `JSON nested deeper than ${limit} levels`, limit }, name);
    }
    const fits = await raw({
      path: '/api/powersync/write',
      method: 'POST',
      headers: { 'content-type': 'application/json', authorization: `Bearer ${token}` },
      body: Buffer.from(JSON.stringify({ ops: [{ op: 'PUT', table: 'Task', id: 'nested-text', data: { title: '[[[[{{{{' } }] })),
    });
    assert.equal(fits.status, 200, fits.body);
  });
});

describe('hosts and origins', () => {
  test('only loopback names with the port are served, for HTTP and WebSocket alike', async () => {
    const port = stack.port;
    const cases: [host: string, served: boolean][] = [
      [`127.0.0.1:${port}`, true],
      [`localhost:${port}`, true],
      [`LOCALHOST:${port}`, true],
      [`[::1]:${port}`, true],
      [`evil.example:${port}`, false],
      [`127.0.0.1.nip.io:${port}`, false],
      ['evil.example', false],
      [`localhost:${port + 1}`, false],
      ['localhost', false],
    ];
    for (const [host, served] of cases) {
      const res = await raw({ path: '/api/health', headers: { host } });
      assert.equal(res.status, served ? 200 : 403, host);
    }
    for (const [host, served] of [[`evil.example:${port}`, false], [`localhost:${port}`, true]] as const) {
      const ws = new WebSocket(`ws://127.0.0.1:${port}/powersync/sync/stream`, { headers: { host } });
      const outcome = await new Promise<string>((resolve) => {
        ws.once('open', () => resolve('open'));
        ws.once('unexpected-response', (_req, res) => resolve(`HTTP ${res.statusCode}`));
        ws.once('error', (error) => resolve(error.message));
      });
      ws.terminate();
      assert.equal(outcome, served ? 'open' : 'HTTP 403', host);
    }
  });

  test('test controls take only JSON, and only from allowed origins or from outside a browser', async () => {
    const cases: [name: string, method: string, headers: Record<string, string>, status: number][] = [
      ['JSON without an Origin (a test fixture)', 'POST', { 'content-type': 'application/json' }, 200],
      ['JSON from the web app', 'POST', { 'content-type': 'application/json; charset=utf-8', origin: 'http://127.0.0.1:5173' }, 200],
      ['JSON from the desktop host', 'POST', { 'content-type': 'application/json', origin: 'norvane://localhost' }, 200],
      ['JSON from another site', 'POST', { 'content-type': 'application/json', origin: 'https://evil.example' }, 403],
      ['a form post from another site', 'POST', { 'content-type': 'text/plain', origin: 'https://evil.example' }, 403],
      ['plain text without an Origin', 'POST', { 'content-type': 'text/plain' }, 415],
      ['a form without an Origin', 'POST', { 'content-type': 'application/x-www-form-urlencoded' }, 415],
      ['no content type', 'POST', {}, 415],
      ['a read from another site', 'GET', { origin: 'https://evil.example' }, 403],
      ['a read from a sandboxed page', 'GET', { origin: 'null' }, 403],
    ];
    for (const [name, method, headers, status] of cases) {
      const path = method === 'POST' ? '/__test/writes/clear' : '/__test/stats';
      const res = await raw({ path, method, headers, body: method === 'POST' ? Buffer.from('{}') : undefined });
      assert.equal(res.status, status, name);
    }
  });
});
