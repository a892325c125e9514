import { type CommonPowerSyncDatabase, SyncStreamConnectionMethod } from '@powersync/common';
import { PowerSyncDatabase, WASQLiteVFS } from '@powersync/web';
import { BackendConnector } from './sync/backend-connector';
import { knownDatabaseFile, likelyDatabaseFile, resolveDatabaseFile } from './database/database-files';
import { addLocalIndexes, DROP_LOCAL_INDEX_SQL } from './database/local-indexes';
import { endFirstDownload, endLongUpload, raiseCacheForFirstDownload, raiseCacheForLongUpload } from './database/page-cache';
import { claimDatabase, queueBelongsTo } from './sync/queue-claims';
import { getUser } from './session/session-store';
import { AppSchema } from './database/schema';

/** One organisation's local SQLite database, synchronised with the backend. */
export type LocalDatabase = CommonPowerSyncDatabase;

// Every database opened on this page, by file name; never closed, so switching back is instant.
const databases = new Map<string, LocalDatabase>();
// The connected set, each database with the connector of the connectDatabase call that put it there.
const connected = new Map<LocalDatabase, BackendConnector>();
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

export async function connectDatabase(database: LocalDatabase): Promise<void> {
  if (connected.has(database)) return;
  const file = fileOf.get(database);
  const ownsSession = () => knownDatabaseFile(getUser()?.organizationId ?? null) === file;
  const ownsQueue = () => queueBelongsTo(database, getUser());
  const connector = new BackendConnector({ ownsSession, ownsQueue, onLongUpload: () => raiseCacheForLongUpload(database) });
  // This call's own entry: a disconnect, and the next session's connect after it, replace it.
  connected.set(database, connector);
  // The token's round trip runs beside the database's opening. The claim is asked for before the
  // connection and runs on the upload lock, so uploads wait for it; the download does not.
  connector.requestCredentialsEarly();
  void claimDatabase(database, getUser()).catch(() => undefined);
  // The session's vault write goes on beside the download: an ordinary close of the window waits
  // for it (the root's mark), and only a kill before its end asks for the sign-in again.
  raiseCacheForFirstDownload(database);
  // Resolves once the first attempt has ended; after a failure the client keeps retrying.
  await database.connect(connector, { connectionMethod: SyncStreamConnectionMethod.WEB_SOCKET });
}

export async function disconnectDatabase(database: LocalDatabase): Promise<void> {
  const connector = connected.get(database);
  if (!connector) return;
  connected.delete(database);
  endFirstDownload(database);
  endLongUpload(database);
  // The sync client's disconnect would wait for the upload in flight, and the next connect of the
  // database for that disconnect: the next person would stay offline behind a slow write.
  connector.releaseUpload();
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
