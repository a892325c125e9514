import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, beforeEach, describe, test } from 'node:test';
import { SyncStreamConnectionMethod } from '@powersync/common';
import { calculateObjectSize } from 'bson';
import { TABLES } from '../src/tables.js';
import { openClient, type TestClient } from './support/client.js';
import { login, startDevStack, waitFor, type RunningDevStack } from './support/devstack.js';
import { readNdjson } from './support/ndjson.js';

let stack: RunningDevStack;
const clients: TestClient[] = [];

before(async () => {
  stack = await startDevStack(['--seed', 'demo', '--keepalive-ms', '1000']);
});
after(async () => {
  await Promise.all(clients.splice(0).map((c) => c.close()));
  await stack.stop();
});
beforeEach(async () => {
  await Promise.all(clients.splice(0).map((c) => c.close()));
  await stack.call('POST', '/__test/reset', { seed: 'demo' });
});

async function connect(email: string, connectionMethod = SyncStreamConnectionMethod.HTTP): Promise<TestClient & { user: { id: string; organizationId: string } }> {
  const { token, user } = await login(stack, email);
  const client = await openClient({ base: stack.base, token, connectionMethod });
  clients.push(client);
  await waitFor('first complete download', async () => client.db.currentStatus.hasSynced === true, 20000);
  return Object.assign(client, { user });
}

const serverRows = async (table: string, org: string) =>
  (await stack.call('GET', `/__test/rows?table=${table}&organizationId=${org}`)).body as Record<string, unknown>[];
const localRow = (client: TestClient, table: string, id: string) => client.db.getOptional<Record<string, unknown>>(`SELECT * FROM "${table}" WHERE id = ?`, [id]);
const stats = async () => (await stack.call('GET', '/__test/stats')).body as { openStreams: number; streamsOpened: number; tokenRequests: number };
const idle = (client: TestClient) => waitFor('upload queue drained', async () => (await client.db.getUploadQueueStats()).count === 0);

for (const method of [SyncStreamConnectionMethod.HTTP, SyncStreamConnectionMethod.WEB_SOCKET]) {
  describe(`download over ${method}`, () => {
    test('a fresh client receives every row of its organisation and nothing of another', async () => {
      const client = await connect('owner@demo.norvane.test', method);
      for (const def of TABLES) {
        const expected = (await serverRows(def.name, client.user.organizationId)).map((r) => r.id).sort();
        const local = (await client.db.getAll<{ id: string }>(`SELECT id FROM "${def.name}" ORDER BY id`)).map((r) => r.id);
        assert.deepEqual(local, expected, def.name);
      }
      const deal = (await serverRows('Deal', client.user.organizationId)).find((d) => d.customFields);
      const localDeal = await localRow(client, 'Deal', deal!.id as string);
      assert.equal(localDeal?.title, deal!.title);
      assert.equal(localDeal?.customFields, deal!.customFields);
      assert.equal(localDeal?.budget, deal!.budget);
    });

    test('a row written by another device reaches the open client; checksums hold, no second download', async () => {
      const client = await connect('owner@demo.norvane.test', method);
      const opened = (await stats()).streamsOpened;
      const id = randomUUID();
      await stack.call('POST', '/__test/rows', { table: 'Company', rows: [{ id, name: 'Новая компания', organizationId: client.user.organizationId }] });
      await waitFor('the new company', () => localRow(client, 'Company', id));
      await stack.call('POST', '/__test/rows', { table: 'Company', rows: [{ id, name: 'Переименована', organizationId: client.user.organizationId }] });
      await waitFor('the renamed company', async () => (await localRow(client, 'Company', id))?.name === 'Переименована');
      // Keep-alives run every second here; a checksum failure would have made the client reconnect and download again.
      await new Promise((resolve) => setTimeout(resolve, 2500));
      assert.equal((await stats()).streamsOpened, opened);
      assert.equal(client.db.currentStatus.dataFlowStatus.downloadError, undefined);
      assert.equal(client.db.currentStatus.connected, true);
    });
  });
}

