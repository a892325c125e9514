// Repairs of the local database offered by the settings: a new sync connection, or a
// local copy cleared and downloaded again. Each step checks that the session it started
// for is still the one signed in, and the result is judged by the connection it leaves.
import { clearDatabase, connectDatabase, disconnectDatabase, getDatabase, type LocalDatabase } from './database-registry';
import { currentUserId, getToken, getUser } from './session/session-store';
import { forgetUploadProgressOf } from './sync/upload-progress';

export const SESSION_CHANGED_MESSAGE = 'Сессия или пространство сменились во время действия';
export const NOT_CONNECTED_MESSAGE = 'Нет соединения с сервером синхронизации';

// How long a reconnect may take to report its connection before it counts as failed.
const CONNECTED_WAIT_MS = 15_000;

type SessionKey = { token: string | null; orgId: string | null };

function sessionKey(): SessionKey {
  return { token: getToken(), orgId: getUser()?.organizationId ?? null };
}

function assertSameSession(started: SessionKey): void {
  const now = sessionKey();
  if (now.token !== started.token || now.orgId !== started.orgId) throw new Error(SESSION_CHANGED_MESSAGE);
}

/** Resolves when the database reports a connection; rejects after `timeoutMs` without one. */
export function waitForConnected(database: LocalDatabase, timeoutMs = CONNECTED_WAIT_MS): Promise<void> {
  if (database.currentStatus.connected) return Promise.resolve();
  return new Promise((resolve, reject) => {
    const stop = () => {
      clearTimeout(timer);
      dispose();
    };
    const timer = setTimeout(() => {
      stop();
      reject(new Error(NOT_CONNECTED_MESSAGE));
    }, timeoutMs);
    const dispose = database.registerListener({
      statusChanged: (status) => {
        if (!status.connected) return;
        stop();
        resolve();
      },
    });
  });
}

/** The session's database: the same cached instance that the screens read. */
export function sessionDatabase(): LocalDatabase {
  return getDatabase(getUser()?.organizationId ?? null);
}

/** Disconnects and connects again with a new connector; local rows and queued changes stay. */
export async function resyncDatabase(database: LocalDatabase): Promise<void> {
  const started = sessionKey();
  await disconnectDatabase(database);
  assertSameSession(started);
  await connectDatabase(database);
  await waitForConnected(database);
}

/** Deletes every local row and the upload queue, then connects, so the data download anew. */
export async function rebuildDatabase(database: LocalDatabase): Promise<void> {
  const started = sessionKey();
  await clearDatabase(database);
  // The queue went with the clear; refused changes are kept, in a table the clear leaves alone.
  await forgetUploadProgressOf(database, currentUserId(getUser()) ?? '');
  assertSameSession(started);
  await connectDatabase(database);
  await waitForConnected(database);
}
