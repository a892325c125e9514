import type { CrudEntry } from '@powersync/common';
import { CrudTransaction, UpdateType } from '@powersync/common';
import { describe, expect, it, vi } from 'vitest';
import type { UploadOperation } from '../../session/backend-api';
import { BackendConnector } from '../backend-connector';
import { TOO_LARGE_FOR_NETWORK, type RefusedEntry } from '../refused-upload';
import { listRefused } from '../refused-changes';
import { withUploadLock } from '../upload-lock';
import { createUploadFailureReporter } from '../upload-failure';
import type { WriteLimits } from '../upload-parts';
import { ensureLocalTables } from '../../database/local-tables';
import { jsonResponse } from '../../__tests__/fakes';
import { openMemoryDatabase } from '../../__tests__/sqlite-memory';

const WRITE_URL = 'http://backend.test/api/powersync/write';

function setup(
  options: {
    token?: string | null;
    tokenAnswer?: Response;
    writeAnswer?: (ops: UploadOperation[], call: number) => Response;
    ownsSession?: boolean;
    writeLimits?: WriteLimits;
    /** Whether the sync stream is connected. */
    connected?: () => boolean;
  } = {},
) {
  const token = options.token === undefined ? 'tok-1' : options.token;
  const writes: { token: string; ops: UploadOperation[] }[] = [];
  const bodies: string[] = [];
  const toasts: { title: string; description: string }[] = [];
  const refusals: RefusedEntry[][] = [];
  let clock = 1_000_000;
  const clearSession = vi.fn();
  const connector = new BackendConnector({
    api: {
      requestSyncToken: vi.fn(async () => options.tokenAnswer ?? jsonResponse(200, { token: 'sync-jwt' })),
      postWrite: async (t, body) => {
        const { ops } = JSON.parse(body) as { ops: UploadOperation[] };
        bodies.push(body);
        writes.push({ token: t, ops });
        return options.writeAnswer ? options.writeAnswer(ops, writes.length) : new Response(null, { status: 200 });
      },
    },
    getToken: () => token,
    clearSession,
    reportUploadFailure: createUploadFailureReporter(
      (title, description) => toasts.push({ title, description }),
      () => clock,
    ),
    reportUploadRefusal: (refused) => refusals.push([...refused]),
    getOwner: () => ({ userId: 'u-anna', email: 'anna@org.test' }),
    syncServiceUrl: 'http://backend.test/powersync',
    writeUrl: WRITE_URL,
    ownsSession: () => options.ownsSession ?? true,
    streamConnected: options.connected ?? (() => false),
    ...(options.writeLimits ? { writeLimits: options.writeLimits } : {}),
  });
  return { connector, writes, bodies, toasts, refusals, clearSession, advance: (ms: number) => (clock += ms) };
}

let clientIds = 0;

/** An answer that fetch got after following redirects to `url`. */
function redirectedTo(url: string, response: Response): Response {
  Object.defineProperty(response, 'redirected', { value: true });
  Object.defineProperty(response, 'url', { value: url });
  return response;
}

/** Makes the queue's next transactions fail to complete `times` times, as a kill or a lock timeout after the answer would. */
function failingCompletes<Db extends { getNextCrudTransaction: () => Promise<CrudTransaction | null> }>(db: Db, times: number, seen: () => Promise<unknown>) {
  const original = db.getNextCrudTransaction;
  let left = times;
  const atCompletion: unknown[] = [];
  db.getNextCrudTransaction = async () => {
    const transaction = await original();
    if (!transaction) return transaction;
    const complete = transaction.complete.bind(transaction);
    transaction.complete = async () => {
      atCompletion.push(await seen());
      if (left-- > 0) throw new Error('the page went before the transaction completed');
      await complete();
    };
    return transaction;
  };
  return atCompletion;
}

function entry(op: UpdateType, table: string, id: string, opData?: Record<string, unknown>): CrudEntry {
  return { op, table, id, opData, clientId: ++clientIds, transactionId: 1 } as CrudEntry;
}

/**
 * A queue holding transactions of entries; complete() takes the first one out. Local rows by id;
 * the device's own tables in a real SQLite.
 */
async function queue(...transactions: CrudEntry[][]) {
  const pending = [...transactions];
  const rows = new Map<string, Record<string, unknown>>();
  const local = await openMemoryDatabase();
  return {
    pending,
    local,
    execute: local.execute,
    getAll: local.getAll,
    writeTransaction: local.writeTransaction,
    rows,
    getOptional: async <T>(_sql: string, parameters?: unknown[]) => (rows.get(String(parameters?.[0])) ?? null) as T | null,
    getNextCrudTransaction: async () =>
      pending.length === 0
        ? null
        : new CrudTransaction(
            pending[0],
            async () => {
              pending.shift();
            },
            pending[0][0]?.transactionId,
          ),
  };
}

describe('fetchCredentials', () => {
  it('answers the sync service URL and the token of the token endpoint', async () => {
    const { connector } = setup();
    await expect(connector.fetchCredentials()).resolves.toEqual({ endpoint: 'http://backend.test/powersync', token: 'sync-jwt' });
  });

  it.each([
    ['no session token', { token: null }, 'Не авторизован'],
    ['HTTP 500', { tokenAnswer: jsonResponse(500, { token: 'x' }) }, 'token endpoint: 500'],
    ['HTTP 403', { tokenAnswer: jsonResponse(403, {}) }, 'token endpoint: 403'],
    ['an answer without a token', { tokenAnswer: jsonResponse(200, {}) }, 'token endpoint: no token in the answer'],
  ])('%s fails with its text and keeps the session', async (_name, options, text) => {
    const { connector, clearSession, toasts } = setup(options);
    await expect(connector.fetchCredentials()).rejects.toThrow(new Error(text));
    expect(clearSession).not.toHaveBeenCalled();
    expect(toasts).toEqual([]);
  });

  it('a body that is not JSON fails the call', async () => {
    const { connector } = setup({ tokenAnswer: jsonResponse(200, 'token=abc') });
    await expect(connector.fetchCredentials()).rejects.toThrow(SyntaxError);
  });

  it('HTTP 401 signs out without a toast and fails with "Сессия истекла"', async () => {
    const { connector, clearSession, toasts } = setup({ tokenAnswer: jsonResponse(401, {}) });
    await expect(connector.fetchCredentials()).rejects.toThrow(new Error('Сессия истекла'));
    expect(clearSession).toHaveBeenCalledTimes(1);
    expect(toasts).toEqual([]);
  });
});

