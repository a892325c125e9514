// SQLite's page cache of a database worker, raised while a large write runs: the first download of
// an organisation and a CSV import touch far more pages than the usual cache holds, and every page
// that falls out of it is read back from IndexedDB one at a time. Pages are taken only as they are
// used; after the write the cache shrinks back and SQLite frees the pages, although the worker's
// WebAssembly memory keeps the size it grew to until the page closes.
import type { SqlExecutor } from './sql-chunks';

/** The library's own cache size, in KiB, that the database has outside large writes. */
export const USUAL_PAGE_CACHE_KIB = 50 * 1024;
/** The cache size during a large write, in KiB. */
export const LARGE_PAGE_CACHE_KIB = 256 * 1024;

// How many large writes are running on each database; the cache stays raised while any is.
const running = new WeakMap<SqlExecutor, number>();

// The cache only speeds writes up: a failure to change it is logged and the write goes on.
const setCacheKib = (database: SqlExecutor, kib: number) =>
  database.execute(`PRAGMA cache_size = -${kib}`).then(
    () => undefined,
    (error: unknown) => console.error('[storage] page cache:', error),
  );

/** Raises the database's page cache until the returned function is called (once); never rejects. */
export async function raisePageCache(database: SqlExecutor): Promise<() => Promise<void>> {
  const count = running.get(database) ?? 0;
  running.set(database, count + 1);
  if (count === 0) await setCacheKib(database, LARGE_PAGE_CACHE_KIB);
  let released = false;
  return async () => {
    if (released) return;
    released = true;
    const left = (running.get(database) ?? 1) - 1;
    running.set(database, left);
    if (left === 0) await setCacheKib(database, USUAL_PAGE_CACHE_KIB);
  };
}

/** Runs `work` (a large write transaction) with the page cache raised, then gives the cache back. */
export async function withLargePageCache<T>(database: SqlExecutor, work: () => Promise<T>): Promise<T> {
  const release = await raisePageCache(database);
  try {
    return await work();
  } finally {
    await release();
  }
}
