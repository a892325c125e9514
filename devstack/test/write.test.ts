import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, beforeEach, describe, test } from 'node:test';
import { calculateObjectSize } from 'bson';
import { TABLES } from '../src/tables.js';
import { login, startDevStack, waitFor, type RunningDevStack } from './support/devstack.js';
import { readNdjson } from './support/ndjson.js';

let stack: RunningDevStack;
let owner: Awaited<ReturnType<typeof login>>;
let foreignTaskId: string;

before(async () => {
  stack = await startDevStack(['--seed', 'demo']);
});
after(async () => {
  await stack.stop();
});
beforeEach(async () => {
  await stack.call('POST', '/__test/reset', { seed: 'demo' });
  owner = await login(stack, 'owner@demo.norvane.test');
  const pavel = await login(stack, 'pavel@list.norvane.test');
  const tasks = await stack.call('GET', `/__test/rows?table=Task&organizationId=${pavel.user.organizationId}`);
  foreignTaskId = tasks.body[0].id;
});

const write = (ops: unknown, token = owner.token) => stack.call('POST', '/api/powersync/write', { ops }, token);
const rows = async (table: string) => (await stack.call('GET', `/__test/rows?table=${table}`)).body as Record<string, unknown>[];
const row = async (table: string, id: string) => (await rows(table)).find((r) => r.id === id);

describe('write endpoint validation', () => {
  const cases: [string, (good: object) => unknown[]][] = [
    ['unknown table', (good) => [good, { op: 'PUT', table: 'Invoices', id: randomUUID(), data: { number: '1' } }]],
    ['table name that tries SQL', (good) => [good, { op: 'PUT', table: 'Task"; DROP TABLE "Task', id: randomUUID(), data: {} }]],
    ['internal table', (good) => [good, { op: 'PUT', table: 'sessions', id: randomUUID(), data: {} }]],
    ['unknown column', (good) => [good, { op: 'PUT', table: 'Task', id: randomUUID(), data: { title: 'x', secret: 1 } }]],
    ['column name that tries SQL', (good) => [good, { op: 'PUT', table: 'Task', id: randomUUID(), data: { 'title" = 1; --': 'x' } }]],
    ['inherited property name as column', (good) => [good, { op: 'PATCH', table: 'Task', id: randomUUID(), data: { constructor: 'x' } }]],
    ['object value', (good) => [good, { op: 'PUT', table: 'Task', id: randomUUID(), data: { title: { nested: true } } }]],
    ['array value', (good) => [good, { op: 'PUT', table: 'Task', id: randomUUID(), data: { assigneeIds: ['a'] } }]],
    ['boolean value', (good) => [good, { op: 'PUT', table: 'Task', id: randomUUID(), data: { isVisibleToClient: true } }]],
    ['missing id', (good) => [good, { op: 'PUT', table: 'Task', data: { title: 'x' } }]],
    ['numeric id', (good) => [good, { op: 'PUT', table: 'Task', id: 7, data: { title: 'x' } }]],
    ['empty id', (good) => [good, { op: 'DELETE', table: 'Task', id: '' }]],
    ['unknown op', (good) => [good, { op: 'UPSERT', table: 'Task', id: randomUUID(), data: {} }]],
    ['data that is not an object', (good) => [good, { op: 'PUT', table: 'Task', id: randomUUID(), data: 'title=x' }]],
    ['data.id differing from id', (good) => [good, { op: 'PUT', table: 'Task', id: randomUUID(), data: { id: 'other' } }]],
  ];

  for (const [name, build] of cases) {
    test(`${name}: 400 and nothing of the request applied`, async () => {
      const goodId = randomUUID();
      const good = { op: 'PUT', table: 'Company', id: goodId, data: { name: 'Применилась бы' } };
      const res = await write(build(good));
      assert.equal(res.status, 400, JSON.stringify(res.body));
      assert.equal(await row('Company', goodId), undefined);
    });
  }

  test('a body without ops is refused', async () => {
    for (const body of [{}, { ops: {} }, [], 'text']) {
      const res = await stack.call('POST', '/api/powersync/write', body, owner.token);
      assert.equal(res.status, 400, JSON.stringify(body));
    }
  });

  test("a foreign organisation's row can be neither replaced, changed nor deleted: 403, nothing applied", async () => {
    const before = await row('Task', foreignTaskId);
    for (const op of [
      { op: 'PUT', table: 'Task', id: foreignTaskId, data: { title: 'Захвачено' } },
      { op: 'PATCH', table: 'Task', id: foreignTaskId, data: { title: 'Захвачено' } },
      { op: 'DELETE', table: 'Task', id: foreignTaskId, data: null },
    ]) {
      const goodId = randomUUID();
      const res = await write([{ op: 'PUT', table: 'Company', id: goodId, data: { name: 'x' } }, op]);
      assert.equal(res.status, 403, op.op);
      assert.equal(await row('Company', goodId), undefined);
    }
    assert.deepEqual(await row('Task', foreignTaskId), before);
  });

  test('an insert that names another organisation is refused', async () => {
    const id = randomUUID();
    const res = await write([{ op: 'PUT', table: 'Company', id, data: { name: 'x', organizationId: 'someone-else' } }]);
    assert.equal(res.status, 403);
    assert.equal(await row('Company', id), undefined);
  });

  test('people are not created, replaced or deleted through the write endpoint', async () => {
    const before = await row('User', owner.user.id);
    assert.equal((await write([{ op: 'PUT', table: 'User', id: randomUUID(), data: { name: 'Самозванец', role: 'OWNER' } }])).status, 403);
    assert.equal((await write([{ op: 'PUT', table: 'User', id: owner.user.id, data: { name: 'Анна', jobTitle: 'Директор' } }])).status, 403);
    assert.equal((await write([{ op: 'DELETE', table: 'User', id: owner.user.id, data: null }])).status, 403);
    assert.deepEqual(await row('User', owner.user.id), before);
  });
});

