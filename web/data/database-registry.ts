import { type CommonPowerSyncDatabase, SyncStreamConnectionMethod } from '@powersync/common';
import { PowerSyncDatabase, WASQLiteVFS } from '@powersync/web';
import { BackendConnector } from './backend-connector';
import { knownDatabaseFile, resolveDatabaseFile, soleRecordedOrganization } from './database-files';
import { getUser } from './session-store';
import { AppSchema } from './schema';

/** One organisation's local SQLite database, synchronised with the backend. */
export type LocalDatabase = CommonPowerSyncDatabase;

// Every database opened on this page, by file name; never closed, so switching back is instant.
const databases = new Map<string, LocalDatabase>();
const connected = new Set<LocalDatabase>();
const fileOf = new WeakMap<LocalDatabase, string>();

/** A new database of the file, outside the cache; the end-to-end probe closes and reopens one. */
export function openLocalDatabase(file: string): LocalDatabase {
  const database = new PowerSyncDatabase({
    schema: AppSchema,
    database: {
      dbFilename: file,
      // The shared worker of multi-tab mode does not run inside the desktop host's web view.
      enableMultiTabs: false,
      useWebWorker: true,
      vfs: WASQLiteVFS.IDBBatchAtomicVFS,
    },
  });
  // The page's one worker is the file's only connection. Holding the file lock spares every read and
  // write a round of IndexedDB metadata reads and commits and keeps SQLite's page cache valid;
  // commits still wait for IndexedDB, so a saved edit stays saved.
  database.execute('PRAGMA locking_mode = EXCLUSIVE').catch((error: unknown) => console.error('locking mode:', error));
  return database;
}

export function getDatabase(orgId: string | null): LocalDatabase {
  const file = resolveDatabaseFile(orgId);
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
 * readable sooner. Opens nothing when the machine has worked in several organisations.
 */
export function openLikelyDatabase(): void {
  const orgId = soleRecordedOrganization();
  if (orgId !== null) getDatabase(orgId);
}

export async function connectDatabase(database: LocalDatabase): Promise<void> {
  if (connected.has(database)) return;
  connected.add(database);
  // Resolves once the first attempt has ended; after a failure the client keeps retrying.
  const file = fileOf.get(database);
  const ownsSession = () => knownDatabaseFile(getUser()?.organizationId ?? null) === file;
  await database.connect(new BackendConnector({ ownsSession }), {
    connectionMethod: SyncStreamConnectionMethod.WEB_SOCKET,
  });
}

export async function disconnectDatabase(database: LocalDatabase): Promise<void> {
  if (!connected.has(database)) return;
  connected.delete(database);
  await database.disconnect();
}

/** Deletes every row, the upload queue and the sync state; the next connect downloads anew. */
export async function clearDatabase(database: LocalDatabase): Promise<void> {
  await database.disconnectAndClear();
  connected.delete(database);
}