describe('fetchCredentials after requestCredentialsEarly', () => {
  /** A connector whose token endpoint answers `sync-1`, `sync-2`… in turn, or `statuses` in turn. */
  function early(statuses: number[] = []) {
    let session = 'tok-1';
    let clock = 0;
    const asked: string[] = [];
    const clearSession = vi.fn();
    const connector = new BackendConnector({
      api: {
        requestSyncToken: async (token) => {
          asked.push(token);
          return jsonResponse(statuses[asked.length - 1] ?? 200, { token: `sync-${asked.length}` });
        },
        postWrite: async () => new Response(null, { status: 200 }),
      },
      getToken: () => session,
      clearSession,
      syncServiceUrl: 'http://backend.test/powersync',
      now: () => clock,
    });
    return {
      connector,
      asked,
      clearSession,
      switchSession: (token: string) => (session = token),
      advance: (ms: number) => (clock += ms),
    };
  }

  it.each([
    ['takes the early answer: one request', () => undefined, ['tok-1'], 'sync-1'],
    ['asks again under a session changed meanwhile', (t: ReturnType<typeof early>) => t.switchSession('tok-2'), ['tok-1', 'tok-2'], 'sync-2'],
    ['asks again once the early answer is more than 5 s old', (t: ReturnType<typeof early>) => t.advance(5_001), ['tok-1', 'tok-1'], 'sync-2'],
  ])('%s', async (_name, between, asked, token) => {
    const t = early();
    t.connector.requestCredentialsEarly();
    between(t);
    await expect(t.connector.fetchCredentials()).resolves.toEqual({ endpoint: 'http://backend.test/powersync', token });
    expect(t.asked).toEqual(asked);
  });

  it('hands the early answer over once; the next call asks again', async () => {
    const t = early();
    t.connector.requestCredentialsEarly();
    await t.connector.fetchCredentials();
    await expect(t.connector.fetchCredentials()).resolves.toMatchObject({ token: 'sync-2' });
    expect(t.asked).toHaveLength(2);
  });

  it('an early 401 signs out when the client takes it, and fails with "Сессия истекла"', async () => {
    const t = early([401]);
    t.connector.requestCredentialsEarly();
    await Promise.resolve();
    expect(t.clearSession).not.toHaveBeenCalled();
    await expect(t.connector.fetchCredentials()).rejects.toThrow(new Error('Сессия истекла'));
    expect(t.clearSession).toHaveBeenCalledTimes(1);
    expect(t.asked).toEqual(['tok-1']);
  });
});

