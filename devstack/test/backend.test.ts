import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { connect, type Socket } from 'node:net';
import { after, before, beforeEach, describe, test } from 'node:test';
import { login, startDevStack, waitFor, type RunningDevStack } from './support/devstack.js';

const OWNER = 'owner@demo.norvane.test';
let stack: RunningDevStack;

before(async () => {
  stack = await startDevStack(['--seed', 'demo']);
});
after(async () => {
  await stack.stop();
});

describe('sign-in and workspaces', () => {
  test('login answers the session user; wrong passwords and unknown people are refused alike', async () => {
    const ok = await stack.call('POST', '/api/desktop/login', { email: OWNER, password: 'demo1234' });
    assert.equal(ok.status, 200);
    assert.equal(ok.body.ok, true);
    assert.match(ok.body.token, /^[A-Za-z0-9_-]{40,}$/);
    assert.deepEqual(Object.keys(ok.body.user).sort(), ['email', 'id', 'name', 'organizationId', 'organizationName', 'role']);
    assert.equal(ok.body.user.role, 'OWNER');
    assert.equal(ok.body.user.organizationName, 'ООО «Вектор»');

    for (const body of [
      { email: OWNER, password: 'wrong' },
      { email: 'nobody@demo.norvane.test', password: 'demo1234' },
      { email: OWNER },
      {},
    ]) {
      const refused = await stack.call('POST', '/api/desktop/login', body);
      assert.equal(refused.body.ok, false, JSON.stringify(body));
      assert.equal(refused.body.error, 'Invalid credentials');
      assert.equal(refused.body.token, undefined);
    }
  });

  test('repeated wrong passwords: after five the next attempt is refused unchecked until a second has passed', async () => {
    const email = 'executor@demo.norvane.test';
    const attempt = (password: string) => stack.call('POST', '/api/desktop/login', { email, password });
    const refusal = { status: 401, body: { ok: false, error: 'Invalid credentials' } };
    for (let i = 0; i < 5; i++) assert.deepEqual(await attempt(`guess-${i}`), refusal, `guess ${i + 1}`);
    const lastFailure = Date.now();
    // The right password during the wait gets the wrong password's answer.
    assert.deepEqual(await attempt('demo1234'), refusal);
    await new Promise((resolve) => setTimeout(resolve, lastFailure + 1200 - Date.now()));
    const after = await attempt('demo1234');
    assert.equal(after.status, 200);
    assert.equal(after.body.ok, true);
    // The success cleared the count: a wrong password is an ordinary refusal, the right one passes at once.
    assert.deepEqual(await attempt('guess-again'), refusal);
    assert.equal((await attempt('demo1234')).status, 200);
  });

  test('the e-mail address is matched without regard to case and surrounding spaces', async () => {
    const ok = await stack.call('POST', '/api/desktop/login', { email: ' Owner@Demo.Norvane.Test ', password: 'demo1234' });
    assert.equal(ok.body.ok, true);
  });

  test('one person in two organisations: workspaces list both, switch gives the other id, a foreign id is not linked', async () => {
    const { token, user } = await login(stack, OWNER);
    const list = await stack.call('GET', '/api/desktop/workspaces', undefined, token);
    assert.equal(list.status, 200);
    assert.deepEqual(
      list.body.workspaces.map((w: { organizationName: string }) => w.organizationName),
      ['ООО «Вектор»', 'Студия «Лист»'],
    );
    const other = list.body.workspaces.find((w: { userId: string }) => w.userId !== user.id);

    const switched = await stack.call('POST', '/api/desktop/switch', { userId: other.userId }, token);
    assert.equal(switched.body.ok, true);
    assert.equal(switched.body.user.id, other.userId);
    assert.equal(switched.body.user.organizationName, 'Студия «Лист»');
    assert.equal(switched.body.user.role, 'ADMIN');
    assert.notEqual(switched.body.token, token);

    const stranger = await login(stack, 'pavel@list.norvane.test');
    const foreign = await stack.call('POST', '/api/desktop/switch', { userId: user.id }, stranger.token);
    assert.equal(foreign.body.ok, false);
    assert.equal(foreign.body.error, 'Not linked');
  });

  test('every endpoint but login wants a live bearer token', async () => {
    for (const [method, path] of [
      ['GET', '/api/desktop/workspaces'],
      ['POST', '/api/desktop/switch'],
      ['GET', '/api/desktop/notifications'],
      ['POST', '/api/desktop/notifications'],
      ['GET', '/api/powersync/token'],
      ['POST', '/api/powersync/write'],
    ] as const) {
      for (const token of [undefined, 'not-a-session']) {
        const res = await stack.call(method, path, method === 'POST' ? {} : undefined, token);
        assert.equal(res.status, 401, `${method} ${path} with ${token}`);
      }
    }
  });
});

