// Benchmark: where a local edit and the drain of queued edits spend their time. The database's lock
// calls are counted and timed from inside (a read or write holds its lock while its statements run
// and their answers come back), write requests are timed at the page's fetch, and main-thread
// stalls are read from a 5 ms timer that comes late.
import { getDatabase, type LocalDatabase } from '../data/database-registry';

export type LockUse = { reads: number; readMs: number; writes: number; writeMs: number };
type Lock = (fn: (context: unknown) => Promise<unknown>, options?: unknown) => Promise<unknown>;
type Adapter = { readLock: Lock; writeLock: Lock };

function countLocks(database: LocalDatabase): { use: LockUse; stop: () => void } {
  const adapter = (database as unknown as { database: Adapter }).database;
  const use: LockUse = { reads: 0, readMs: 0, writes: 0, writeMs: 0 };
  const { readLock, writeLock } = adapter;
  const timed = (lock: Lock, count: () => void, add: (ms: number) => void): Lock =>
    (fn, options) => {
      count();
      return lock.call(adapter, async (context) => {
        const started = performance.now();
        try {
          return await fn(context);
        } finally {
          add(performance.now() - started);
        }
      }, options);
    };
  adapter.readLock = timed(readLock, () => use.reads++, (ms) => (use.readMs += ms));
  adapter.writeLock = timed(writeLock, () => use.writes++, (ms) => (use.writeMs += ms));
  return {
    use,
    stop: () => {
      adapter.readLock = readLock;
      adapter.writeLock = writeLock;
    },
  };
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** `count` single-row task edits in a row, and what the database did meanwhile and just after. */
async function editsCounted(database: LocalDatabase, count: number): Promise<LockUse & { msEach: number }> {
  const ids = (await database.getAll<{ id: string }>('SELECT id FROM "Task" ORDER BY id LIMIT ?', [count])).map((r) => r.id);
  await pause(500);
  const { use, stop } = countLocks(database);
  const started = performance.now();
  for (let i = 0; i < count; i++) {
    await database.execute('UPDATE "Task" SET title = ? WHERE id = ?', [`Правка ${i} ${started}`, ids[i % ids.length]]);
  }
  const msEach = (performance.now() - started) / count;
  // The live queries woken by the last edits finish.
  await pause(1_000);
  stop();
  return { msEach, ...use };
}

/**
 * The same edits on the session's database, under the screens' live queries, and on the copy that
 * benchLocalCopy made, which nothing watches.
 */
export async function benchEditCost(session: LocalDatabase, count: number) {
  const copy = getDatabase('bench-local-copy');
  await copy.waitForReady();
  return { screens: await editsCounted(session, count), alone: await editsCounted(copy, count) };
}

export type DrainUse = { locks: LockUse; requests: number; requestMs: number; stalls: number; stallMs: number };

let drainProbe: (() => DrainUse) | null = null;

/** Starts counting what the session's database, its write requests and the main thread do. */
export function startDrainProbe(session: LocalDatabase): void {
  drainProbe?.();
  const locks = countLocks(session);
  const use: DrainUse = { locks: locks.use, requests: 0, requestMs: 0, stalls: 0, stallMs: 0 };
  const pageFetch = window.fetch;
  window.fetch = async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = input instanceof Request ? input.url : String(input);
    if (!url.endsWith('/api/powersync/write')) return pageFetch(input, init);
    const started = performance.now();
    try {
      return await pageFetch(input, init);
    } finally {
      use.requests++;
      use.requestMs += performance.now() - started;
    }
  };
  let last = performance.now();
  const timer = setInterval(() => {
    const now = performance.now();
    const late = now - last - 5;
    if (late > 10) {
      use.stalls++;
      use.stallMs += late;
    }
    last = now;
  }, 5);
  drainProbe = () => {
    locks.stop();
    window.fetch = pageFetch;
    clearInterval(timer);
    drainProbe = null;
    return use;
  };
}

export function stopDrainProbe(): DrainUse | null {
  return drainProbe?.() ?? null;
}