describe('uploadData', () => {
  const insert = entry(UpdateType.PUT, 'Task', 't1', { title: 'Позвонить', status: 'TODO', estimateHours: 1.5, projectId: null });
  const update = entry(UpdateType.PATCH, 'Deal', 'd1', { stageId: 's2' });
  const emptyUpdate = entry(UpdateType.PATCH, 'Deal', 'd1', {});
  const removal = entry(UpdateType.DELETE, 'DealItem', 'i1');

  it('posts the oldest transaction as UploadOperations in queue order and takes it out', async () => {
    const { connector, writes } = setup();
    const db = await queue([insert, update, emptyUpdate, removal], [update]);
    await connector.uploadData(db);
    expect(writes).toEqual([
      {
        token: 'tok-1',
        ops: [
          { op: 'PUT', table: 'Task', id: 't1', data: { title: 'Позвонить', status: 'TODO', estimateHours: 1.5, projectId: null } },
          { op: 'PATCH', table: 'Deal', id: 'd1', data: { stageId: 's2' } },
          { op: 'PATCH', table: 'Deal', id: 'd1', data: {} },
          { op: 'DELETE', table: 'DealItem', id: 'i1', data: null },
        ],
      },
    ]);
    expect(db.pending).toEqual([[update]]);
  });

  it('sends nothing without a session token and keeps the queue', async () => {
    const { connector, writes } = setup({ token: null });
    const db = await queue([insert]);
    await connector.uploadData(db);
    expect(writes).toEqual([]);
    expect(db.pending).toHaveLength(1);
  });

  it('sends nothing while the session belongs to another organisation (mid-switch)', async () => {
    const { connector, writes } = setup({ ownsSession: false });
    const db = await queue([insert]);
    await connector.uploadData(db);
    expect(writes).toEqual([]);
    expect(db.pending).toHaveLength(1);
    await expect(connector.fetchCredentials()).rejects.toThrow('another organisation');
  });

  it('does nothing on an empty queue', async () => {
    const { connector, writes } = setup();
    await connector.uploadData(await queue());
    expect(writes).toEqual([]);
  });

  it.each([[500], [503], [401], [408], [429], [302]])('a refusal with %i keeps the transaction first and toasts the exact text', async (status) => {
    const { connector, toasts, clearSession } = setup({ writeAnswer: () => jsonResponse(status, {}) });
    const db = await queue([insert]);
    await expect(connector.uploadData(db)).rejects.toThrow(new Error(`write API: ${status}`));
    expect(db.pending).toEqual([[insert]]);
    expect(clearSession).not.toHaveBeenCalled();
    expect(toasts).toEqual([
      {
        title: 'Не удалось синхронизировать изменения',
        description: `Сервер ответил ${status}. Правки сохранены локально и будут отправлены повторно.`,
      },
    ]);
  });

  it('toasts at most once per 15 s over repeated refusals', async () => {
    const { connector, toasts, advance } = setup({ writeAnswer: () => jsonResponse(500, {}) });
    const db = await queue([insert]);
    for (const step of [0, 5_000, 5_000, 4_999]) {
      advance(step);
      await expect(connector.uploadData(db)).rejects.toThrow('write API: 500');
    }
    expect(toasts).toHaveLength(1);
    advance(1);
    await expect(connector.uploadData(db)).rejects.toThrow('write API: 500');
    expect(toasts).toHaveLength(2);
  });

  it('a transport failure keeps the queue without a toast', async () => {
    const { connector, toasts } = setup({
      writeAnswer: () => {
        throw new TypeError('Failed to fetch');
      },
    });
    const db = await queue([insert]);
    await expect(connector.uploadData(db)).rejects.toThrow('Failed to fetch');
    expect(db.pending).toHaveLength(1);
    expect(toasts).toEqual([]);
  });
  const contact = (n: number, note = '') =>
    entry(UpdateType.PUT, 'Contact', `c${n}`, { firstName: `Имя ${n}`, lastName: 'Петрова', position: note });

  it('sends a transaction over the bounds in requests that each fit, in order, and completes it after the last', async () => {
    const limits = { maxOps: 3, maxBodyBytes: 400 };
    let completedAfter = -1;
    const { connector, writes, bodies } = setup({ writeLimits: limits });
    const ops = Array.from({ length: 8 }, (_, n) => contact(n, n === 5 ? 'ж'.repeat(100) : ''));
    const db = await queue(ops, [update]);
    const original = db.getNextCrudTransaction;
    db.getNextCrudTransaction = async () => {
      const transaction = await original();
      const complete = transaction!.complete.bind(transaction);
      transaction!.complete = async () => {
        completedAfter = writes.length;
        await complete();
      };
      return transaction;
    };
    await connector.uploadData(db);
    expect(writes.flatMap((w) => w.ops.map((op) => op.id))).toEqual(ops.map((op) => op.id));
    expect(writes.map((w) => w.ops.length)).toEqual([3, 2, 1, 2]);
    for (const body of bodies) expect(new TextEncoder().encode(body).length).toBeLessThanOrEqual(limits.maxBodyBytes);
    expect(completedAfter).toBe(writes.length);
    expect(db.pending).toEqual([[update]]);
  });

  it('a retried failure in a later request keeps the transaction and resumes after the settled requests', async () => {
    let fail = true;
    const { connector, writes } = setup({
      writeLimits: { maxOps: 2, maxBodyBytes: 8_000 },
      writeAnswer: (_ops, call) => (call === 2 && fail ? jsonResponse(503, {}) : new Response(null, { status: 200 })),
    });
    const ops = [contact(1), contact(2), contact(3), contact(4)];
    const db = await queue(ops);
    await expect(connector.uploadData(db)).rejects.toThrow('write API: 503');
    expect(db.pending).toHaveLength(1);
    fail = false;
    await connector.uploadData(db);
    expect(writes.map((w) => w.ops.map((op) => op.id))).toEqual([['c1', 'c2'], ['c3', 'c4'], ['c3', 'c4']]);
    expect(db.pending).toEqual([]);
  });

  it.each([[400], [403], [404], [409], [413], [422]])(
    'a refusal with %i is kept on the device for its author, reported once, and leaves the queue',
    async (status) => {
      const { connector, writes, toasts, refusals } = setup({
        writeAnswer: (ops) => (ops[0]!.table === 'User' ? jsonResponse(status, { ok: false, error: 'only an owner' }) : new Response(null, { status: 200 })),
      });
      const patch = entry(UpdateType.PATCH, 'User', 'u1', { jobTitle: 'Директор' });
      const db = await queue([patch], [insert]);
      db.rows.set('u1', { name: 'Анна Соколова' });
      await connector.uploadData(db);
      await connector.uploadData(db);
      expect(db.pending).toEqual([]);
      expect(writes.map((w) => w.ops[0]!.id)).toEqual(['u1', 't1']);
      expect(toasts).toEqual([]);
      const op = { op: 'PATCH', table: 'User', id: 'u1', data: { jobTitle: 'Директор' } };
      expect(refusals).toEqual([[{ status, error: 'only an owner', refusedAt: expect.any(String), op, title: 'Анна Соколова' }]]);
      expect(await listRefused(db.local, 'u-anna')).toEqual([{ id: 1, status, error: 'only an owner', refusedAt: refusals[0]![0]!.refusedAt, op, title: 'Анна Соколова' }]);
      expect(await listRefused(db.local, 'u-olga')).toEqual([]);
    },
  );

  it.each([
    ['an HTML 404 of a proxy', 404, '<html><body>Not Found</body></html>'],
    ['an HTML 403 of a proxy', 403, '<!doctype html><title>Forbidden</title>'],
    ['an empty 403', 403, ''],
    ['JSON of another shape', 400, '{"message":"bad request"}'],
    ['a JSON error without ok: false', 422, '{"error":"invalid"}'],
  ])('%s is retried with the upload-failure toast; nothing leaves the queue', async (_name, status, body) => {
    const { connector, toasts, refusals } = setup({ writeAnswer: () => new Response(body, { status }) });
    const db = await queue([insert]);
    await expect(connector.uploadData(db)).rejects.toThrow(`write API: ${status}`);
    expect(db.pending).toEqual([[insert]]);
    expect(refusals).toEqual([]);
    expect(toasts.map((t) => t.description)).toEqual([`Сервер ответил ${status}. Правки сохранены локально и будут отправлены повторно.`]);
    expect(await listRefused(db.local, 'u-anna')).toEqual([]);
  });

  it.each([[413], [400], [403]])('a %i is sent again in halves down to the one operation that is refused; the rest is accepted', async (status) => {
    const { connector, writes, refusals } = setup({
      writeAnswer: (ops) =>
        ops.some((op) => op.id === 'c3') ? jsonResponse(status, { ok: false, error: 'ops[0]: bad row' }) : new Response(null, { status: 200 }),
    });
    const ops = [contact(1), contact(2), contact(3), contact(4), contact(5)];
    const db = await queue(ops);
    await connector.uploadData(db);
    const accepted = writes.filter((w) => !w.ops.some((op) => op.id === 'c3')).flatMap((w) => w.ops.map((op) => op.id));
    expect(accepted).toEqual(['c1', 'c2', 'c4', 'c5']);
    expect(refusals.map((batch) => batch.map((e) => [e.status, e.op.id, e.title]))).toEqual([[[status, 'c3', 'Имя 3 Петрова']]]);
    expect((await listRefused(db.local, 'u-anna')).map((change) => change.op.id)).toEqual(['c3']);
    expect(db.pending).toEqual([]);
  });

  it('a new connector resumes after the parts already settled, also past a refused one, and sends none of them again', async () => {
    let failFrom = 3;
    const first = setup({
      writeLimits: { maxOps: 2, maxBodyBytes: 8_000 },
      writeAnswer: (ops, call) => {
        if (ops.some((op) => op.id === 'c3')) return jsonResponse(400, { ok: false, error: 'bad row' });
        return call >= failFrom ? jsonResponse(503, {}) : new Response(null, { status: 200 });
      },
    });
    const ops = [contact(1), contact(2), contact(3), contact(4), contact(5), contact(6)];
    const db = await queue(ops);
    // c1 c2 accepted; c3 c4 refused, then c3 alone refused and c4 accepted... the next request fails.
    failFrom = 5;
    await expect(first.connector.uploadData(db)).rejects.toThrow('write API: 503');
    expect(first.writes.map((w) => w.ops.map((op) => op.id))).toEqual([['c1', 'c2'], ['c3', 'c4'], ['c3'], ['c4'], ['c5', 'c6']]);
    // A reload: a new connector on the same database.
    const second = setup({ writeLimits: { maxOps: 2, maxBodyBytes: 8_000 } });
    await second.connector.uploadData(db);
    expect(second.writes.map((w) => w.ops.map((op) => op.id))).toEqual([['c5', 'c6']]);
    expect(db.pending).toEqual([]);
    expect((await listRefused(db.local, 'u-anna')).map((change) => change.op.id)).toEqual(['c3']);
    expect(await db.local.getAll('SELECT * FROM norvane_upload_progress')).toEqual([]);
  });

  it.each([
    ['a 302 to a portal\'s sign-in page', 'http://backend.test/portal/sign-in?next=%2Fapi%2Fpowersync%2Fwrite', 200],
    ['a redirect to a portal on another host', 'https://wifi.example/login', 200],
    ['a redirect to a page that answers 404', 'http://backend.test/portal/gone', 404],
    ['a 302 to the same path on another origin answering 200', 'http://other-host/api/powersync/write', 200],
    ['a 307 to the same path on another origin over https', 'https://other-host/api/powersync/write', 200],
    ['a redirect back to the write URL whose answer is the backend\'s refusal shape', WRITE_URL, 403],
  ])('%s is no acceptance: retried like a lost connection, without a toast, the transaction first', async (_name, url, status) => {
    let portal = true;
    const { connector, writes, toasts, refusals } = setup({
      writeAnswer: () =>
        portal ? redirectedTo(url, status === 403 ? jsonResponse(403, { ok: false, error: 'only an owner' }) : new Response('<html>Войдите в сеть</html>', { status })) : new Response(null, { status: 200 }),
    });
    const db = await queue([insert], [update]);
    for (let attempt = 0; attempt < 3; attempt++) await expect(connector.uploadData(db)).rejects.toThrow(/after a redirect/);
    expect(db.pending).toEqual([[insert], [update]]);
    expect([toasts, refusals, await listRefused(db.local, 'u-anna')]).toEqual([[], [], []]);
    portal = false;
    await connector.uploadData(db);
    await connector.uploadData(db);
    expect(writes.map((w) => w.ops[0]!.id)).toEqual(['t1', 't1', 't1', 't1', 'd1']);
    expect(db.pending).toEqual([]);
  });

  it('a 307 to the write path itself is the backend\'s answer', async () => {
    const { connector, writes } = setup({ writeAnswer: () => redirectedTo('https://backend.test/api/powersync/write', new Response(null, { status: 200 })) });
    const db = await queue([insert]);
    await connector.uploadData(db);
    expect(writes).toHaveLength(1);
    expect(db.pending).toEqual([]);
  });

  it('a proxy\'s HTML 413 over a byte limit splits the parts in halves, in order, until they pass: nothing refused, no toast', async () => {
    const limit = 700;
    const { connector, writes, bodies, toasts, refusals } = setup({
      writeLimits: { maxOps: 8, maxBodyBytes: 8_000 },
      writeAnswer: (_ops, call) =>
        new TextEncoder().encode(bodies[call - 1]).length > limit
          ? new Response('<html><body><h1>413 Request Entity Too Large</h1><hr>nginx</body></html>', { status: 413 })
          : new Response(null, { status: 200 }),
    });
    const ops = Array.from({ length: 11 }, (_, n) => contact(n));
    const db = await queue(ops, [update]);
    await connector.uploadData(db);
    await connector.uploadData(db);
    const passed = writes.filter((_w, i) => new TextEncoder().encode(bodies[i]).length <= limit);
    expect(passed.flatMap((w) => w.ops.map((op) => op.id))).toEqual([...ops.map((op) => op.id), 'd1']);
    expect(writes.length).toBeGreaterThan(passed.length);
    expect([toasts, refusals, await listRefused(db.local, 'u-anna')]).toEqual([[], [], []]);
    expect(db.pending).toEqual([]);
    expect(await db.local.getAll('SELECT * FROM norvane_upload_progress')).toEqual([]);
  });

  it('reads no more than 64 KiB of a failed answer, however long it is', async () => {
    let pulled = 0;
    const endless = () =>
      new ReadableStream<Uint8Array>({
        pull(controller) {
          pulled += 16 * 1024;
          controller.enqueue(new TextEncoder().encode('<p>'.padEnd(16 * 1024, 'x')));
        },
      });
    const { connector, toasts } = setup({ writeAnswer: () => new Response(endless(), { status: 502 }) });
    const db = await queue([insert]);
    await expect(connector.uploadData(db)).rejects.toThrow('write API: 502');
    expect(pulled).toBeLessThanOrEqual(64 * 1024 + 2 * 16 * 1024);
    expect(toasts).toHaveLength(1);
    expect(db.pending).toEqual([[insert]]);
  });

  const progressRows = (db: { local: { getAll: <Row>(sql: string) => Promise<Row[]> } }) =>
    db.local.getAll<{ tx_key: string; settled: number }>('SELECT tx_key, settled FROM norvane_upload_progress').catch(() => []);

  it.each([
    ['a transaction sent in two parts', { maxOps: 2, maxBodyBytes: 8_000 }, false, [{ tx_key: '1/4/Contact/c1', settled: 4 }], []],
    ['a one-part transaction halved by a proxy\'s 413', { maxOps: 10, maxBodyBytes: 8_000 }, true, [{ tx_key: '1/4/Contact/c1', settled: 4 }], []],
    // One commit per small edit: an answer lost before the completion is sent again, as the backend allows.
    ['a one-part transaction', { maxOps: 10, maxBodyBytes: 8_000 }, false, [], [['c1', 'c2', 'c3', 'c4']]],
  ])('%s: the last accepted part recorded before the completion, and a new connector after a lost completion sends %#', async (_name, writeLimits, proxy413, recorded, resent) => {
    const first = setup({
      writeLimits,
      writeAnswer: (ops) => (proxy413 && ops.length > 2 ? new Response('<html>413</html>', { status: 413 }) : new Response(null, { status: 200 })),
    });
    const ops = [contact(1), contact(2), contact(3), contact(4)];
    const db = await queue(ops);
    await ensureLocalTables(db.local);
    const atCompletion = failingCompletes(db, 1, () => progressRows(db));
    await expect(first.connector.uploadData(db)).rejects.toThrow('the page went before');
    expect(atCompletion).toEqual([recorded]);
    const second = setup({ writeLimits });
    await second.connector.uploadData(db);
    expect(second.writes.map((w) => w.ops.map((op) => op.id))).toEqual(resent);
    expect(db.pending).toEqual([]);
    expect(await progressRows(db)).toEqual([]);
  });

  it('an upload and a change of the queue owner take turns', async () => {
    let release: () => void = () => undefined;
    const answered = new Promise<void>((resolve) => (release = resolve));
    const { connector } = setup({ writeAnswer: () => answered.then(() => new Response(null, { status: 200 })) as never });
    const db = await queue([insert]);
    const order: string[] = [];
    const upload = connector.uploadData(db).then(() => order.push('upload'));
    await new Promise((resolve) => setTimeout(resolve, 10));
    const claim = withUploadLock(db, async () => {
      order.push(`claim sees ${db.pending.length}`);
    });
    release();
    await Promise.all([upload, claim]);
    // Without the turns the claim would find the transaction in flight still queued, and hold it.
    expect(order).toContain('claim sees 0');
  });
});

