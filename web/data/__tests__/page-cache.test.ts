import { describe, expect, it, vi } from 'vitest';
import { LARGE_PAGE_CACHE_KIB, raisePageCache, USUAL_PAGE_CACHE_KIB, withLargePageCache } from '../page-cache';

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