describe('write endpoint and people', () => {
  // The team dialog writes three columns and only administrators may open it; the rest of a user is the backend's.
  const changes: [column: string, value: string | number, dialog: boolean][] = [
    ['jobTitle', 'Ведущий инженер', true],
    ['hourlyRate', 2750.5, true],
    ['monthlyRevenueGoal', 900000, true],
    ['role', 'OWNER', false],
    ['isActive', 0, false],
    ['organizationId', '', false], // filled below with the writer's own organisation: refused all the same
    ['email', 'other@demo.norvane.test', false],
    ['name', 'Самозванец', false],
    ['responsibilities', 'всё', false],
  ];
  const writers: [email: string, mayEdit: boolean][] = [
    ['owner@demo.norvane.test', true],
    ['admin@demo.norvane.test', true],
    ['manager@demo.norvane.test', false],
    ['executor@demo.norvane.test', false],
    ['member@demo.norvane.test', false],
  ];

  for (const [email, mayEdit] of writers) {
    test(`${email.split('@')[0]}: ${mayEdit ? 'the dialog columns only' : 'nothing'}, on its own row and on the owner's`, async () => {
      const writer = await login(stack, email);
      for (const target of [writer.user.id, owner.user.id]) {
        for (const [column, value, dialog] of changes) {
          const before = await row('User', target);
          const given = column === 'organizationId' ? writer.user.organizationId : value;
          const companyId = randomUUID();
          const res = await write(
            [
              { op: 'PUT', table: 'Company', id: companyId, data: { name: 'Вместе с правкой' } },
              { op: 'PATCH', table: 'User', id: target, data: { [column]: given } },
            ],
            writer.token,
          );
          const allowed = mayEdit && dialog;
          const label = `${column} of ${target === owner.user.id ? 'the owner' : 'itself'}`;
          assert.equal(res.status, allowed ? 200 : 403, label);
          if (allowed) {
            assert.deepEqual(await row('User', target), { ...before, [column]: given }, label);
          } else {
            assert.deepEqual(res.body, { ok: false, error: res.body.error }, label);
            assert.equal(typeof res.body.error, 'string', label);
            assert.deepEqual(await row('User', target), before, label);
            assert.equal(await row('Company', companyId), undefined, label);
          }
        }
      }
    });
  }

  test('a dialog change mixed with a refused column is refused whole', async () => {
    const before = await row('User', owner.user.id);
    const res = await write([{ op: 'PATCH', table: 'User', id: owner.user.id, data: { jobTitle: 'Директор', role: 'ADMIN' } }]);
    assert.equal(res.status, 403);
    assert.deepEqual(await row('User', owner.user.id), before);
  });

  test('a member made inactive cannot sign in, and its open session ends', async () => {
    // Switching people off is the backend's; here it stands in through the test controls.
    const member = await login(stack, 'member@demo.norvane.test');
    const stored = (await row('User', member.user.id))!;
    await stack.call('POST', '/__test/rows', { table: 'User', rows: [{ ...stored, isActive: 0 }] });
    assert.equal((await stack.call('GET', '/api/desktop/workspaces', undefined, member.token)).status, 401);
    const again = await stack.call('POST', '/api/desktop/login', { email: 'member@demo.norvane.test', password: 'demo1234' });
    assert.equal(again.body.ok, false);
  });
});

