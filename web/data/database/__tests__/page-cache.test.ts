import { describe, expect, it, vi } from 'vitest';
import { keepCacheRaisedUntilRowsBack, LARGE_PAGE_CACHE_KIB, raisePageCache, USUAL_PAGE_CACHE_KIB, withLargePageCache } from '../page-cache';

function fakeDatabase(failing = false) {
  const statements: string[] = [];
  return {
    statements,
    execute: (sql: string) => {
      statements.push(sql);
      return failing ? Promise.reject(new Error('no pragma')) : Promise.resolve();
    },
  };
}

const LARGE = `PRAGMA cache_size = -${LARGE_PAGE_CACHE_KIB}`;
const USUAL = `PRAGMA cache_size = -${USUAL_PAGE_CACHE_KIB}`;

describe('the page cache of large writes', () => {
  it('stays raised while any large write runs and returns to the usual size after the last', async () => {
    const db = fakeDatabase();
    const firstDownload = await raisePageCache(db);
    const imported = await withLargePageCache(db, async () => {
      expect(db.statements).toEqual([LARGE]);
      return 3;
    });
    expect(imported).toBe(3);
    expect(db.statements).toEqual([LARGE]);
    await firstDownload();
    await firstDownload();
    expect(db.statements).toEqual([LARGE, USUAL]);
    await withLargePageCache(db, async () => undefined);
    expect(db.statements).toEqual([LARGE, USUAL, LARGE, USUAL]);
  });

  it('gives the cache back after a failed write, and passes the failure on', async () => {
    const db = fakeDatabase();
    await expect(withLargePageCache(db, () => Promise.reject(new Error('insert failed')))).rejects.toThrow('insert failed');
    expect(db.statements).toEqual([LARGE, USUAL]);
  });

  it('lets the write run and succeed when the cache cannot be changed', async () => {
    const db = fakeDatabase(true);
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(withLargePageCache(db, async () => 'written')).resolves.toBe('written');
    expect(logged).toHaveBeenCalledTimes(2);
    logged.mockRestore();
  });
});

describe('the page cache of a long upload', () => {
  function syncedDatabase(queued: number) {
    const db = fakeDatabase();
    const listeners = new Set<() => void>();
    const state = { queued, lastSyncedAt: new Date('2026-03-04T09:00:00Z') as Date | undefined };
    return {
      ...db,
      state,
      get: async () => ({ n: state.queued }) as never,
      get currentStatus() {
        return { lastSyncedAt: state.lastSyncedAt };
      },
      registerListener: ({ statusChanged }: { statusChanged?: () => void }) => {
        const listener = () => statusChanged?.();
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
      /** A status change, after a download completed at `at` (or none). */
      synced: async (at?: string) => {
        if (at) state.lastSyncedAt = new Date(at);
        for (const listener of [...listeners]) listener();
        await new Promise((resolve) => setTimeout(resolve, 0));
      },
    };
  }

  it('stays raised until the queue is empty and a download has completed since; then it is given back', async () => {
    const db = syncedDatabase(30_000);
    let given = false;
    const kept = keepCacheRaisedUntilRowsBack(db, new AbortController().signal).then(() => (given = true));
    await db.synced();
    expect(db.statements).toEqual([LARGE]);
    // A download before the upload ended (another device's change) does not bring the rows.
    await db.synced('2026-03-04T09:01:00Z');
    db.state.queued = 0;
    await db.synced();
    expect(given).toBe(false);
    await db.synced('2026-03-04T09:02:00Z');
    await kept;
    expect(db.statements).toEqual([LARGE, USUAL]);
  });

  it('after a large write on a synchronised database, stays raised until its rows are back', async () => {
    const db = syncedDatabase(0);
    await withLargePageCache(db, async () => {
      db.state.queued = 50_000;
    });
    expect(db.statements).toEqual([LARGE]);
    db.state.queued = 0;
    await db.synced('2026-03-04T09:05:00Z');
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(db.statements).toEqual([LARGE, USUAL]);
  });

  it.each([
    ['a disconnect', (stop: AbortController) => stop.abort(), 60_000],
    ['the limit', () => undefined, 10],
  ])('is given back at %s, rows back or not', async (_name, end, limitMs) => {
    const db = syncedDatabase(30_000);
    const stop = new AbortController();
    const kept = keepCacheRaisedUntilRowsBack(db, stop.signal, limitMs);
    await db.synced();
    end(stop);
    await kept;
    expect(db.statements).toEqual([LARGE, USUAL]);
  });
});
