import { type CommonPowerSyncDatabase, SyncStreamConnectionMethod } from '@powersync/common';
import { PowerSyncDatabase, WASQLiteVFS } from '@powersync/web';
import { BackendConnector } from './backend-connector';
import { resolveDatabaseFile } from './database-files';
import { AppSchema } from './schema';

/** One organisation's local SQLite database, synchronised with the backend. */
export type LocalDatabase = CommonPowerSyncDatabase;

// Every database opened on this page, by file name; never closed, so switching back is instant.
const databases = new Map<string, LocalDatabase>();
const connected = new Set<LocalDatabase>();

function openLocalDatabase(file: string): LocalDatabase {
  return new PowerSyncDatabase({
    schema: AppSchema,
    database: {
      dbFilename: file,
      // The shared worker of multi-tab mode does not run inside the desktop host's web view.
      enableMultiTabs: false,
      useWebWorker: true,
      vfs: WASQLiteVFS.IDBBatchAtomicVFS,
    },
  });
}

export function getDatabase(orgId: string | null): LocalDatabase {
  const file = resolveDatabaseFile(orgId);
  let database = databases.get(file);
  if (!database) {
    database = openLocalDatabase(file);
    databases.set(file, database);
  }
  return database;
}

export async function connectDatabase(database: LocalDatabase): Promise<void> {
  if (connected.has(database)) return;
  connected.add(database);
  // Resolves once the first attempt has ended; after a failure the client keeps retrying.
  await database.connect(new BackendConnector(), {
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