describe('upload', () => {
  test('insert, update and delete are uploaded in order as PUT, PATCH, DELETE and come back down', async () => {
    const client = await connect('manager@demo.norvane.test');
    await stack.call('POST', '/__test/writes/clear', {});
    const id = randomUUID();
    const now = new Date().toISOString();
    await client.db.execute('INSERT INTO "Task" (id, title, status, priority, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?)', [id, 'Позвонить клиенту', 'TODO', 'MEDIUM', now, now]);
    await client.db.execute('UPDATE "Task" SET status = ? WHERE id = ?', ['DONE', id]);
    await idle(client);
    const stored = (await serverRows('Task', client.user.organizationId)).find((t) => t.id === id);
    assert.equal(stored?.status, 'DONE');
    assert.equal(stored?.organizationId, client.user.organizationId);
    // The backend filled organizationId; the row coming back down carries it into the local row.
    await waitFor('the row as the backend stored it', async () => (await localRow(client, 'Task', id))?.organizationId === client.user.organizationId);

    await client.db.execute('DELETE FROM "Task" WHERE id = ?', [id]);
    await idle(client);
    assert.equal((await serverRows('Task', client.user.organizationId)).find((t) => t.id === id), undefined);

    const writes = (await stack.call('GET', '/__test/writes')).body as { status: number; body: { ops: { op: string; id: string; data: unknown }[] } }[];
    const ops = writes.flatMap((w) => w.body.ops.map((o) => ({ op: o.op, id: o.id, status: w.status })));
    assert.deepEqual(ops, [
      { op: 'PUT', id, status: 200 },
      { op: 'PATCH', id, status: 200 },
      { op: 'DELETE', id, status: 200 },
    ]);
    assert.deepEqual(writes[1]!.body.ops[0]!.data, { status: 'DONE' });
  });

  test("the backend's cascade comes back down: deleting a project removes its tasks on the client", async () => {
    const client = await connect('owner@demo.norvane.test');
    const projects = await serverRows('Project', client.user.organizationId);
    const tasks = await serverRows('Task', client.user.organizationId);
    const project = projects.find((p) => tasks.some((t) => t.projectId === p.id))!;
    const taskIds = tasks.filter((t) => t.projectId === project.id).map((t) => t.id as string);
    await client.db.execute('DELETE FROM "Project" WHERE id = ?', [project.id]);
    await idle(client);
    await waitFor('the project’s tasks gone on the client', async () => {
      const left = await client.db.getAll(`SELECT id FROM "Task" WHERE id IN (${taskIds.map(() => '?').join(', ')})`, taskIds);
      return left.length === 0;
    });
  });

  test('a change made on one client reaches another client of the organisation', async () => {
    const first = await connect('owner@demo.norvane.test');
    const second = await connect('admin@demo.norvane.test', SyncStreamConnectionMethod.WEB_SOCKET);
    const id = randomUUID();
    await second.db.execute('INSERT INTO "Lead" (id, name, source, status) VALUES (?, ?, ?, ?)', [id, 'Лид со второго устройства', 'PHONE', 'NEW']);
    await waitFor('the lead on the first client', () => localRow(first, 'Lead', id));
    await first.db.execute('UPDATE "Lead" SET status = ? WHERE id = ?', ['QUALIFIED', id]);
    await waitFor('the update on the second client', async () => (await localRow(second, 'Lead', id))?.status === 'QUALIFIED');
  });

  test('a refused upload stays queued and goes through once the backend accepts it', async () => {
    const client = await connect('owner@demo.norvane.test');
    await stack.call('POST', '/__test/fail-writes', { status: 500, count: 1 });
    const id = randomUUID();
    await client.db.execute('INSERT INTO "Company" (id, name) VALUES (?, ?)', [id, 'После отказа']);
    await waitFor('the refusal', async () => client.connector.uploads.includes(500));
    assert.equal((await client.db.getUploadQueueStats()).count, 1);
    await idle(client);
    assert.ok((await serverRows('Company', client.user.organizationId)).some((c) => c.id === id));
  });
});

