// @vitest-environment jsdom
import { act, type ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

type FakeDb = {
  name: string;
  currentStatus: { connected: boolean; hasSynced: boolean; dataFlowStatus: { uploading: boolean } };
  listeners: Set<(status: unknown) => void>;
  registerListener: (l: { statusChanged?: (s: unknown) => void }) => () => void;
  queued: () => Promise<number>;
  get: (sql: string) => Promise<{ n: number }>;
  resolveTables: (sql: string) => Promise<string[]>;
  customQuery: (query: FakeQuery) => { watch: (options: { triggerOnTables?: string[] }) => FakeWatch };
  readLock: <T>(fn: (tx: { execute: (sql: string, parameters: unknown[]) => Promise<unknown> }) => Promise<T>) => Promise<T>;
  /** When set, results wait in `pending` until a test delivers them. */
  held?: boolean;
  pending: { sql: string; parameters: unknown[]; deliver: (rows: unknown[]) => void }[];
  /** When set, the connection is busy: reads wait in `waiting` until a test frees it. */
  busy?: boolean;
  waiting: (() => void)[];
  /** Runs each watched query again, as a change of a table it reads does. */
  reruns: (() => void)[];
};

type FakeQuery = { compile: () => { sql: string; parameters: unknown[] }; execute: () => Promise<unknown[]> };
type FakeListener = { onData?: (rows: unknown[]) => void; onError?: (error: Error) => void };
type FakeWatch = { registerListener: (listener: FakeListener) => () => void; close: () => Promise<void> };

const log: string[] = [];
const fakes = new Map<string, FakeDb>();

function fakeDb(name: string): FakeDb {
  const db: FakeDb = {
    name,
    currentStatus: { connected: false, hasSynced: false, dataFlowStatus: { uploading: false } },
    listeners: new Set(),
    registerListener: (l) => {
      const fn = (s: unknown) => l.statusChanged?.(s);
      db.listeners.add(fn);
      return () => db.listeners.delete(fn);
    },
    queued: async () => 0,
    get: async () => ({ n: await db.queued() }),
    resolveTables: async (sql) => {
      log.push(`resolve ${sql}`);
      return [sql.replace(/.*FROM "(\w+)".*/, '$1')];
    },
    // Like the library's watched query: the first run starts after the listener is registered.
    customQuery: (query) => ({
      watch: (options) => {
        log.push(`watch ${query.compile().sql} on ${options.triggerOnTables?.join(',')}`);
        const listeners = new Set<FakeListener>();
        const run = () =>
          void Promise.resolve()
            .then(() => query.execute())
            .then((rows) => listeners.forEach((listener) => listener.onData?.(rows)));
        run();
        db.reruns.push(run);
        return {
          registerListener: (listener) => (listeners.add(listener), () => void listeners.delete(listener)),
          close: async () => listeners.clear(),
        };
      },
    }),
    readLock: async (fn) => {
      log.push('lock');
      if (db.busy) await new Promise<void>((resolve) => db.waiting.push(resolve));
      return fn({
        execute: (sql, parameters) => {
          log.push(`execute ${sql}`);
          if (!db.held) return Promise.resolve({ rows: { _array: [{ n: 1 }] } });
          return new Promise((resolve) => db.pending.push({ sql, parameters, deliver: (rows) => resolve({ rows: { _array: rows } }) }));
        },
      });
    },
    pending: [],
    waiting: [],
    reruns: [],
  };
  return db;
}

vi.mock('../database-registry', () => ({
  getDatabase: (orgId: string | null) => {
    const key = orgId ?? 'default';
    if (!fakes.has(key)) fakes.set(key, fakeDb(key));
    return fakes.get(key);
  },
  connectDatabase: async (db: FakeDb) => void log.push(`connect ${db.name}`),
  disconnectDatabase: async (db: FakeDb) => void log.push(`disconnect ${db.name}`),
}));

vi.mock('../sync/queue-claims', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../sync/queue-claims')>()),
  claimDatabase: async () => [],
}));

const { OrgDatabaseProvider, sameRows, useLiveQuery, useUploadQueueCount } = await import('../org-database');

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  log.length = 0;
  fakes.clear();
  container = document.createElement('div');
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
});

const render = (node: ReactNode) => act(() => root.render(node));

function Count() {
  return <span>{useUploadQueueCount()}</span>;
}

describe('OrgDatabaseProvider', () => {
  it('connects the organisation database, switches on a new organisation and disconnects on unmount', async () => {
    await render(<OrgDatabaseProvider orgId="a">x</OrgDatabaseProvider>);
    await render(<OrgDatabaseProvider orgId="b">x</OrgDatabaseProvider>);
    await render(<OrgDatabaseProvider orgId="a">x</OrgDatabaseProvider>);
    await render(null);
    expect(log).toEqual(['connect a', 'disconnect a', 'connect b', 'disconnect b', 'connect a', 'disconnect a']);
  });
});

