import { type CommonPowerSyncDatabase, SyncStreamConnectionMethod } from '@powersync/common';
import { PowerSyncDatabase, WASQLiteVFS } from '@powersync/web';
import { BackendConnector } from './sync/backend-connector';
import { knownDatabaseFile, likelyDatabaseFile, resolveDatabaseFile } from './database/database-files';
import { DROP_LOCAL_INDEX_SQL, LOCAL_INDEX_SQL } from './database/local-indexes';
import { keepCacheRaisedUntilRowsBack, raisePageCache } from './database/page-cache';
import { claimUploadQueue, type HeldChanges } from './sync/queue-owner';
import { currentUserId, flushSessionPersistence, getUser, type SessionUser } from './session/session-store';
import { AppSchema } from './database/schema';

/** One organisation's local SQLite database, synchronised with the backend. */
export type LocalDatabase = CommonPowerSyncDatabase;

// Every database opened on this page, by file name; never closed, so switching back is instant.
const databases = new Map<string, LocalDatabase>();
const connected = new Set<LocalDatabase>();
const fileOf = new WeakMap<LocalDatabase, string>();

/**
 * Page size of a new database file. The IndexedDB file system stores one record per page and a
 * commit writes each changed page, so larger pages mean far fewer records per commit; 64 KiB made
 * single edits slower. A file that already has pages keeps its size (4 KiB for older files).
 */
export const NEW_FILE_PAGE_SIZE = 16_384;

/**
 * A new database of the file, outside the cache; the end-to-end probe closes and reopens one, and
 * makes a file as older versions did with the page size null (SQLite's own).
 */
export function openLocalDatabase(file: string, pageSize: number | null = NEW_FILE_PAGE_SIZE): LocalDatabase {
  const database = new PowerSyncDatabase({
    schema: AppSchema,
    database: {
      dbFilename: file,
      // The shared worker of multi-tab mode does not run inside the desktop host's web view.
      enableMultiTabs: false,
      useWebWorker: true,
      vfs: WASQLiteVFS.IDBBatchAtomicVFS,
      // Set by the database worker (web/patches/) before anything writes the new file's first page.
      pageSize: pageSize ?? undefined,
    },
  });
  // The page's one worker is the file's only connection. Holding the file lock spares every read and
  // write a round of IndexedDB metadata reads and commits and keeps SQLite's page cache valid;
  // commits still wait for IndexedDB, so a saved edit stays saved.
  database.execute('PRAGMA locking_mode = EXCLUSIVE').catch((error: unknown) => console.error('locking mode:', error));
  // The rollback journal stays in the worker's memory. A journal file, once a transaction had outgrown
  // the page cache, stayed open for the session and put every later commit through it (three times
  // the IndexedDB writes of an edit). Crash safety does not need it: the IndexedDB file system marks
  // a transaction's pages with a version that the next open removes unless the commit completed, and
  // a failed transaction is undone from the memory journal as from a file.
  database.execute('PRAGMA journal_mode = MEMORY').catch((error: unknown) => console.error('journal mode:', error));
  // Every commit waits until IndexedDB has it, so an edit whose save was shown survives a crash.
  // SQLite's own default, stated here so that nothing relies on how the library was compiled.
  database.execute('PRAGMA synchronous = FULL').catch((error: unknown) => console.error('synchronous:', error));
  void database
    .waitForReady()
    .then(() => (database.currentStatus.hasSynced ? addLocalIndexes(database) : undefined))
    .catch((error: unknown) => console.error('local index:', error));
  return database;
}

/**
 * Our own indexes (local-indexes.ts); a file that has them already is left as it is. A file that has
 * downloaded before gets them at open, one still to download once its first download is complete:
 * kept up row by row while the large seed arrives they cost the desktop window seconds, built at
 * once a fraction of one.
 */
export async function addLocalIndexes(database: LocalDatabase): Promise<void> {
  for (const sql of LOCAL_INDEX_SQL) await database.execute(sql);
}

export function getDatabase(orgId: string | null): LocalDatabase {
  return databaseOfFile(resolveDatabaseFile(orgId));
}

function databaseOfFile(file: string): LocalDatabase {
  let database = databases.get(file);
  if (!database) {
    database = openLocalDatabase(file);
    databases.set(file, database);
    fileOf.set(database, file);
  }
  return database;
}

/**
 * Starts opening (worker, SQLite, schema) the database that the coming session will most likely
 * use, while the stored session is still being read or the user signs in, so its rows are
 * readable and its first download starts sooner. Opens nothing when the machine has worked in
 * several organisations. Records nothing: the session's organisation is recorded when it opens.
 */
export function openLikelyDatabase(): void {
  const file = likelyDatabaseFile();
  if (file !== null) databaseOfFile(file);
}

type Claim = { userId: string; done: boolean; promise: Promise<HeldChanges[]> };