describe('notifications', () => {
  test('lists the user’s own notifications with links; {id} marks one read, {} all', async () => {
    const { token } = await login(stack, 'manager@demo.norvane.test');
    const first = await stack.call('GET', '/api/desktop/notifications', undefined, token);
    assert.equal(first.status, 200);
    assert.equal(first.body.unread, 3);
    assert.equal(first.body.items.length, 4);
    const linked = first.body.items.find((n: { link?: string }) => n.link?.startsWith('/deals/'));
    assert.ok(linked, 'a notification links to a deal');
    assert.equal(typeof first.body.items[0].isRead, 'boolean');

    await stack.call('POST', '/api/desktop/notifications', { id: linked.id }, token);
    assert.equal((await stack.call('GET', '/api/desktop/notifications', undefined, token)).body.unread, 2);
    await stack.call('POST', '/api/desktop/notifications', {}, token);
    assert.equal((await stack.call('GET', '/api/desktop/notifications', undefined, token)).body.unread, 0);

    const other = await login(stack, 'executor@demo.norvane.test');
    assert.equal((await stack.call('GET', '/api/desktop/notifications', undefined, other.token)).body.unread, 3);
  });
});

describe('sync token', () => {
  beforeEach(async () => {
    await stack.call('POST', '/__test/reset', { seed: 'demo' });
  });

  test('is a signed token for the session’s user and organisation', async () => {
    const { token, user } = await login(stack, OWNER);
    const res = await stack.call('GET', '/api/powersync/token', undefined, token);
    assert.equal(res.status, 200);
    const [, payload] = res.body.token.split('.');
    const claims = JSON.parse(Buffer.from(payload, 'base64url').toString());
    assert.equal(claims.sub, user.id);
    assert.equal(claims.org, user.organizationId);
    assert.ok(claims.exp > claims.iat);
  });

  test('the test switch makes it answer 401 until switched off', async () => {
    const { token } = await login(stack, OWNER);
    await stack.call('POST', '/__test/token-401', { on: true });
    assert.equal((await stack.call('GET', '/api/powersync/token', undefined, token)).status, 401);
    await stack.call('POST', '/__test/token-401', { on: false });
    assert.equal((await stack.call('GET', '/api/powersync/token', undefined, token)).status, 200);
  });
});

describe('CORS', () => {
  test("reflects loopback origins and the application's own origin, ignores others, answers preflights", async () => {
    for (const [origin, allowed] of [
      ['http://127.0.0.1:5173', true],
      ['http://localhost:4173', true],
      ['http://[::1]:8080', true],
      ['norvane://localhost', true],
      ['tauri+x://localhost', false],
      ['file://localhost', false],
      ['norvane://localhost:1', false],
      ['null', false],
      ['https://evil.example', false],
      ['http://127.0.0.1.evil.example', false],
      ['norvane://localhost.evil', false],
    ] as const) {
      const res = await fetch(`${stack.base}/api/desktop/login`, {
        method: 'OPTIONS',
        headers: { origin, 'access-control-request-method': 'POST', 'access-control-request-headers': 'content-type, authorization, x-user-agent' },
      });
      assert.equal(res.status, 204);
      assert.equal(res.headers.get('access-control-allow-origin'), allowed ? origin : null, origin);
      if (allowed) {
        assert.match(res.headers.get('access-control-allow-headers')!, /authorization, content-type, x-user-agent/);
      }
    }
  });
});

