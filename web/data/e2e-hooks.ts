// Handles for the end-to-end tests, present only in builds made with VITE_E2E_HOOKS=1.
import { BackendApi } from './backend-api';
import { clearDatabase, connectDatabase, disconnectDatabase, getDatabase } from './database-registry';
import { readDatabaseFileMap, resolveDatabaseFile } from './database-files';
import { clearSession, getToken, getUser, setSession } from './session-store';

export function installE2eHooks(): void {
  Object.assign(window, {
    norvaneE2E: {
      BackendApi,
      getDatabase,
      connectDatabase,
      disconnectDatabase,
      clearDatabase,
      resolveDatabaseFile,
      readDatabaseFileMap,
      getToken,
      getUser,
      setSession,
      clearSession,
    },
  });
}