describe('uploadData over a link that drops large requests', () => {
  const contact = (n: number, note = '') => entry(UpdateType.PUT, 'Contact', `c${n}`, { firstName: `Имя ${n}`, position: note });
  const dropped = () => {
    throw new TypeError('Failed to fetch');
  };
  /** Calls uploadData as the upload loop does, until the queue is empty; each failure is one retry. */
  async function drain(connector: BackendConnector, db: { pending: unknown[] }, rounds = 100) {
    let failures = 0;
    for (let round = 0; round < rounds && db.pending.length > 0; round++) {
      await connector.uploadData(db as never).catch(() => failures++);
    }
    return failures;
  }

  it('halves a part after three transport failures in a row while connected, keeps the size that passed, and sends every row once in order', async () => {
    const limit = 700;
    const t = setup({
      writeLimits: { maxOps: 16, maxBodyBytes: 64_000 },
      connected: () => true,
      writeAnswer: (_ops, call) => (new TextEncoder().encode(t.bodies[call - 1]).length > limit ? dropped() : new Response(null, { status: 200 })),
    });
    const ops = Array.from({ length: 16 }, (_, n) => contact(n));
    const db = await queue(ops, [entry(UpdateType.PATCH, 'Contact', 'c3', { position: 'CEO' })]);
    const failures = await drain(t.connector, db);
    const passed = t.writes.filter((_w, i) => new TextEncoder().encode(t.bodies[i]).length <= limit);
    expect(passed.flatMap((w) => w.ops.map((op) => op.id))).toEqual([...ops.map((op) => op.id), 'c3']);
    // 16 → 8 → 4 ops a part, three tries each; then the size that passed is kept: no part of 16 or 8 again.
    expect(t.writes.map((w) => w.ops.length)).toEqual([16, 16, 16, 8, 8, 8, 4, 4, 4, 4, 1]);
    // The third failure of a size halves it at once, within the same call.
    expect(failures).toBe(4);
    expect([t.toasts, t.refusals, await listRefused(db.local, 'u-anna')]).toEqual([[], [], []]);
    expect(db.pending).toEqual([]);
  });

  it('grows back by doubling after three accepted parts, to the bounds and not past them', async () => {
    let mended = false;
    const t = setup({
      writeLimits: { maxOps: 8, maxBodyBytes: 64_000 },
      connected: () => true,
      writeAnswer: (ops) => {
        if (!mended && ops.length > 2) dropped();
        // The link mends as soon as a part passes.
        mended = true;
        return new Response(null, { status: 200 });
      },
    });
    const db = await queue(Array.from({ length: 40 }, (_, n) => contact(n)));
    await drain(t.connector, db);
    expect(t.writes.map((w) => w.ops.length)).toEqual([8, 8, 8, 4, 4, 4, 2, 2, 2, 4, 4, 4, 8, 8, 6]);
    expect(t.writes.slice(6).flatMap((w) => w.ops.map((op) => op.id))).toEqual(Array.from({ length: 40 }, (_, n) => `c${n}`));
    expect(db.pending).toEqual([]);
  });

  it('while the stream is disconnected a transport failure is an outage: the part is retried whole, never halved', async () => {
    let connected = false;
    const t = setup({ writeLimits: { maxOps: 16, maxBodyBytes: 64_000 }, connected: () => connected, writeAnswer: dropped });
    const db = await queue(Array.from({ length: 16 }, (_, n) => contact(n)));
    for (let round = 0; round < 8; round++) await expect(t.connector.uploadData(db)).rejects.toThrow('Failed to fetch');
    expect(t.writes.map((w) => w.ops.length)).toEqual(Array(8).fill(16));
    // The outage's failures count for nothing once the stream is back: three more are needed.
    connected = true;
    for (let round = 0; round < 4; round++) await expect(t.connector.uploadData(db)).rejects.toThrow('Failed to fetch');
    expect(t.writes.slice(8).map((w) => w.ops.length)).toEqual([16, 16, 16, 8, 8]);
    expect([t.toasts, t.refusals]).toEqual([[], []]);
  });

  it('sets aside one operation larger than the link carries after five failures in a row; the edits after it go up', async () => {
    const big = contact(1, 'ж'.repeat(60_000));
    const later = [entry(UpdateType.PATCH, 'Contact', 'c2', { position: 'CEO' }), entry(UpdateType.PATCH, 'Contact', 'c3', { position: 'CFO' })];
    const t = setup({
      connected: () => true,
      writeAnswer: (_ops, call) => (new TextEncoder().encode(t.bodies[call - 1]).length > 100_000 ? dropped() : new Response(null, { status: 200 })),
    });
    const db = await queue([contact(0)], [big], [later[0]!], [later[1]!]);
    const failures = await drain(t.connector, db);
    expect(failures).toBe(4);
    expect(t.writes.map((w) => w.ops[0]!.id)).toEqual(['c0', 'c1', 'c1', 'c1', 'c1', 'c1', 'c2', 'c3']);
    const kept = await listRefused(db.local, 'u-anna');
    expect(kept.map((change) => [change.op.id, change.status, change.error])).toEqual([['c1', 0, TOO_LARGE_FOR_NETWORK]]);
    expect(t.refusals.map((batch) => batch.map((e) => e.op.id))).toEqual([['c1']]);
    expect(t.toasts).toEqual([]);
  });

  it.each([
    ['no larger than a part the link carried', 'ж'.repeat(20_000), 'ж'.repeat(30_000)],
    ['under the 64 KiB floor', 'ж'.repeat(30_000), ''],
  ])('keeps retrying one operation %s: an outage, never set aside', async (_name, note, earlier) => {
    const t = setup({
      connected: () => true,
      writeAnswer: (_ops, call) => (call > 1 ? dropped() : new Response(null, { status: 200 })),
    });
    const db = await queue([contact(0, earlier)], [contact(1, note)]);
    await t.connector.uploadData(db);
    for (let round = 0; round < 8; round++) await expect(t.connector.uploadData(db)).rejects.toThrow('Failed to fetch');
    expect(db.pending).toHaveLength(1);
    expect(await listRefused(db.local, 'u-anna')).toEqual([]);
  });

  it('a readable 413 of a proxy for one operation is kept at once and announced as a refused change, without the resend toast', async () => {
    const t = setup({
      writeAnswer: (ops) =>
        ops[0]!.id === 'c1' ? new Response('<html><center><h1>413 Request Entity Too Large</h1></center></html>', { status: 413 }) : new Response(null, { status: 200 }),
    });
    const db = await queue([contact(1, 'большая строка')], [contact(2)]);
    await t.connector.uploadData(db);
    await t.connector.uploadData(db);
    expect(db.pending).toEqual([]);
    expect(t.toasts).toEqual([]);
    expect(t.refusals.map((batch) => batch.map((e) => [e.op.id, e.status, e.error]))).toEqual([[['c1', 413, TOO_LARGE_FOR_NETWORK]]]);
    expect((await listRefused(db.local, 'u-anna')).map((change) => change.op.id)).toEqual(['c1']);
  });
});