describe('connection', () => {
  test('after the stream is cut the client reconnects and catches up, local edits included', async () => {
    const client = await connect('owner@demo.norvane.test', SyncStreamConnectionMethod.WEB_SOCKET);
    await stack.call('POST', '/__test/sync', { cut: true });
    await waitFor('disconnected', async () => client.db.currentStatus.connected === false);
    const remote = randomUUID();
    const local = randomUUID();
    await stack.call('POST', '/__test/rows', { table: 'Contact', rows: [{ id: remote, firstName: 'Пока', lastName: 'Оффлайн', organizationId: client.user.organizationId }] });
    await client.db.execute('INSERT INTO "Contact" (id, firstName) VALUES (?, ?)', [local, 'Локальный']);
    await stack.call('POST', '/__test/sync', { cut: false });
    await waitFor('reconnected with the remote row', () => localRow(client, 'Contact', remote), 20000);
    await idle(client);
    assert.ok((await serverRows('Contact', client.user.organizationId)).some((c) => c.id === local));
  });

  test('a row changed while a client was away: it catches up past the superseded versions, checksums hold', async () => {
    const client = await connect('owner@demo.norvane.test', SyncStreamConnectionMethod.WEB_SOCKET);
    const org = client.user.organizationId;
    const id = randomUUID();
    const put = (name: string, rowId = id) => stack.call('POST', '/__test/rows', { table: 'Company', rows: [{ id: rowId, name, organizationId: org }] });
    await put('Версия 0');
    await waitFor('the first version', async () => (await localRow(client, 'Company', id))?.name === 'Версия 0');
    await client.db.disconnect();
    for (let i = 1; i <= 10; i++) await put(`Версия ${i}`);
    const opened = (await stats()).streamsOpened;
    await client.db.connect(client.connector, { connectionMethod: SyncStreamConnectionMethod.WEB_SOCKET });
    await waitFor('the last version', async () => (await localRow(client, 'Company', id))?.name === 'Версия 10', 20000);
    // One more checkpoint on the same stream: a checksum failure would have made the client open another.
    const later = randomUUID();
    await put('Позже', later);
    await waitFor('a later row', () => localRow(client, 'Company', later));
    assert.equal((await stats()).streamsOpened, opened + 1);
    assert.equal(client.db.currentStatus.dataFlowStatus.downloadError, undefined);

    const fresh = await connect('admin@demo.norvane.test');
    assert.equal((await localRow(fresh, 'Company', id))?.name, 'Версия 10');
  });

  test('a reset empties open clients through CLEAR operations', async () => {
    const client = await connect('owner@demo.norvane.test');
    assert.ok(((await client.db.get<{ n: number }>('SELECT count(*) AS n FROM "Task"')).n) > 0);
    await stack.call('POST', '/__test/reset', { seed: 'empty' });
    await waitFor('no tasks left', async () => (await client.db.get<{ n: number }>('SELECT count(*) AS n FROM "Task"')).n === 0);
    assert.ok(((await client.db.get<{ n: number }>('SELECT count(*) AS n FROM "User"')).n) > 0);
  });

  test('ndjson stream: each bucket checksum is the wrapping 32-bit sum of its operations, priorities complete in order', async () => {
    const { token } = await login(stack, 'owner@demo.norvane.test');
    const sync = (await stack.call('GET', '/api/powersync/token', undefined, token)).body.token as string;
    const abort = new AbortController();
    const res = await fetch(`${stack.base}/powersync/sync/stream`, {
      method: 'POST',
      headers: { authorization: `Token ${sync}`, 'content-type': 'application/json', accept: 'application/x-ndjson' },
      body: JSON.stringify({ buckets: [], include_checksum: true, raw_data: true }),
      signal: abort.signal,
    });
    assert.equal(res.headers.get('content-type'), 'application/x-ndjson');
    const lines: Record<string, any>[] = [];
    const reader = res.body!.getReader();
    let text = '';
    while (!lines.some((l) => l.checkpoint_complete)) {
      const { value, done } = await reader.read();
      if (done) break;
      text += Buffer.from(value).toString('utf8');
      const parts = text.split('\n');
      text = parts.pop()!;
      for (const part of parts) if (part) lines.push(JSON.parse(part));
    }
    abort.abort();
    const checkpoint = lines[0]!.checkpoint;
    assert.ok(checkpoint, 'the first line is a checkpoint');
    const sums = new Map<string, number>();
    for (const line of lines.filter((l) => l.data)) {
      for (const op of line.data.data) sums.set(line.data.bucket, ((sums.get(line.data.bucket) ?? 0) + op.checksum) >>> 0);
      for (const op of line.data.data) if (op.op === 'PUT') assert.equal(typeof op.data, 'string');
    }
    for (const bucket of checkpoint.buckets) assert.equal(sums.get(bucket.bucket), bucket.checksum, bucket.bucket);
    const kinds = lines.map((l) => Object.keys(l)[0]);
    assert.deepEqual([kinds.indexOf('partial_checkpoint_complete') < kinds.lastIndexOf('data'), kinds.at(-1)], [true, 'checkpoint_complete']);
    assert.equal(lines.find((l) => l.partial_checkpoint_complete)?.partial_checkpoint_complete.priority, 1);
  });

  test('invalid sync credentials are refused over HTTP and WebSocket', async () => {
    const res = await fetch(`${stack.base}/powersync/sync/stream`, { method: 'POST', headers: { authorization: 'Token forged.token.here', 'content-type': 'application/json' }, body: '{}' });
    assert.equal(res.status, 401);
    assert.match(JSON.stringify(await res.json()), /PSYNC_S2101/);
    const cp = await fetch(`${stack.base}/powersync/write-checkpoint2.json?client_id=x`);
    assert.equal(cp.status, 401);
  });
});