describe('write endpoint applies', () => {
  test('PUT fills organizationId, PATCH changes only what it names, DELETE removes; all in order', async () => {
    const id = randomUUID();
    const res = await write([
      { op: 'PUT', table: 'Task', id, data: { title: 'Новая', status: 'TODO', estimateHours: 1.5 } },
      { op: 'PATCH', table: 'Task', id, data: { status: 'DONE', description: null } },
    ]);
    assert.equal(res.status, 200);
    const task = await row('Task', id);
    assert.equal(task?.organizationId, owner.user.organizationId);
    assert.equal(task?.title, 'Новая');
    assert.equal(task?.status, 'DONE');
    assert.equal(task?.estimateHours, 1.5);

    assert.equal((await write([{ op: 'DELETE', table: 'Task', id, data: null }])).status, 200);
    assert.equal(await row('Task', id), undefined);
  });

  test('a change to a row deleted meanwhile, or a second delete, is accepted without effect', async () => {
    const id = randomUUID();
    assert.equal((await write([{ op: 'PATCH', table: 'Deal', id, data: { title: 'x' } }])).status, 200);
    assert.equal((await write([{ op: 'DELETE', table: 'Deal', id, data: null }])).status, 200);
    assert.equal(await row('Deal', id), undefined);
  });

  test('deleting a project takes its tasks and their subtasks, checklists, comments, reminders and time entries', async () => {
    const projectId = randomUUID();
    const taskId = randomUUID();
    const subtaskId = randomUUID();
    const otherTask = randomUUID();
    const parts = ['ChecklistItem', 'TaskComment', 'TaskReminder', 'TimeLog'];
    const ops = [
      { op: 'PUT', table: 'Project', id: projectId, data: { name: 'Каскад' } },
      { op: 'PUT', table: 'Task', id: taskId, data: { title: 'Задача', projectId } },
      { op: 'PUT', table: 'Task', id: subtaskId, data: { title: 'Подзадача', parentId: taskId } },
      { op: 'PUT', table: 'Task', id: otherTask, data: { title: 'Чужая' } },
      ...parts.flatMap((table) => [
        { op: 'PUT', table, id: `${table}-1`, data: { taskId } },
        { op: 'PUT', table, id: `${table}-2`, data: { taskId: subtaskId } },
        { op: 'PUT', table, id: `${table}-3`, data: { taskId: otherTask } },
      ]),
    ];
    assert.equal((await write(ops)).status, 200);
    assert.equal((await write([{ op: 'DELETE', table: 'Project', id: projectId, data: null }])).status, 200);
    for (const id of [projectId, taskId, subtaskId]) assert.equal(await row(id === projectId ? 'Project' : 'Task', id), undefined);
    assert.ok(await row('Task', otherTask));
    for (const table of parts) {
      const left = (await rows(table)).map((r) => r.id).filter((id) => String(id).startsWith(table));
      assert.deepEqual(left, [`${table}-3`], table);
    }
  });

  test('a chain of subtasks far deeper than any call stack is deleted whole', async () => {
    const depth = 10000;
    const ids = Array.from({ length: depth }, () => randomUUID());
    const ops: unknown[] = ids.map((id, i) => ({ op: 'PUT', table: 'Task', id, data: { title: `Уровень ${i}`, parentId: i === 0 ? null : ids[i - 1] } }));
    assert.equal((await write(ops)).status, 200);
    assert.equal((await write([{ op: 'PUT', table: 'ChecklistItem', id: 'deepest-item', data: { taskId: ids[depth - 1] } }])).status, 200);
    const res = await write([{ op: 'DELETE', table: 'Task', id: ids[0], data: null }]);
    assert.equal(res.status, 200, JSON.stringify(res.body));
    const left = new Set((await rows('Task')).map((t) => t.id));
    assert.equal(ids.filter((id) => left.has(id)).length, 0);
    assert.equal(await row('ChecklistItem', 'deepest-item'), undefined);
  });

  test("deleting a deal takes its feed and estimate lines; a pipeline its stages; a company's contacts lose it", async () => {
    const [dealId, pipelineId, companyId, contactId] = [randomUUID(), randomUUID(), randomUUID(), randomUUID()];
    assert.equal(
      (
        await write([
          { op: 'PUT', table: 'Deal', id: dealId, data: { title: 'Сделка' } },
          { op: 'PUT', table: 'DealActivity', id: 'act-1', data: { dealId, type: 'NOTE' } },
          { op: 'PUT', table: 'DealItem', id: 'item-1', data: { dealId, name: 'Строка' } },
          { op: 'PUT', table: 'Pipeline', id: pipelineId, data: { name: 'Воронка' } },
          { op: 'PUT', table: 'Stage', id: 'stage-1', data: { pipelineId, name: 'Стадия' } },
          { op: 'PUT', table: 'Company', id: companyId, data: { name: 'Компания' } },
          { op: 'PUT', table: 'Contact', id: contactId, data: { firstName: 'Ирина', companyId } },
        ])
      ).status,
      200,
    );
    const res = await write([
      { op: 'DELETE', table: 'Deal', id: dealId, data: null },
      { op: 'DELETE', table: 'Pipeline', id: pipelineId, data: null },
      { op: 'DELETE', table: 'Company', id: companyId, data: null },
    ]);
    assert.equal(res.status, 200);
    assert.equal(await row('DealActivity', 'act-1'), undefined);
    assert.equal(await row('DealItem', 'item-1'), undefined);
    assert.equal(await row('Stage', 'stage-1'), undefined);
    const contact = await row('Contact', contactId);
    assert.equal(contact?.firstName, 'Ирина');
    assert.equal(contact?.companyId, null);
  });

  test('the test log keeps every request in order; fail-writes refuses the next ones without applying them', async () => {
    await stack.call('POST', '/__test/writes/clear', {});
    await stack.call('POST', '/__test/fail-writes', { status: 503, count: 1 });
    const id = randomUUID();
    const ops = [{ op: 'PUT', table: 'Company', id, data: { name: 'Повтор' } }];
    assert.equal((await write(ops)).status, 503);
    assert.equal(await row('Company', id), undefined);
    assert.equal((await write(ops)).status, 200);
    const log = (await stack.call('GET', '/__test/writes')).body;
    assert.deepEqual(
      log.map((w: { seq: number; status: number }) => w.status),
      [503, 200],
    );
    assert.ok(log[0].seq < log[1].seq);
    assert.equal(log[1].userId, owner.user.id);
    assert.equal(log[1].organizationId, owner.user.organizationId);
    assert.deepEqual(log[1].body, { ops });
  });
});