/**
 * The sync library's queue in a real SQLite: ps_crud as its core creates it, read as the library
 * reads it (a transaction's entries by consecutive ids), completed by deleting up to its last entry.
 */
async function sqliteQueue() {
  const local = await openMemoryDatabase();
  await local.execute('CREATE TABLE ps_crud (id INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT, tx_id INTEGER)');
  let txId = 0;
  const write = async (ids: string[]) => {
    txId++;
    for (const id of ids) {
      const data = { op: 'PUT', type: 'Contact', id, data: { firstName: `Имя ${id}` } };
      await local.execute('INSERT INTO ps_crud (data, tx_id) VALUES (?, ?)', [JSON.stringify(data), txId]);
    }
  };
  const queued = async () => (await local.getAll<{ data: string }>('SELECT data FROM ps_crud ORDER BY id')).map((row) => JSON.parse(row.data).id as string);
  const db = {
    local,
    execute: local.execute,
    getAll: local.getAll,
    writeTransaction: local.writeTransaction,
    getOptional: local.getOptional,
    getNextCrudTransaction: async () => {
      const rows = await local.getAll<{ id: number; tx_id: number; data: string }>(
        `WITH RECURSIVE crud_entries AS (
          SELECT id, tx_id, data FROM ps_crud WHERE id = (SELECT min(id) FROM ps_crud)
          UNION ALL
          SELECT ps_crud.id, ps_crud.tx_id, ps_crud.data FROM ps_crud INNER JOIN crud_entries ON crud_entries.id + 1 = ps_crud.id
          WHERE crud_entries.tx_id = ps_crud.tx_id)
        SELECT * FROM crud_entries`,
      );
      if (rows.length === 0) return null;
      const entries = rows.map((row) => {
        const data = JSON.parse(row.data) as { op: UpdateType; type: string; id: string; data?: Record<string, unknown> };
        return { op: data.op, table: data.type, id: data.id, opData: data.data, clientId: row.id, transactionId: row.tx_id } as CrudEntry;
      });
      const last = rows[rows.length - 1]!.id;
      return new CrudTransaction(entries, async () => void (await local.execute('DELETE FROM ps_crud WHERE id <= ?', [last])), rows[0]!.tx_id);
    },
  };
  return { db, write, queued };
}