describe('uploads at once', () => {
  /** An upload that has sent its headers and part of its body, and holds its place until closed. */
  function slowUpload(token: string): Promise<Socket> {
    return new Promise((resolve, reject) => {
      const socket = connect(stack.port, '127.0.0.1', () => {
        const head = [
          'POST /api/powersync/write HTTP/1.1',
          `Host: 127.0.0.1:${stack.port}`,
          `Authorization: Bearer ${token}`,
          'Content-Type: application/json',
          `Content-Length: ${8 * 1024 * 1024 - 1024}`,
        ].join('\r\n');
        socket.write(`${head}\r\n\r\n{"ops":[`, () => resolve(socket));
      });
      socket.on('error', reject);
    });
  }
  const probe = (token: string) =>
    fetch(`${stack.base}/api/powersync/write`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', authorization: `Bearer ${token}` },
      body: JSON.stringify({ ops: [] }),
    });
  /** Probes until the answer has the status; the slow uploads reach the server in their own time. */
  async function probeUntil(token: string, status: number): Promise<Response> {
    for (let i = 0; i < 200; i++) {
      const res = await probe(token);
      if (res.status === status) return res;
      await res.body?.cancel();
    }
    throw new Error(`no ${status} answer`);
  }

  test('two uploads of one session are read at once, sixteen in all; past that 429 or 503 with Retry-After', async () => {
    const tokens: string[] = [];
    for (let i = 0; i < 9; i++) tokens.push((await login(stack, i % 2 ? OWNER : 'manager@demo.norvane.test')).token);
    const slow: Socket[] = [];
    try {
      for (let i = 0; i < 2; i++) slow.push(await slowUpload(tokens[0]!));
      const perSession = await probeUntil(tokens[0]!, 429);
      assert.equal(perSession.headers.get('retry-after'), '1');
      assert.deepEqual(await perSession.json(), { ok: false, error: 'Too many uploads at once: at most 2 a session', limit: 2 });
      assert.equal((await probe(tokens[8]!)).status, 200, 'another session goes on');

      for (const token of tokens.slice(1, 8)) for (let i = 0; i < 2; i++) slow.push(await slowUpload(token));
      const total = await probeUntil(tokens[8]!, 503);
      assert.equal(total.headers.get('retry-after'), '1');
      assert.deepEqual(await total.json(), { ok: false, error: 'Too many uploads at once: at most 16 in all', limit: 16 });
    } finally {
      for (const socket of slow) socket.destroy();
    }
    // Uploads that went away give their places back.
    await (await probeUntil(tokens[0]!, 200)).body?.cancel();
    await (await probeUntil(tokens[8]!, 200)).body?.cancel();
  });
});

describe('test controls', () => {
  test('backend down destroys /api/ connections; the health check comes back when restored', async () => {
    await stack.call('POST', '/__test/backend', { down: true });
    await assert.rejects(fetch(`${stack.base}/api/health`));
    await stack.call('POST', '/__test/backend', { down: false });
    assert.equal((await stack.call('GET', '/api/health')).status, 200);
  });

  test('delay holds answers back', async () => {
    await stack.call('POST', '/__test/delay', { ms: 300 });
    const start = Date.now();
    await stack.call('GET', '/api/health');
    assert.ok(Date.now() - start >= 280);
    await stack.call('POST', '/__test/delay', { ms: 0 });
  });

  test('a delay of the answers holds an accepted write after it is applied, until released; other requests go at once', async () => {
    const id = randomUUID();
    const owner = await login(stack, OWNER);
    await stack.call('POST', '/__test/delay', { ms: 60_000, answers: true });
    assert.equal((await stack.call('GET', '/api/health')).status, 200);
    const answer = stack.call('POST', '/api/powersync/write', { ops: [{ op: 'PUT', table: 'Company', id, data: { name: 'Придержан' } }] }, owner.token);
    await waitFor('the answer held', async () => ((await stack.call('GET', '/__test/delay')).body as { held: number }).held === 1);
    const stored = (await stack.call('GET', '/__test/rows?table=Company')).body as { id: string }[];
    assert.ok(stored.some((row) => row.id === id), 'applied before its answer goes');
    await stack.call('POST', '/__test/delay', { ms: 0, release: true });
    assert.equal((await answer).status, 200);
  });
});