describe('write test controls that play what stands in front of the backend', () => {
  const send = (text: string, redirect: RequestRedirect = 'manual', origin?: string) =>
    fetch(`${stack.base}/api/powersync/write`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', authorization: `Bearer ${owner.token}`, ...(origin ? { origin } : {}) },
      body: text,
      redirect,
    });
  const company = (name: string) => ({ op: 'PUT', table: 'Company', id: randomUUID(), data: { name } });
  const statuses = async () => ((await stack.call('GET', '/__test/writes')).body as { status: number; body: unknown }[]).map((w) => [w.status, w.body === null]);

  test('fail-writes with answer "redirect" sends the write to a portal page of its own that answers 200; nothing is applied', async () => {
    await stack.call('POST', '/__test/writes/clear', {});
    for (const status of [302, 307]) {
      await stack.call('POST', '/__test/fail-writes', { status, answer: 'redirect', count: 2 });
      const op = company(`Портал ${status}`);
      const redirected = await send(JSON.stringify({ ops: [op] }));
      assert.equal(redirected.status, status);
      assert.equal(redirected.headers.get('location'), '/__test/portal?from=write');
      await redirected.arrayBuffer();
      const followed = await send(JSON.stringify({ ops: [op] }), 'follow');
      assert.deepEqual([followed.status, followed.redirected, new URL(followed.url).pathname], [200, true, '/__test/portal']);
      assert.match(await followed.text(), /Войдите, чтобы продолжить/);
      assert.equal(await row('Company', op.id), undefined);
    }
    assert.deepEqual(await statuses(), [[302, false], [302, false], [307, false], [307, false]]);
    const wrong = await stack.call('POST', '/__test/fail-writes', { status: 503, answer: 'redirect', count: 1 });
    assert.equal(wrong.status, 400);
  });

  test('proxy-limit answers an HTML 413 without CORS headers to a write of a larger body, unread and unapplied; a write within it applies', async () => {
    await stack.call('POST', '/__test/writes/clear', {});
    const fits = JSON.stringify({ ops: [company('x')] });
    const over = JSON.stringify({ ops: [company('xx')] });
    await stack.call('POST', '/__test/proxy-limit', { bytes: Buffer.byteLength(fits) });
    const page = 'http://127.0.0.1:5173';
    const refused = await send(over, 'manual', page);
    assert.deepEqual([refused.status, refused.headers.get('content-type')], [413, 'text/html']);
    // nginx's own page: a page calling cross-origin cannot read it.
    assert.equal(refused.headers.get('access-control-allow-origin'), null);
    assert.match(await refused.text(), /<h1>413<\/h1>/);
    const passed = await send(fits, 'manual', page);
    assert.deepEqual([passed.status, passed.headers.get('access-control-allow-origin')], [200, page]);
    await passed.arrayBuffer();
    assert.equal(await row('Company', JSON.parse(over).ops[0].id), undefined);
    assert.equal((await row('Company', JSON.parse(fits).ops[0].id))?.name, 'x');
    assert.deepEqual(await statuses(), [[413, true], [200, false]]);
    // A reset takes the limit away.
    await stack.call('POST', '/__test/reset', { seed: 'demo' });
    assert.equal((await write([company('x'.repeat(5_000))])).status, 200);
  });
});

