// The number of queued changes, read by one poller per database however many widgets show it.
import type { CommonPowerSyncDatabase } from '@powersync/common';

type CountingDatabase = Pick<CommonPowerSyncDatabase, 'get'>;

export const QUEUE_POLL_MS = 3_000;

/**
 * Queue entries get consecutive ids (AUTOINCREMENT) and leave from the front, so the span of ids
 * is their number: two index lookups, where count(*) reads every queued row from storage. Each in
 * a subquery of its own: SQLite looks up a lone MIN or MAX in the index, but MIN and MAX together
 * in one SELECT read the whole table (after a 50,000-row import, 18 s while every read waited).
 */
export const QUEUE_COUNT_SQL = 'SELECT COALESCE((SELECT MAX(id) FROM ps_crud) - (SELECT MIN(id) FROM ps_crud) + 1, 0) AS n';

export async function countUploadQueue(database: CountingDatabase): Promise<number> {
  const row = await database.get<{ n: number | null }>(QUEUE_COUNT_SQL);
  return row.n ?? 0;
}

export type QueueCounter = {
  subscribe: (listener: () => void) => () => void;
  get: () => number;
  /**
   * Reads at once, or right after the read that is running, when the sync state named by `key`
   * differs from the last one asked for; every widget asks, one read answers them all.
   */
  refresh: (key: string) => void;
  /** Reads at once (or right after the read that is running), whatever the sync state. */
  readNow: () => void;
};

/**
 * A read starts only after the previous one has ended, and the next one 3 s after that, so a slow
 * count never piles up behind itself and holds up the screens' queries.
 */
export function createQueueCounter(read: () => Promise<number>, pollMs = QUEUE_POLL_MS): QueueCounter {
  let count = 0;
  let running = false;
  let again = false;
  let lastKey: string | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const listeners = new Set<() => void>();

  const schedule = () => {
    if (timer !== null) clearTimeout(timer);
    timer = listeners.size > 0 ? setTimeout(start, pollMs) : null;
  };

  function start(): void {
    timer = null;
    running = true;
    again = false;
    read().then(
      (value) => {
        if (value === count) return;
        count = value;
        for (const listener of [...listeners]) listener();
      },
      () => undefined,
    ).finally(() => {
      running = false;
      if (again) start();
      else schedule();
    });
  }

  function readNow(): void {
    if (running) {
      again = true;
      return;
    }
    if (timer !== null) clearTimeout(timer);
    start();
  }

  return {
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
        if (listeners.size > 0) return;
        // The next widget starts the reading afresh.
        lastKey = null;
        if (timer !== null) clearTimeout(timer);
        timer = null;
      };
    },
    get: () => count,
    refresh(key) {
      if (key === lastKey) return;
      lastKey = key;
      readNow();
    },
    readNow,
  };
}

const counters = new WeakMap<CountingDatabase, QueueCounter>();

export function queueCounterOf(database: CountingDatabase): QueueCounter {
  let counter = counters.get(database);
  if (!counter) {
    counter = createQueueCounter(() => countUploadQueue(database));
    counters.set(database, counter);
  }
  return counter;
}
