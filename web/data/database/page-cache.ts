// SQLite's page cache of a database worker, raised while a large write runs: the first download of
// an organisation and a CSV import touch far more pages than the usual cache holds, and every page
// that falls out of it is read back from IndexedDB one at a time. Pages are taken only as they are
// used; after the write the cache shrinks back and SQLite frees the pages, although the worker's
// WebAssembly memory keeps the size it grew to until the page closes.
import { addLocalIndexes } from './local-indexes';
import type { SqlExecutor } from './sql-chunks';
import { countUploadQueue } from './upload-queue-count';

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

/**
 * Runs `work` (a large write transaction) with the page cache raised, then gives the cache back; on
 * a synchronised database only once the write's rows are back (see keepCacheRaisedUntilRowsBack),
 * for dropping the cache at the commit let the upload and the screens read every page again.
 */
export async function withLargePageCache<T>(database: SqlExecutor, work: () => Promise<T>): Promise<T> {
  const release = await raisePageCache(database);
  try {
    const result = await work();
    if (isSynced(database)) void keepCacheRaisedUntilRowsBack(database, new AbortController().signal);
    return result;
  } finally {
    await release();
  }
}

/** How long the cache stays raised for one long upload at most, whatever becomes of it. */
export const LONG_UPLOAD_CACHE_MS = 30 * 60_000;

function isSynced(database: SqlExecutor): database is SyncedDatabase {
  return 'registerListener' in database && 'currentStatus' in database && 'get' in database;
}

type SyncedDatabase = SqlExecutor & {
  get: <Row>(sql: string, parameters?: unknown[]) => Promise<Row>;
  currentStatus: { lastSyncedAt?: Date };
  registerListener: (listener: { statusChanged?: () => void }) => () => void;
};

/**
 * Keeps the cache raised from the upload of a transaction longer than one request (an import) until
 * its rows are back: the queue is empty and a download has completed since, for the first download
 * after the upload brings them, in one checkpoint as large as the import. With the usual cache the
 * queue's pages and that checkpoint's fell out of it, and reading them back page by page held the
 * database for minutes after a 50,000-row import. Resolves once the cache is given back.
 */
export async function keepCacheRaisedUntilRowsBack(database: SyncedDatabase, stop: AbortSignal, limitMs = LONG_UPLOAD_CACHE_MS): Promise<void> {
  let syncedBefore = database.currentStatus.lastSyncedAt?.getTime() ?? 0;
  const release = await raisePageCache(database);
  await new Promise<void>((resolve) => {
    const finish = () => {
      clearTimeout(timer);
      dispose();
      resolve();
    };
    const check = async () => {
      const syncedAt = database.currentStatus.lastSyncedAt?.getTime() ?? 0;
      if (syncedAt <= syncedBefore) return;
      // A download that found changes still queued did not bring the rows (nor one before edits made meanwhile).
      if ((await countUploadQueue(database).catch(() => 1)) === 0) finish();
      else syncedBefore = syncedAt;
    };
    const timer = setTimeout(finish, limitMs);
    const dispose = database.registerListener({ statusChanged: () => void check() });
    if (stop.aborted) finish();
    else stop.addEventListener('abort', finish, { once: true });
  });
  await release();
}

type DownloadingDatabase = SyncedDatabase & {
  currentStatus: { hasSynced?: boolean };
  waitForFirstSync: (signal: AbortSignal) => Promise<void>;
};

// The first download of each connected database that has never synchronised, with its page cache raised.
const firstDownloads = new Map<DownloadingDatabase, AbortController>();

/** Keeps the page cache raised until the database's first complete download, or endFirstDownload. */
export function raiseCacheForFirstDownload(database: DownloadingDatabase): void {
  if (firstDownloads.has(database) || database.currentStatus.hasSynced) return;
  const stop = new AbortController();
  firstDownloads.set(database, stop);
  void (async () => {
    const release = await raisePageCache(database);
    try {
      await database.waitForFirstSync(stop.signal);
      if (database.currentStatus.hasSynced) await addLocalIndexes(database).catch((error: unknown) => console.error('local index:', error));
    } finally {
      if (firstDownloads.get(database) === stop) firstDownloads.delete(database);
      await release();
    }
  })();
}

export function endFirstDownload(database: DownloadingDatabase): void {
  firstDownloads.get(database)?.abort();
  firstDownloads.delete(database);
}

// Databases uploading a transaction longer than one request (an import), with their page cache raised.
const longUploads = new Map<SyncedDatabase, AbortController>();

export function raiseCacheForLongUpload(database: SyncedDatabase): void {
  if (longUploads.has(database)) return;
  const stop = new AbortController();
  longUploads.set(database, stop);
  void keepCacheRaisedUntilRowsBack(database, stop.signal).finally(() => {
    if (longUploads.get(database) === stop) longUploads.delete(database);
  });
}

export function endLongUpload(database: SyncedDatabase): void {
  longUploads.get(database)?.abort();
  longUploads.delete(database);
}