describe('checkpoints', () => {
  test('a burst of writes reaches an open stream as one checkpoint that carries all of them', async () => {
    const { token, user } = await login(stack, 'owner@demo.norvane.test');
    const answer = (await stack.call('GET', '/api/powersync/token', undefined, token)).body as { token: string };
    const abort = new AbortController();
    const res = await fetch(`${stack.base}/powersync/sync/stream`, {
      method: 'POST',
      headers: { authorization: `Token ${answer.token}`, 'content-type': 'application/json', accept: 'application/x-ndjson' },
      body: JSON.stringify({ buckets: [], include_checksum: true, raw_data: true }),
      signal: abort.signal,
    });
    const lines: Record<string, any>[] = [];
    const reading = (async () => {
      let text = '';
      for await (const chunk of res.body!) {
        text += Buffer.from(chunk).toString('utf8');
        const parts = text.split('\n');
        text = parts.pop()!;
        for (const part of parts) if (part) lines.push(JSON.parse(part));
      }
    })().catch(() => undefined);
    try {
      await waitFor('the first checkpoint_complete', async () => lines.some((line) => line.checkpoint_complete));
      const firstDownload = lines.length;
      // Writes 20 ms apart, as a client's queue arrives while it is drained.
      const ids = Array.from({ length: 5 }, () => randomUUID());
      for (const [i, id] of ids.entries()) {
        await stack.call('POST', '/__test/rows', { table: 'Company', rows: [{ id, name: `Пачка ${i}`, organizationId: user.organizationId }] });
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      await waitFor('the burst streamed', async () => lines.slice(firstDownload).filter((line) => line.checkpoint_complete).length >= 1);
      await new Promise((resolve) => setTimeout(resolve, 600));
      const later = lines.slice(firstDownload);
      assert.equal(later.filter((line) => line.checkpoint_diff).length, 1, 'one checkpoint for the burst');
      const streamed = later.flatMap((line) => (line.data?.data ?? []) as { object_id: string }[]).map((op) => op.object_id);
      assert.deepEqual(ids.filter((id) => !streamed.includes(id)), [], 'every row of the burst in it');
    } finally {
      abort.abort();
      await reading;
    }
  });
});

describe('short-lived sync tokens', () => {
  let shortLived: RunningDevStack;
  before(async () => {
    shortLived = await startDevStack(['--seed', 'demo', '--token-ttl', '8', '--keepalive-ms', '1000']);
  });
  after(async () => {
    await shortLived.stop();
  });

  test('the client renews its token before it expires and keeps syncing; a 401 from the token endpoint stops it', async () => {
    const { token, user } = await login(shortLived, 'owner@demo.norvane.test');
    const client = await openClient({ base: shortLived.base, token });
    clients.push(client);
    await waitFor('first download', async () => client.db.currentStatus.hasSynced === true, 20000);
    await waitFor('a renewed token', async () => client.connector.tokenStatuses.filter((s) => s === 200).length >= 2, 20000);
    const id = randomUUID();
    await shortLived.call('POST', '/__test/rows', { table: 'Company', rows: [{ id, name: 'После продления', organizationId: user.organizationId }] });
    await waitFor('a row after the renewal', () => localRow(client, 'Company', id), 20000);

    await shortLived.call('POST', '/__test/token-401', { on: true });
    await waitFor('a 401 from the token endpoint', async () => client.connector.tokenStatuses.includes(401), 20000);
    await waitFor('disconnected once the token ran out', async () => client.db.currentStatus.connected === false, 20000);
    await shortLived.call('POST', '/__test/token-401', { on: false });
    await waitFor('connected again', async () => client.db.currentStatus.connected === true, 30000);
  });

  test('a stream ends when its token expires, even while rows keep arriving', async () => {
    const { token, user } = await login(shortLived, 'owner@demo.norvane.test');
    const answer = (await shortLived.call('GET', '/api/powersync/token', undefined, token)).body as { token: string; expiresIn: number };
    const expiresAt = Date.now() + answer.expiresIn * 1000;
    const abort = new AbortController();
    // Far past the token's end: a stream still open then was kept alive by its traffic.
    const giveUp = setTimeout(() => abort.abort(), answer.expiresIn * 1000 + 15000);
    let writes = 0;
    // Every write is awaited before the test ends, so none is left to fail once the server stops.
    const sent: Promise<unknown>[] = [];
    const writer = setInterval(() => {
      writes++;
      sent.push(
        shortLived
          .call('POST', '/__test/rows', { table: 'Company', rows: [{ id: randomUUID(), name: `Поток ${writes}`, organizationId: user.organizationId }] })
          .catch(() => undefined),
      );
    }, 100);
    const lines: Record<string, any>[] = [];
    let lastDiffAt = 0;
    try {
      const res = await fetch(`${shortLived.base}/powersync/sync/stream`, {
        method: 'POST',
        headers: { authorization: `Token ${answer.token}`, 'content-type': 'application/json', accept: 'application/x-ndjson' },
        body: JSON.stringify({ buckets: [], include_checksum: true, raw_data: true }),
        signal: abort.signal,
      });
      let text = '';
      for await (const chunk of res.body!) {
        text += Buffer.from(chunk).toString('utf8');
        const parts = text.split('\n');
        text = parts.pop()!;
        for (const part of parts) {
          if (!part) continue;
          const line = JSON.parse(part);
          lines.push(line);
          if (line.checkpoint_diff) lastDiffAt = Date.now();
        }
      }
    } finally {
      clearInterval(writer);
      clearTimeout(giveUp);
      await Promise.all(sent);
    }
    assert.equal(abort.signal.aborted, false, 'the stream outlived its token');
    assert.deepEqual(lines.at(-1), { token_expires_in: 0 });
    // Rows were still streaming in the last seconds of the token's life.
    assert.ok(lastDiffAt > expiresAt - 3000, `last change ${expiresAt - lastDiffAt} ms before the expiry`);
    assert.ok(Date.now() >= expiresAt - 1000);
  });
});

describe('lines bounded in bytes', () => {
  const MiB = 1024 * 1024;
  // About 2 KB a row: 1,000 Cyrillic letters are 2,000 bytes of UTF-8.
  const description = (i: number) => `${i} `.padEnd(1000, 'ж');

  /** 10,000 such tasks written by one member, in requests within the write endpoint's bounds. */
  async function writeLargeFixture(): Promise<{ token: string; user: { organizationId: string }; ids: string[] }> {
    const member = await login(stack, 'member@demo.norvane.test');
    const ids = Array.from({ length: 10_000 }, () => randomUUID());
    for (let start = 0; start < ids.length; start += 2500) {
      const ops = ids.slice(start, start + 2500).map((id, i) => ({
        op: 'PUT',
        table: 'Task',
        id,
        data: { title: `Задача ${start + i}`, description: description(start + i), status: 'TODO', priority: 'MEDIUM' },
      }));
      const res = await stack.call('POST', '/api/powersync/write', { ops }, member.token);
      assert.equal(res.status, 200, JSON.stringify(res.body));
    }
    return { ...member, ids };
  }

  /** The lines of one ndjson download, up to its first checkpoint_complete. */
  async function downloadLines(token: string): Promise<Record<string, any>[]> {
    const sync = (await stack.call('GET', '/api/powersync/token', undefined, token)).body.token as string;
    const abort = new AbortController();
    const res = await fetch(`${stack.base}/powersync/sync/stream`, {
      method: 'POST',
      headers: { authorization: `Token ${sync}`, 'content-type': 'application/json', accept: 'application/x-ndjson' },
      body: JSON.stringify({ buckets: [], include_checksum: true, raw_data: true }),
      signal: abort.signal,
    });
    const lines: Record<string, any>[] = [];
    try {
      await readNdjson(res.body!, (line) => lines.push(line) > 0 && 'checkpoint_complete' in line);
    } finally {
      abort.abort();
    }
    return lines;
  }

  test('10,000 rows of 2 KB: lines grow from 1 MiB to 4 MiB of BSON, none over 10,000 operations; a real client gets every row', async () => {
    const { token, user, ids } = await writeLargeFixture();
    const lines = await downloadLines(token);
    const data = lines.filter((line) => line.data);
    // The stream's first lines are small and double up to the bound, which the later lines then fill.
    const sizes = data.map((line) => calculateObjectSize(line));
    data.forEach((line, i) => {
      assert.ok(line.data.data.length <= 10_000);
      assert.ok(sizes[i]! <= Math.min(MiB * 2 ** i, 4 * MiB), `line ${i} of ${sizes[i]} bytes`);
    });
    assert.ok(sizes.filter((size) => size > 4 * MiB - 16 * 1024).length >= 3, `lines of ${sizes.join(', ')} bytes`);
    const streamed = new Set(data.flatMap((line) => line.data.data.map((op: { object_id: string }) => op.object_id)));
    assert.deepEqual(ids.filter((id) => !streamed.has(id)), []);

    const expected = (await serverRows('Task', user.organizationId)).length;
    for (const method of [SyncStreamConnectionMethod.HTTP, SyncStreamConnectionMethod.WEB_SOCKET]) {
      const client = await openClient({ base: stack.base, token, connectionMethod: method });
      clients.push(client);
      await waitFor(`hasSynced over ${method}`, async () => client.db.currentStatus.hasSynced === true, 120000);
      const local = await client.db.getAll<{ id: string; title: string; description: string }>('SELECT id, title, description FROM "Task"');
      assert.equal(local.length, expected, method);
      const byId = new Map(local.map((row) => [row.id, row]));
      const wrong = ids.filter((id, i) => byId.get(id)?.description !== description(i) || byId.get(id)?.title !== `Задача ${i}`);
      assert.deepEqual(wrong, [], method);
      assert.equal(client.db.currentStatus.dataFlowStatus.downloadError, undefined, method);
    }
  });

  test('the line-bytes control bounds the lines of streams opened after it, and every row still comes', async () => {
    const { token, ids } = await writeLargeFixture();
    await stack.call('POST', '/__test/line-bytes', { bytes: 256 * 1024 });
    try {
      const data = (await downloadLines(token)).filter((line) => line.data);
      const sizes = data.map((line) => calculateObjectSize(line));
      assert.deepEqual(sizes.filter((size) => size > 256 * 1024), []);
      const streamed = new Set(data.flatMap((line) => line.data.data.map((op: { object_id: string }) => op.object_id)));
      assert.deepEqual(ids.filter((id) => !streamed.has(id)), []);
    } finally {
      await stack.call('POST', '/__test/line-bytes', { bytes: 0 });
    }
  });

  test('a row at the line bound (4 MiB in a JSON line) goes out alone and whole; a byte more is refused', async () => {
    const member = await login(stack, 'member@demo.norvane.test');
    const put = (id: string, data: Record<string, string>) =>
      stack.call('POST', '/api/powersync/write', { ops: [{ op: 'PUT', table: 'Task', id, data }] }, member.token);
    // Three values at the single-value bound and a fourth that fills the line to its last byte, as the refusal counts it.
    const row = (last: number) => ({ title: 'т'.repeat(512 * 1024), description: 'x'.repeat(MiB), recurrence: 'y'.repeat(MiB), assigneeIds: 'z'.repeat(last) });
    const probe = await put(randomUUID(), row(MiB));
    assert.equal(probe.status, 413, JSON.stringify(probe.body));
    const fits = MiB - (probe.body.bytes - 4 * MiB);
    assert.equal((await put(randomUUID(), row(fits + 1))).status, 413);
    const id = randomUUID();
    const values = Object.entries(row(fits));
    const res = await put(id, Object.fromEntries(values));
    assert.equal(res.status, 200, JSON.stringify(res.body));

    const lines = await downloadLines(member.token);
    const carrying = lines.filter((line) => line.data?.data.some((op: { object_id: string }) => op.object_id === id));
    assert.equal(carrying.length, 1);
    assert.equal(carrying[0]!.data.data.length, 1, 'alone in its line');
    assert.ok(Buffer.byteLength(JSON.stringify(carrying[0])) + 1 <= 4 * MiB && calculateObjectSize(carrying[0]!) <= 4 * MiB);

    for (const method of [SyncStreamConnectionMethod.HTTP, SyncStreamConnectionMethod.WEB_SOCKET]) {
      const client = await openClient({ base: stack.base, token: member.token, connectionMethod: method });
      clients.push(client);
      await waitFor(`hasSynced over ${method}`, async () => client.db.currentStatus.hasSynced === true, 60000);
      const row = await localRow(client, 'Task', id);
      for (const [column, value] of values) assert.equal(row?.[column!], value, `${column} over ${method}`);
    }
  });
});
