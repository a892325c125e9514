import type { CommonPowerSyncDatabase, PowerSyncBackendConnector, PowerSyncCredentials } from '@powersync/common';
import { BackendApi, WRITE_MAX_BODY_BYTES, WRITE_MAX_OPS, WRITE_PATH, type BackendApiClient } from '../session/backend-api';
import type { RefusedOwner } from './refused-changes';
import type { RefusedEntry } from './refused-upload';
import { clearSession, currentUserId, getToken, getUser } from '../session/session-store';
import { BACKEND_BASE_URL, SYNC_SERVICE_URL } from '../session/settings';
import { reportUploadFailure, reportUploadRefusal } from './upload-failure';
import { withUploadLock } from './upload-lock';
import { freshLink, sendRun, type QueueDatabase, type UploadDriverDeps } from './upload-driver';
import type { WriteLimits } from './upload-parts';
import { forgetStaleProgress, forgetUploadProgress, readUploadProgress, recordedProgressOf, recordUploadProgress, transactionKey, windowedKey } from './upload-progress';
import { readQueueWindow, removeAccepted, removeAcceptedEntries, removeFromQueue, uploadOperation, type QueueWindow } from './upload-window';

export type SyncCredentials = { endpoint: string; token: string };

export type BackendConnectorDeps = {
  api: Pick<BackendApiClient, 'requestSyncToken' | 'postWrite'>;
  getToken: () => string | null;
  /** The signed-in account, whose refused changes are kept for it. */
  getOwner: () => RefusedOwner | null;
  clearSession: () => void;
  reportUploadFailure: (status: number) => void;
  /** Tells the user of operations refused for good; they are already kept on the device. */
  reportUploadRefusal: (refused: readonly RefusedEntry[]) => void;
  syncServiceUrl: string;
  /** Where writes go: an answer that comes from elsewhere after a redirect is not the backend's. */
  writeUrl: string;
  writeLimits: WriteLimits;
  /**
   * Whether the signed-in session is this database's organisation. During a workspace switch the
   * old database is still connected for a moment while the session already holds the new
   * organisation's token; its queue must not be sent, nor its stream fed, under that token.
   */
  ownsSession: () => boolean;
  /** A transaction longer than one request is on its way up (it comes back down as large). */
  onLongUpload: () => void;
  /** Whether the database's sync stream is connected. */
  streamConnected: (database: QueueDatabase) => boolean;
  now: () => number;
};

function sessionOwner(): RefusedOwner | null {
  const user = getUser();
  const userId = currentUserId(user);
  return userId === null ? null : { userId, email: typeof user?.email === 'string' ? user.email : null };
}

const defaultDeps: BackendConnectorDeps = {
  api: BackendApi,
  getToken,
  getOwner: sessionOwner,
  clearSession,
  reportUploadFailure,
  reportUploadRefusal,
  syncServiceUrl: SYNC_SERVICE_URL,
  writeUrl: BACKEND_BASE_URL + WRITE_PATH,
  writeLimits: { maxOps: WRITE_MAX_OPS, maxBodyBytes: WRITE_MAX_BODY_BYTES },
  ownsSession: () => true,
  onLongUpload: () => undefined,
  streamConnected: (database) => (database as Partial<Pick<CommonPowerSyncDatabase, 'currentStatus'>>).currentStatus?.connected === true,
  now: () => Date.now(),
};

/** How long a token answer asked for ahead of the client's first request stays good to hand over. */
export const EARLY_TOKEN_ANSWER_MS = 5_000;

type EarlyTokenAnswer = { token: string; askedAt: number; answer: Promise<Response> };

/** What the sync client asks of the application: credentials, and the queued changes uploaded. */
export class BackendConnector implements PowerSyncBackendConnector {
  private readonly deps: BackendConnectorDeps;
  private early: EarlyTokenAnswer | null = null;
  private readonly link = freshLink();

  constructor(deps: Partial<BackendConnectorDeps> = {}) {
    this.deps = { ...defaultDeps, ...deps };
  }

  /**
   * Asks the token endpoint now, while the database still opens, so that the client's first
   * fetchCredentials need not wait for the round trip: that call takes this answer as its own, if
   * it comes within EARLY_TOKEN_ANSWER_MS under the same session token.
   */
  requestCredentialsEarly(): void {
    const token = this.deps.getToken();
    if (!token) return;
    const answer = this.deps.api.requestSyncToken(token);
    // A failure reaches the fetchCredentials that takes the answer, or no one.
    answer.catch(() => undefined);
    this.early = { token, askedAt: this.deps.now(), answer };
  }