describe('useUploadQueueCount', () => {
  it('reads at once, then every 3 s; a failed read keeps the last count', async () => {
    vi.useFakeTimers();
    await render(
      <OrgDatabaseProvider orgId="a">
        <Count />
      </OrgDatabaseProvider>,
    );
    const db = fakes.get('a')!;
    expect(container.textContent).toBe('0');
    db.queued = async () => 4;
    await act(async () => void (await vi.advanceTimersByTimeAsync(3_000)));
    expect(container.textContent).toBe('4');
    db.queued = async () => {
      throw new Error('database closed');
    };
    await act(async () => void (await vi.advanceTimersByTimeAsync(3_000)));
    expect(container.textContent).toBe('4');
  });

  it('reads again at once when the upload state changes', async () => {
    vi.useFakeTimers();
    await render(
      <OrgDatabaseProvider orgId="a">
        <Count />
      </OrgDatabaseProvider>,
    );
    const db = fakes.get('a')!;
    db.queued = async () => 2;
    db.currentStatus = { ...db.currentStatus, dataFlowStatus: { uploading: true } };
    await act(async () => {
      for (const l of db.listeners) l(db.currentStatus);
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(container.textContent).toBe('2');
  });

  it('starts a read only after the previous one ended, one read for every widget', async () => {
    vi.useFakeTimers();
    let started = 0;
    let finish: (n: number) => void = () => undefined;
    fakes.set('a', fakeDb('a'));
    const db = fakes.get('a')!;
    db.queued = () => {
      started++;
      return new Promise<number>((resolve) => (finish = resolve));
    };
    await render(
      <OrgDatabaseProvider orgId="a">
        <Count />
        <Count />
      </OrgDatabaseProvider>,
    );
    expect(started).toBe(1);
    // A count slower than the poll interval: nothing piles up behind it.
    await act(async () => void (await vi.advanceTimersByTimeAsync(10_000)));
    expect(started).toBe(1);
    await act(async () => {
      finish(50_000);
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(container.textContent).toBe('5000050000');
    await act(async () => void (await vi.advanceTimersByTimeAsync(2_999)));
    expect(started).toBe(1);
    await act(async () => void (await vi.advanceTimersByTimeAsync(1)));
    expect(started).toBe(2);
  });
});

function Rows({ sql }: { sql: string }) {
  const { data, isLoading } = useLiveQuery<{ n: number }>(sql);
  return <span>{isLoading ? 'loading' : data.length}</span>;
}

describe('useLiveQuery', () => {
  it('finds the tables of a query text once and hands them to every later watch of it', async () => {
    const sql = 'SELECT COUNT(*) AS n FROM "Deal"';
    await render(
      <OrgDatabaseProvider orgId="a">
        <Rows sql={sql} />
      </OrgDatabaseProvider>,
    );
    await act(async () => void (await Promise.resolve()));
    expect(container.textContent).toBe('1');
    await render(<OrgDatabaseProvider orgId="a">{null}</OrgDatabaseProvider>);
    await render(
      <OrgDatabaseProvider orgId="a">
        <Rows sql={sql} />
      </OrgDatabaseProvider>,
    );
    expect(container.textContent).toBe('1');
    expect(log.filter((line) => /^(resolve|watch) /.test(line))).toEqual([`resolve ${sql}`, `watch ${sql} on Deal`, `watch ${sql} on Deal`]);
  });

  it('runs nothing for watches that ended while they waited, and asks for the connection only once for them', async () => {
    const asked = 'SELECT COUNT(*) AS n FROM "Deal"';
    const queued = 'SELECT COUNT(*) AS n FROM "Task"';
    const opened = 'SELECT COUNT(*) AS n FROM "TimeLog"';
    await render(<OrgDatabaseProvider orgId="a">{null}</OrgDatabaseProvider>);
    const db = fakes.get('a')!;
    db.busy = true;
    await render(
      <OrgDatabaseProvider orgId="a">
        <Rows sql={asked} />
        <Rows sql={queued} />
      </OrgDatabaseProvider>,
    );
    await render(
      <OrgDatabaseProvider orgId="a">
        <Rows sql={opened} />
      </OrgDatabaseProvider>,
    );
    expect(container.textContent).toBe('loading');
    await act(async () => {
      db.busy = false;
      db.waiting.splice(0).forEach((free) => free());
      await Promise.resolve();
    });
    // The first had asked the connection already; the second left the line without asking.
    expect(log.filter((line) => /^(lock|execute)/.test(line))).toEqual(['lock', 'lock', `execute ${opened}`]);
    expect(container.textContent).toBe('1');
  });
});

describe('sameRows', () => {
  it.each<[string, unknown[], unknown[], boolean]>([
    ['equal rows', [{ id: 'a', n: 1, t: null }], [{ id: 'a', n: 1, t: null }], true],
    ['no rows', [], [], true],
    ['one value changed', [{ id: 'a', n: 1 }], [{ id: 'a', n: 2 }], false],
    ['null against a text', [{ id: 'a', t: null }], [{ id: 'a', t: '' }], false],
    ['another column', [{ id: 'a', n: 1 }], [{ id: 'a', m: 1 }], false],
    ['a row more', [{ id: 'a' }], [{ id: 'a' }, { id: 'b' }], false],
    ['the same rows in another order', [{ id: 'a' }, { id: 'b' }], [{ id: 'b' }, { id: 'a' }], false],
  ])('%s', (_case, a, b, same) => {
    expect(sameRows(a, b)).toBe(same);
  });
});

type Held = { sql: string; parameters: unknown[]; perRecord?: boolean };

function Listed({ sql, parameters, perRecord }: Held) {
  const { data, isLoading } = useLiveQuery<{ n: string }>(sql, parameters, { perRecord });
  return <span>{isLoading ? 'loading' : data.map((row) => row.n).join(',') || 'none'}</span>;
}

describe('useLiveQuery on new parameters', () => {
  const ITEMS = 'SELECT name AS n FROM "ServiceItem" WHERE name LIKE ?';
  const OTHER = 'SELECT name AS n FROM "Invoice" WHERE number LIKE ?';

  async function mount(props: Held) {
    await render(
      <OrgDatabaseProvider orgId="held">
        <Listed {...props} />
      </OrgDatabaseProvider>,
    );
  }

  async function deliver(parameter: string, rows: string[]) {
    const db = fakes.get('held')!;
    const watch = db.pending.findLast((entry) => entry.parameters[0] === parameter);
    if (!watch) throw new Error(`no live watch for ${parameter}`);
    await act(async () => watch.deliver(rows.map((n) => ({ n }))));
  }

  beforeEach(async () => {
    await render(<OrgDatabaseProvider orgId="held">{null}</OrgDatabaseProvider>);
    fakes.get('held')!.held = true;
  });

  it.each<[string, Partial<Held>, string]>([
    ['keeps the rows of the previous search until the new result arrives', {}, 'a1,a2'],
    ['starts from loading for another record', { perRecord: true }, 'loading'],
    ['starts from loading for another query text', { sql: OTHER }, 'loading'],
  ])('%s', async (_case, change, shownMeanwhile) => {
    await mount({ sql: ITEMS, parameters: ['%a%'] });
    expect(container.textContent).toBe('loading');
    await deliver('%a%', ['a1', 'a2']);
    expect(container.textContent).toBe('a1,a2');
    await mount({ sql: ITEMS, parameters: ['%ab%'], ...change });
    await act(async () => void (await Promise.resolve()));
    expect(container.textContent).toBe(shownMeanwhile);
    await deliver('%ab%', ['ab1']);
    expect(container.textContent).toBe('ab1');
  });

  it('renders a result again only when its rows differ from the shown ones', async () => {
    let renders = 0;
    function Counted() {
      renders++;
      const { data } = useLiveQuery<{ n: string }>(ITEMS, ['%a%']);
      return <span>{data.map((row) => row.n).join(',')}</span>;
    }
    await render(
      <OrgDatabaseProvider orgId="held">
        <Counted />
      </OrgDatabaseProvider>,
    );
    const again = async (rows: string[]) => {
      await act(async () => fakes.get('held')!.reruns.at(-1)!());
      await deliver('%a%', rows);
    };
    await deliver('%a%', ['a1', 'a2']);
    const afterFirst = renders;
    await again(['a1', 'a2']);
    expect(renders).toBe(afterFirst);
    expect(container.textContent).toBe('a1,a2');
    await again(['a1', 'a3']);
    expect(container.textContent).toBe('a1,a3');
  });

  it('stays loading when the parameters change before the first result', async () => {
    await mount({ sql: ITEMS, parameters: ['%a%'] });
    await mount({ sql: ITEMS, parameters: ['%ab%'] });
    await act(async () => void (await Promise.resolve()));
    expect(container.textContent).toBe('loading');
    // The connection finishes the old search first; its rows are not this search's.
    await deliver('%a%', ['a1']);
    expect(container.textContent).toBe('loading');
    await deliver('%ab%', []);
    expect(container.textContent).toBe('none');
  });
});