describe('write endpoint bounds', () => {
  const MiB = 1024 * 1024;
  const LIMIT_BODY = 8 * MiB;

  /** A body of exactly `bytes`: companies whose names fill it, each within the single-value bound. */
  function bodyOf(bytes: number): string {
    const ops = Array.from({ length: 9 }, () => ({ op: 'PUT', table: 'Company', id: randomUUID(), data: { name: '' } }));
    let rest = bytes - JSON.stringify({ ops }).length;
    for (const op of ops) {
      const take = Math.min(rest, MiB);
      op.data.name = 'x'.repeat(take);
      rest -= take;
    }
    const text = JSON.stringify({ ops });
    assert.equal(Buffer.byteLength(text), bytes);
    return text;
  }
  const post = async (text: string) => {
    const res = await fetch(`${stack.base}/api/powersync/write`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', authorization: `Bearer ${owner.token}` },
      body: text,
    });
    return { status: res.status, body: await res.json() };
  };
  const companyIds = (text: string) => (JSON.parse(text).ops as { id: string }[]).map((op) => op.id);

  test('a body of 8 MiB is accepted, one byte more is 413 naming the bound, nothing applied', async () => {
    const fits = bodyOf(LIMIT_BODY);
    assert.deepEqual(await post(fits), { status: 200, body: { ok: true } });
    const over = bodyOf(LIMIT_BODY + 1);
    assert.deepEqual(await post(over), { status: 413, body: { ok: false, error: 'Body too large', limit: LIMIT_BODY } });
    const stored = new Set((await rows('Company')).map((c) => c.id));
    assert.deepEqual([companyIds(fits).every((id) => stored.has(id)), companyIds(over).some((id) => stored.has(id))], [true, false]);
  });

  test('10,000 operations are accepted, 10,001 are 413 naming the bound, nothing applied', async () => {
    const ops = (n: number) => Array.from({ length: n }, () => ({ op: 'PUT', table: 'Company', id: randomUUID(), data: { name: 'Много' } }));
    assert.equal((await write(ops(10_000))).status, 200);
    const over = ops(10_001);
    const res = await write(over);
    assert.equal(res.status, 413);
    assert.deepEqual(res.body, { ok: false, error: res.body.error, limit: 10_000, count: 10_001 });
    assert.match(res.body.error, /10000/);
    const stored = new Set((await rows('Company')).map((c) => c.id));
    assert.equal(over.filter((op) => stored.has(op.id)).length, 0);
  });

  // 524,288 two-byte letters are exactly 1 MiB of UTF-8.
  const cases: [name: string, table: string, column: string, value: string, refused: boolean][] = [
    ['a text of 1 MiB', 'Task', 'description', 'ж'.repeat(512 * 1024), false],
    ['a text one byte over 1 MiB', 'Task', 'description', 'ж'.repeat(512 * 1024) + '.', true],
    ['a text of 1 MiB + 1 in four-byte letters', 'Company', 'name', '😀'.repeat(256 * 1024) + '.', true],
    ['JSON text over 1 MiB', 'Deal', 'customFields', JSON.stringify({ note: 'ж'.repeat(512 * 1024) }), true],
  ];
  for (const [name, table, column, value, refused] of cases) {
    test(`${name} in ${table}.${column}: ${refused ? '400 naming the table and column' : 'accepted'}`, async () => {
      const goodId = randomUUID();
      const id = randomUUID();
      const res = await write([
        { op: 'PUT', table: 'Company', id: goodId, data: { name: 'Вместе с большим значением' } },
        { op: 'PUT', table, id, data: { [column]: value } },
      ]);
      if (!refused) {
        assert.equal(res.status, 200);
        assert.equal((await row(table, id))?.[column], value);
        return;
      }
      assert.equal(res.status, 400);
      assert.deepEqual(res.body, { ok: false, error: res.body.error, table, column, limit: 1024 * 1024 });
      assert.match(res.body.error, new RegExp(`^ops\\[1\\]: .*${table}\\.${column}`));
      assert.equal(await row('Company', goodId), undefined);
      assert.equal(await row(table, id), undefined);
    });
  }

  /** The bytes of a fresh client's first download (up to checkpoint_complete) over ndjson and over BSON. */
  async function firstDownload(token: string): Promise<{ json: number; bson: number; largestLine: number; lines: Record<string, any>[] }> {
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
    const sizes = lines.map((line) => ({ json: Buffer.byteLength(JSON.stringify(line)) + 1, bson: calculateObjectSize(line) }));
    return {
      json: sizes.reduce((sum, size) => sum + size.json, 0),
      bson: sizes.reduce((sum, size) => sum + size.bson, 0),
      largestLine: Math.max(...sizes.map((size) => Math.max(size.json, size.bson))),
      lines,
    };
  }

  // Task's thirteen text columns besides organizationId.
  const TEXT_COLUMNS = ['title', 'description', 'status', 'priority', 'dueDate', 'completedAt', 'createdAt', 'updatedAt', 'projectId', 'parentId', 'reminderAt', 'recurrence', 'assigneeIds'];

  test('a row whose line would pass 4 MiB is refused with 413 naming the bound: U+0001 counts as it is sent', async () => {
    const id = randomUUID();
    assert.equal((await write([{ op: 'PUT', table: 'Task', id, data: { title: 'Растущая' } }])).status, 200);
    // 1 MiB of U+0001 is within the value bound, but 6 MiB in the row's document and 7 in a JSON line.
    for (const column of TEXT_COLUMNS) {
      const res = await write([{ op: 'PATCH', table: 'Task', id, data: { [column]: '\u0001'.repeat(MiB) } }]);
      assert.equal(res.status, 413, column);
      assert.deepEqual(res.body, { ok: false, error: res.body.error, table: 'Task', limit: 4 * MiB, bytes: res.body.bytes }, column);
      assert.ok(res.body.bytes > 6 * MiB, column);
      assert.match(res.body.error, new RegExp(`^ops\\[0\\]: row Task/${id} .*4194304`));
    }
    // In smaller pieces the row grows until the PATCH that would take it past the bound; that one changes nothing.
    const statuses: number[] = [];
    for (const column of TEXT_COLUMNS) {
      statuses.push((await write([{ op: 'PATCH', table: 'Task', id, data: { [column]: '\u0001'.repeat(64 * 1024) } }])).status);
    }
    const accepted = statuses.indexOf(413);
    assert.ok(accepted > 0 && statuses.slice(accepted).every((status) => status === 413), JSON.stringify(statuses));
    const stored = await row('Task', id);
    assert.deepEqual(TEXT_COLUMNS.map((column) => stored?.[column] === '\u0001'.repeat(64 * 1024)), TEXT_COLUMNS.map((_, i) => i < accepted));
    // A PUT with the same values is the same row and is refused alike; within one request the earlier operations count.
    const whole = Object.fromEntries(TEXT_COLUMNS.map((column) => [column, '\u0001'.repeat(64 * 1024)]));
    assert.equal((await write([{ op: 'PUT', table: 'Task', id: randomUUID(), data: whole }])).status, 413);
    const other = randomUUID();
    const half = (from: number, to: number) => Object.fromEntries(TEXT_COLUMNS.slice(from, to).map((column) => [column, '\u0001'.repeat(64 * 1024)]));
    const split = await write([
      { op: 'PUT', table: 'Task', id: other, data: half(0, 6) },
      { op: 'PATCH', table: 'Task', id: other, data: half(6, 13) },
    ]);
    assert.equal(split.status, 413);
    assert.match(split.body.error, /^ops\[1\]/);
    assert.equal(await row('Task', other), undefined);

    const { largestLine } = await firstDownload(owner.token);
    assert.ok(largestLine <= 4 * MiB, `a line of ${largestLine} bytes`);
  });

  test('100 changes of a large row: a first sync downloads the row about once, and the database stays bounded', async (t) => {
    const id = randomUUID();
    // Three values at the single-value bound: about 3 MiB, within a line.
    const large = { title: 'Большая', description: 'a'.repeat(MiB), recurrence: 'b'.repeat(MiB), assigneeIds: 'c'.repeat(MiB) };
    assert.equal((await write([{ op: 'PUT', table: 'Task', id, data: large }])).status, 200);
    const once = await firstDownload(owner.token);
    const dataBefore = stack.dataBytes();
    for (let i = 0; i < 100; i++) {
      const res = await write([{ op: 'PATCH', table: 'Task', id, data: { title: `Правка ${i}`, updatedAt: new Date().toISOString() } }]);
      assert.equal(res.status, 200);
    }
    const after = await firstDownload(owner.token);
    const rowBytes = 3 * MiB;
    assert.ok(after.json < 2 * rowBytes && after.bson < 2 * rowBytes, `first download of ${after.json} bytes (JSON), ${after.bson} (BSON)`);
    assert.ok(after.json < once.json + 64 * 1024, `${once.json} bytes before the changes, ${after.json} after`);
    const carried = after.lines.flatMap((line) => (line.data?.data ?? []).filter((op: { object_id?: string }) => op.object_id === id));
    assert.equal(carried.length, 1);
    assert.equal(JSON.parse(carried[0].data).title, 'Правка 99');
    // Without compaction each change would have kept another 3 MiB: 300 MiB.
    const grown = stack.dataBytes() - dataBefore;
    t.diagnostic(`first download ${once.json} → ${after.json} bytes; data folder grew ${grown} bytes`);
    assert.ok(grown < 16 * rowBytes, `the data folder grew ${grown} bytes`);
  });

  test('a large request applies while health and other requests are answered; the stream gets it whole, at once', async () => {
    const member = await login(stack, 'member@demo.norvane.test');
    const sync = (await stack.call('GET', '/api/powersync/token', undefined, member.token)).body.token as string;
    const abort = new AbortController();
    const res = await fetch(`${stack.base}/powersync/sync/stream`, {
      method: 'POST',
      headers: { authorization: `Token ${sync}`, 'content-type': 'application/json', accept: 'application/x-ndjson' },
      body: JSON.stringify({ buckets: [], include_checksum: true, raw_data: true }),
      signal: abort.signal,
    });
    const lines: Record<string, any>[] = [];
    const reading = readNdjson(res.body!, (line) => void lines.push(line)).catch(() => undefined);
    try {
      const ids = Array.from({ length: 10_000 }, () => randomUUID());
      const ops = ids.map((id, i) => ({ op: 'PUT', table: 'Task', id, data: { title: `Большой запрос ${i}`, description: 'ж'.repeat(300) } }));
      let answered = false;
      const writing = write(ops, member.token).finally(() => (answered = true));
      // Health answered between two looks that both found the request applying: it did not wait for it.
      let servedMeanwhile = 0;
      while (!answered) {
        const before = (await stack.call('GET', '/__test/stats')).body.writesApplying;
        const health = await stack.call('GET', '/api/health');
        const after = (await stack.call('GET', '/__test/stats')).body.writesApplying;
        if (before === 1 && after === 1 && health.status === 200) servedMeanwhile++;
      }
      assert.equal((await writing).status, 200);
      assert.ok(servedMeanwhile > 0, 'health was never answered while the request applied');

      await waitFor('the request on the stream', async () => {
        const streamed = new Set(lines.flatMap((line) => (line.data?.data ?? []).map((op: { object_id: string }) => op.object_id)));
        return ids.every((id) => streamed.has(id));
      }, 30000);
      // At every checkpoint_complete the client had either none of the request or all of it.
      const wanted = new Set(ids);
      let seen = 0;
      for (const line of lines) {
        for (const op of line.data?.data ?? []) if (wanted.has(op.object_id)) seen++;
        if (line.checkpoint_complete) assert.ok(seen === 0 || seen === ids.length, `a checkpoint with ${seen} of the request's rows`);
      }
    } finally {
      abort.abort();
      await reading;
    }
  });

  test('a large request with one refused operation at its end applies nothing', async () => {
    const ids = Array.from({ length: 2_000 }, () => randomUUID());
    const ops: unknown[] = ids.map((id) => ({ op: 'PUT', table: 'Company', id, data: { name: 'Не должна остаться' } }));
    ops.push({ op: 'PATCH', table: 'Task', id: foreignTaskId, data: { title: 'Захвачено' } });
    assert.equal((await write(ops)).status, 403);
    const stored = new Set((await rows('Company')).map((c) => c.id));
    assert.equal(ids.filter((id) => stored.has(id)).length, 0);
  });
});