  async fetchCredentials(): Promise<PowerSyncCredentials> {
    const early = this.early;
    this.early = null;
    const token = this.deps.getToken();
    if (!token) throw new Error('Не авторизован');
    if (!this.deps.ownsSession()) throw new Error('the session belongs to another organisation');
    const fresh = early !== null && early.token === token && this.deps.now() - early.askedAt <= EARLY_TOKEN_ANSWER_MS;
    const response = await (fresh ? early.answer : this.deps.api.requestSyncToken(token));
    if (response.status === 401) {
      this.deps.clearSession();
      throw new Error('Сессия истекла');
    }
    if (!response.ok) throw new Error(`token endpoint: ${response.status}`);
    const answer = (await response.json()) as { token?: unknown } | null;
    const syncToken = answer?.token;
    // Without a token the sync service would only refuse us; fail here so the client retries.
    if (typeof syncToken !== 'string' || syncToken === '') throw new Error('token endpoint: no token in the answer');
    const credentials: SyncCredentials = { endpoint: this.deps.syncServiceUrl, token: syncToken };
    return credentials;
  }

  async uploadData(database: QueueDatabase): Promise<void> {
    await withUploadLock(database, () => this.uploadFirst(database));
  }

  private async uploadFirst(database: QueueDatabase): Promise<void> {
    const token = this.deps.getToken();
    if (!token || !this.deps.ownsSession()) return;
    const owner = this.deps.getOwner() ?? { userId: '', email: null };
    // Entries whose acceptance was recorded before a reload or a kill cut their window short.
    await removeAcceptedEntries(database, owner.userId);
    const window = await readQueueWindow(database, this.deps.writeLimits.maxOps);
    if (window) return this.uploadWindow(database, token, owner, window);
    const transaction = await database.getNextCrudTransaction();
    if (!transaction) return;
    const ops = transaction.crud.map(uploadOperation);
    const key = transactionKey(transaction.transactionId, ops[0], ops.length);
    const mark = windowedKey(transaction.transactionId);
    const progress = await readUploadProgress(database, key, transaction.transactionId, owner.userId);
    if (progress.stale) await forgetStaleProgress(database, owner.userId, key, mark);
    // The rest of a transaction sent a window at a time, or resumed after parts settled earlier, is one part of many.
    const resumed = progress.settled > 0 || progress.windowed;
    const recorded = await sendRun(this.driver(database), this.link, {
      database,
      token,
      owner,
      transactionId: transaction.transactionId,
      ops: ops.slice(progress.settled),
      single: !resumed,
      record: (tx, settled) => recordUploadProgress(tx, key, owner.userId, progress.settled + settled),
      finish: () => transaction.complete(),
    });
    if (resumed || recorded) await forgetUploadProgress(database, key, mark);
  }

  /**
   * The first window of a transaction longer than one request. Each accepted part is recorded by the
   * count of accepted entries, and the window's entries leave the queue once all its parts are
   * settled, so the next call reads the next window; the last one goes as a whole transaction.
   */
  private async uploadWindow(database: QueueDatabase, token: string, owner: RefusedOwner, window: QueueWindow): Promise<void> {
    const earlier = await recordedProgressOf(database, window.transactionId, window.ops[0]!, owner.userId);
    if (earlier) {
      // Sent whole before: the parts it settled leave the queue instead of going again.
      await database.writeTransaction(async (tx) => {
        await removeFromQueue(tx, window.transactionId, earlier.settled);
        await forgetUploadProgress(tx, earlier.key);
      });
      return;
    }
    this.deps.onLongUpload();
    const mark = windowedKey(window.transactionId);
    await sendRun(this.driver(database), this.link, {
      database,
      token,
      owner,
      transactionId: window.transactionId,
      ops: window.ops,
      single: false,
      record: (tx, settled) => recordUploadProgress(tx, mark, owner.userId, settled),
      finish: () => removeAccepted(database, window.transactionId, owner.userId, window.ops.length),
    });
  }

  private driver(database: QueueDatabase): UploadDriverDeps {
    const { api, writeUrl, writeLimits, reportUploadFailure, reportUploadRefusal, streamConnected } = this.deps;
    return { postWrite: (token, body) => api.postWrite(token, body), writeUrl, writeLimits, reportUploadFailure, reportUploadRefusal, connected: () => streamConnected(database) };
  }
}