const ids = (prefix: string, count: number) => Array.from({ length: count }, (_, n) => `${prefix}${n + 1}`);

describe('uploadData while the desktop window closes', () => {
  // The host marks the root when its window closes with a write in flight, and waits for the page's own mark to go.
  function fakeRoot() {
    const attributes = new Map<string, string>();
    vi.stubGlobal('document', {
      documentElement: {
        hasAttribute: (name: string) => attributes.has(name),
        setAttribute: (name: string, value: string) => attributes.set(name, value),
        removeAttribute: (name: string) => attributes.delete(name),
      },
    });
    return attributes;
  }
  const limits = { maxOps: 2, maxBodyBytes: 8_000 };
  const contact = (n: number) => entry(UpdateType.PUT, 'Contact', `c${n}`, { firstName: `Имя ${n}` });
  const sent = (writes: { ops: UploadOperation[] }[]) => writes.map((w) => w.ops.map((op) => op.id));

  it('marks each part until its progress is recorded, and starts no part once the window is closing', async () => {
    const attributes = fakeRoot();
    try {
      const markedAtRequest: boolean[] = [];
      const first = setup({
        writeLimits: limits,
        writeAnswer: () => {
          markedAtRequest.push(attributes.has('data-write-in-flight'));
          attributes.set('data-window-closing', '');
          return new Response(null, { status: 200 });
        },
      });
      const db = await queue([contact(1), contact(2), contact(3), contact(4)]);
      await expect(first.connector.uploadData(db)).rejects.toThrow('the window is closing');
      expect(sent(first.writes)).toEqual([['c1', 'c2']]);
      expect(markedAtRequest).toEqual([true]);
      expect(attributes.has('data-write-in-flight')).toBe(false);
      // The next start sends only what the backend has not taken yet.
      attributes.clear();
      const next = setup({ writeLimits: limits });
      await next.connector.uploadData(db);
      expect(sent(next.writes)).toEqual([['c3', 'c4']]);
      expect(db.pending).toEqual([]);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('says "recording" from the moment an answer arrived until its record is committed, and nothing while the request is on its way', async () => {
    const values = fakeRoot();
    try {
      const seen: string[] = [];
      const mark = () => values.get('data-write-in-flight') ?? 'none';
      const { connector } = setup({
        writeLimits: limits,
        writeAnswer: () => {
          seen.push(`request ${mark()}`);
          return new Response(null, { status: 200 });
        },
      });
      const db = await queue([contact(1), contact(2), contact(3)], [contact(4)]);
      const writeTransaction = db.writeTransaction;
      db.writeTransaction = (async (callback: never) => {
        seen.push(`record ${mark()}`);
        return writeTransaction(callback);
      }) as typeof db.writeTransaction;
      const original = db.getNextCrudTransaction;
      db.getNextCrudTransaction = async () => {
        const transaction = await original();
        const complete = transaction!.complete.bind(transaction);
        transaction!.complete = async () => {
          seen.push(`complete ${mark()}`);
          await complete();
        };
        return transaction;
      };
      await connector.uploadData(db);
      await connector.uploadData(db);
      expect(seen.filter((step) => !step.startsWith('record none'))).toEqual([
        'request ',
        'record recording',
        'request ',
        'record recording',
        'complete none',
        // One part: its completion is its record.
        'request ',
        'complete recording',
      ]);
      expect(mark()).toBe('none');
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('a transaction of one part stays marked until it has completed', async () => {
    const attributes = fakeRoot();
    try {
      const { connector } = setup({ writeLimits: limits });
      const db = await queue([contact(1)]);
      const original = db.getNextCrudTransaction;
      const markedAtCompletion: boolean[] = [];
      db.getNextCrudTransaction = async () => {
        const transaction = await original();
        const complete = transaction!.complete.bind(transaction);
        transaction!.complete = async () => {
          markedAtCompletion.push(attributes.has('data-write-in-flight'));
          await complete();
        };
        return transaction;
      };
      await connector.uploadData(db);
      expect(markedAtCompletion).toEqual([true]);
      expect(attributes.has('data-write-in-flight')).toBe(false);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe('uploadData of a transaction longer than one request', () => {
  const limits = { maxOps: 4, maxBodyBytes: 8_000 };

  it('reads and sends a request\'s worth at a time; the accepted entries leave the queue at once, each sent once, in order', async () => {
    const { connector, writes } = setup({ writeLimits: limits });
    const { db, write, queued } = await sqliteQueue();
    const big = ids('c', 10);
    await write(big);
    await write(['later']);
    const reads: number[] = [];
    const getAll = db.getAll;
    db.getAll = async <Row>(sql: string, parameters?: unknown[]) => {
      const rows = await getAll<Row>(sql, parameters);
      if (/ps_crud/.test(sql)) reads.push(rows.length);
      return rows;
    };
    const left: string[][] = [];
    for (let call = 0; call < 4; call++) {
      await connector.uploadData(db);
      left.push(await queued());
    }
    expect(writes.map((w) => w.ops.map((op) => op.id))).toEqual([big.slice(0, 4), big.slice(4, 8), big.slice(8), ['later']]);
    expect(left).toEqual([[...big.slice(4), 'later'], [...big.slice(8), 'later'], ['later'], []]);
    expect(Math.max(...reads)).toBeLessThanOrEqual(limits.maxOps);
  });

  it.each([
    ['a failed request', (ops: UploadOperation[]) => (ops[0]!.id === 'c5' ? jsonResponse(503, {}) : null)],
    ['a connection that dropped', (ops: UploadOperation[]) => {
      if (ops[0]!.id === 'c5') throw new TypeError('Failed to fetch');
      return null;
    }],
  ])('after %s in a later window the next connector (a reload) sends only what was not accepted', async (_name, fault) => {
    let failing = true;
    const first = setup({ writeLimits: limits, writeAnswer: (ops) => (failing ? fault(ops) : null) ?? new Response(null, { status: 200 }) });
    const { db, write, queued } = await sqliteQueue();
    const big = ids('c', 10);
    await write(big);
    await first.connector.uploadData(db);
    await expect(first.connector.uploadData(db)).rejects.toThrow();
    expect(await queued()).toEqual(big.slice(4));
    failing = false;
    const second = setup({ writeLimits: limits });
    while ((await queued()).length > 0) await second.connector.uploadData(db);
    const accepted = [...first.writes.slice(0, 1), ...second.writes].flatMap((w) => w.ops.map((op) => op.id));
    expect(accepted).toEqual(big);
  });

  it('a refused operation in a window is kept on the device and leaves the queue with the accepted ones', async () => {
    const { connector, writes, refusals } = setup({
      writeLimits: limits,
      writeAnswer: (ops) => (ops.some((op) => op.id === 'c3') ? jsonResponse(400, { ok: false, error: 'bad row' }) : new Response(null, { status: 200 })),
    });
    const { db, write, queued } = await sqliteQueue();
    const big = ids('c', 6);
    await write(big);
    await connector.uploadData(db);
    expect(await queued()).toEqual(['c5', 'c6']);
    await connector.uploadData(db);
    expect(await queued()).toEqual([]);
    const accepted = writes.filter((w) => !w.ops.some((op) => op.id === 'c3')).flatMap((w) => w.ops.map((op) => op.id));
    expect(accepted).toEqual(['c1', 'c2', 'c4', 'c5', 'c6']);
    expect(refusals.map((batch) => batch.map((e) => e.op.id))).toEqual([['c3']]);
    expect((await listRefused(db.local, 'u-anna')).map((change) => change.op.id)).toEqual(['c3']);
  });

  it('the last window, sent as a transaction of its own, is recorded too: a completion lost after its answer sends nothing again', async () => {
    const first = setup({ writeLimits: limits });
    const { db, write, queued } = await sqliteQueue();
    const big = ids('c', 10);
    await write(big);
    await write(['later']);
    await ensureLocalTables(db.local);
    const progress = () => db.local.getAll<{ tx_key: string; settled: number }>('SELECT tx_key, settled FROM norvane_upload_progress ORDER BY tx_key');
    const atCompletion = failingCompletes(db, 1, progress);
    await first.connector.uploadData(db);
    await first.connector.uploadData(db);
    await expect(first.connector.uploadData(db)).rejects.toThrow('the page went before');
    // The window's mark: its accepted entries have left the queue, none is counted still queued.
    expect(atCompletion).toEqual([[{ tx_key: '1/2/Contact/c9', settled: 2 }, { tx_key: 'window/1', settled: 0 }]]);
    const second = setup({ writeLimits: limits });
    while ((await queued()).length > 0) await second.connector.uploadData(db);
    expect([...first.writes, ...second.writes].map((w) => w.ops.map((op) => op.id))).toEqual([big.slice(0, 4), big.slice(4, 8), big.slice(8), ['later']]);
    expect(await progress()).toEqual([]);
  });

  it.each([
    ['', async () => undefined],
    [
      ', also once a change of the queue\'s owner gave the entries new ids',
      async (local: Awaited<ReturnType<typeof sqliteQueue>>['db']['local']) => {
        await local.execute('CREATE TEMP TABLE held AS SELECT data, tx_id FROM ps_crud ORDER BY id');
        await local.execute('DELETE FROM ps_crud');
        await local.execute('INSERT INTO ps_crud (data, tx_id) SELECT data, tx_id FROM held ORDER BY rowid');
      },
    ],
  ])('records an accepted window in one small commit of its own; after a kill before its entries left the queue, nothing is sent again%s', async (_name, between) => {
    const first = setup({ writeLimits: limits });
    const { db, write, queued } = await sqliteQueue();
    const big = ids('c', 10);
    await write(big);
    await ensureLocalTables(db.local);
    // The page goes between the record and the queue's cleanup.
    db.local.failNext('DELETE FROM ps_crud');
    await expect(first.connector.uploadData(db)).rejects.toThrow();
    expect(await queued()).toEqual(big);
    expect(await db.local.getAll('SELECT tx_key, settled FROM norvane_upload_progress')).toEqual([{ tx_key: 'window/1', settled: 4 }]);
    await between(db.local);
    const second = setup({ writeLimits: limits });
    while ((await queued()).length > 0) await second.connector.uploadData(db);
    expect([...first.writes, ...second.writes].map((w) => w.ops.map((op) => op.id))).toEqual([big.slice(0, 4), big.slice(4, 8), big.slice(8)]);
  });

  it('parts settled by an earlier upload of the whole transaction leave the queue without being sent again', async () => {
    const { connector, writes } = setup({ writeLimits: limits });
    const { db, write, queued } = await sqliteQueue();
    const big = ids('c', 10);
    await write(big);
    await ensureLocalTables(db.local);
    await db.local.execute('INSERT INTO norvane_upload_progress (tx_key, owner_id, settled) VALUES (?, ?, ?)', ['1/10/Contact/c1', 'u-anna', 6]);
    while ((await queued()).length > 0) await connector.uploadData(db);
    expect(writes.flatMap((w) => w.ops.map((op) => op.id))).toEqual(big.slice(6));
    expect(await db.local.getAll('SELECT * FROM norvane_upload_progress')).toEqual([]);
  });
});