// Whose changes each database's upload queue holds, once made so for this page.
const claims = new WeakMap<LocalDatabase, Claim>();
const held = new Map<LocalDatabase, HeldChanges[]>();
const heldListeners = new Set<() => void>();

function setHeld(database: LocalDatabase, changes: HeldChanges[]): void {
  held.set(database, changes);
  for (const listener of [...heldListeners]) listener();
}

/**
 * Makes the database's upload queue the signed-in person's (see queue-owner.ts). Asked for as soon
 * as the session's database is chosen, so it runs before any edit of the new session is written.
 */
export function claimDatabase(database: LocalDatabase, user: SessionUser | null): Promise<HeldChanges[]> {
  const userId = currentUserId(user);
  if (userId === null) return Promise.resolve([]);
  const current = claims.get(database);
  if (current?.userId === userId) return current.promise;
  const email = typeof user?.email === 'string' ? user.email : null;
  const claim: Claim = { userId, done: false, promise: claimUploadQueue(database, { userId, email }) };
  claims.set(database, claim);
  claim.promise.then(
    (changes) => {
      claim.done = true;
      setHeld(database, changes);
    },
    (error: unknown) => {
      // Nothing is uploaded for this session until a later claim succeeds (queueBelongsTo asks again).
      console.error('[sync] queue owner:', error);
      if (claims.get(database) === claim) claims.delete(database);
    },
  );
  return claim.promise;
}

/** Whether the queue may go out under this person's session. */
function queueBelongsTo(database: LocalDatabase, user: SessionUser | null): boolean {
  const userId = currentUserId(user);
  if (userId === null) return true;
  const claim = claims.get(database);
  if (claim?.userId === userId) return claim.done;
  // A claim that failed is asked for again at the client's next retry, so a session's sync does
  // not stop for good on one failed write.
  void claimDatabase(database, user).catch(() => undefined);
  return false;
}

const NONE_HELD: HeldChanges[] = [];

export function heldChangesOf(database: LocalDatabase): HeldChanges[] {
  return held.get(database) ?? NONE_HELD;
}

export function subscribeHeldChanges(listener: () => void): () => void {
  heldListeners.add(listener);
  return () => heldListeners.delete(listener);
}

// The first download of each connected database that has never synchronised, with its page cache raised.
const firstDownloads = new Map<LocalDatabase, AbortController>();

/** Keeps the page cache raised until the database's first complete download, or a disconnect. */
function raiseCacheForFirstDownload(database: LocalDatabase): void {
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

function endFirstDownload(database: LocalDatabase): void {
  firstDownloads.get(database)?.abort();
  firstDownloads.delete(database);
}

// Databases uploading a transaction longer than one request (an import), with their page cache raised.
const longUploads = new Map<LocalDatabase, AbortController>();

function raiseCacheForLongUpload(database: LocalDatabase): void {
  if (longUploads.has(database)) return;
  const stop = new AbortController();
  longUploads.set(database, stop);
  void keepCacheRaisedUntilRowsBack(database, stop.signal).finally(() => {
    if (longUploads.get(database) === stop) longUploads.delete(database);
  });
}

function endLongUpload(database: LocalDatabase): void {
  longUploads.get(database)?.abort();
  longUploads.delete(database);
}

export async function connectDatabase(database: LocalDatabase): Promise<void> {
  if (connected.has(database)) return;
  connected.add(database);
  const file = fileOf.get(database);
  const ownsSession = () => {
    const user = getUser();
    return knownDatabaseFile(user?.organizationId ?? null) === file && queueBelongsTo(database, user);
  };
  const connector = new BackendConnector({ ownsSession, onLongUpload: () => raiseCacheForLongUpload(database) });
  // The token's round trip runs beside the database's opening and the queue's claim.
  connector.requestCredentialsEarly();
  await claimDatabase(database, getUser()).catch(() => []);
  // A session just signed in reaches the vault file first: a large first download keeps the worker,
  // IndexedDB and the host busy, and a window closed or killed meanwhile would ask for sign-in again.
  await flushSessionPersistence();
  if (!connected.has(database)) return;
  raiseCacheForFirstDownload(database);
  // Resolves once the first attempt has ended; after a failure the client keeps retrying.
  await database.connect(connector, { connectionMethod: SyncStreamConnectionMethod.WEB_SOCKET });
}

export async function disconnectDatabase(database: LocalDatabase): Promise<void> {
  if (!connected.has(database)) return;
  connected.delete(database);
  endFirstDownload(database);
  endLongUpload(database);
  await database.disconnect();
}

/** Deletes every row, the upload queue and the sync state; the next connect downloads anew. */
export async function clearDatabase(database: LocalDatabase): Promise<void> {
  endFirstDownload(database);
  endLongUpload(database);
  // Made again once the rows are downloaded again, as for a new file.
  for (const sql of DROP_LOCAL_INDEX_SQL) await database.execute(sql);
  await database.disconnectAndClear();
  connected.delete(database);
}