describe('role rules on writes', () => {
  // What the screens let only OWNER, ADMIN and MANAGER edit: pipelines (not their stages), the catalog,
  // invoices with their lines and payments, task templates with their items.
  const MANAGED = ['Pipeline', 'ServiceItem', 'Invoice', 'InvoiceItem', 'InvoicePayment', 'TaskTemplate', 'TaskTemplateItem'];
  const OPEN = TABLES.map((t) => t.name).filter((name) => name !== 'User' && !MANAGED.includes(name));
  const roles: [email: string, manages: boolean][] = [
    ['owner@demo.norvane.test', true],
    ['admin@demo.norvane.test', true],
    ['manager@demo.norvane.test', true],
    ['executor@demo.norvane.test', false],
    ['member@demo.norvane.test', false],
  ];
  /** A text column of the table to write. */
  const textColumn = (table: string) => Object.entries(TABLES.find((t) => t.name === table)!.columns).find(([c, type]) => type === 'TEXT' && c !== 'organizationId')![0];

  for (const [email, manages] of roles) {
    test(`${email.split('@')[0]}: ${manages ? 'every table' : 'every table but the managed ones'}, by PUT, PATCH and DELETE`, async () => {
      const writer = await login(stack, email);
      for (const table of [...MANAGED, ...OPEN]) {
        const column = textColumn(table);
        const existing = randomUUID();
        assert.equal((await write([{ op: 'PUT', table, id: existing, data: { [column]: 'Было' } }])).status, 200, `owner's ${table}`);
        const before = await row(table, existing);
        const allowed = manages || OPEN.includes(table);
        const ops: [string, unknown, () => Promise<boolean>][] = [
          ['PUT', { op: 'PUT', table, id: 'new-row', data: { [column]: 'Новая' } }, async () => (await row(table, 'new-row'))?.[column] === 'Новая'],
          ['PATCH', { op: 'PATCH', table, id: existing, data: { [column]: 'Стало' } }, async () => (await row(table, existing))?.[column] === 'Стало'],
          ['DELETE', { op: 'DELETE', table, id: existing, data: null }, async () => (await row(table, existing)) === undefined],
        ];
        for (const [op, change, applied] of ops) {
          const label = `${op} ${table}`;
          const goodId = randomUUID();
          const res = await write([{ op: 'PUT', table: 'Company', id: goodId, data: { name: 'Вместе с правкой' } }, change], writer.token);
          assert.equal(res.status, allowed ? 200 : 403, label);
          if (allowed) {
            assert.ok(await applied(), label);
            continue;
          }
          assert.deepEqual(res.body, { ok: false, error: res.body.error }, label);
          assert.equal(typeof res.body.error, 'string', label);
          assert.equal(await row('Company', goodId), undefined, label);
          assert.equal(await applied(), false, label);
          assert.deepEqual(await row(table, existing), before, label);
        }
      }
    });
  }
});
