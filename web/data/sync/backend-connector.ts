import type { CommonPowerSyncDatabase, PowerSyncBackendConnector, PowerSyncCredentials } from '@powersync/common';
import { BackendApi, WRITE_MAX_BODY_BYTES, WRITE_MAX_OPS, WRITE_PATH, type BackendApiClient, type UploadOperation } from '../session/backend-api';
import type { LocalTablesDatabase } from '../database/local-tables';
import { notifyRefusedChanged, storeRefused, type RefusedOwner } from './refused-changes';
import { titleOfRow, titleQuery, type RefusedEntry } from './refused-upload';
import { clearSession, currentUserId, getToken, getUser } from '../session/session-store';
import { BACKEND_BASE_URL, SYNC_SERVICE_URL } from '../session/settings';
import { reportUploadFailure, reportUploadRefusal } from './upload-failure';
import { withUploadLock } from './upload-lock';
import { windowClosing, withWriteInFlight } from './write-in-flight';
import { answeredElsewhere, classifyWriteAnswer, readAnswerStart, splitWriteParts, writeBody, type WriteLimits, type WritePart } from './upload-parts';
import { forgetUploadProgress, readUploadProgress, recordedProgressOf, recordUploadProgress, transactionKey, windowedKey } from './upload-progress';
import { readQueueWindow, removeFromQueue, uploadOperation, type QueueWindow } from './upload-window';
import type { LocalTransaction } from '../database/local-tables';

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
  /** Where writes go: an answer that comes from another path after a redirect is not the backend's. */
  writeUrl: string;
  writeLimits: WriteLimits;
  /**
   * Whether the signed-in session is this database's organisation. During a workspace switch the
   * old database is still connected for a moment while the session already holds the new
   * organisation's token; its queue must not be sent, nor its stream fed, under that token.
   */
  ownsSession: () => boolean;
  /**
   * Whether the queue has been made the signed-in person's. Until then only uploads wait: the
   * download of the new session goes ahead.
   */
  ownsQueue: () => boolean;
  /** A transaction longer than one request is on its way up (it comes back down as large). */
  onLongUpload: () => void;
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
  ownsQueue: () => true,
  onLongUpload: () => undefined,
  now: () => Date.now(),
};

/** How long a token answer asked for ahead of the client's first request stays good to hand over. */
export const EARLY_TOKEN_ANSWER_MS = 5_000;

type EarlyTokenAnswer = { token: string; askedAt: number; answer: Promise<Response> };

type QueueDatabase = Pick<CommonPowerSyncDatabase, 'getNextCrudTransaction' | 'getOptional'> & LocalTablesDatabase;

/**
 * Operations on their way: a whole transaction or a window of a longer one, how far they got, and
 * how that progress is kept (`keep`, in the transaction that also stores refused operations).
 * `keepsEvery`: each accepted part is kept, the last one too, as a transaction sent in several
 * parts needs: a part sent again would replace rows that another device changed meanwhile. A
 * transaction sent in one request keeps nothing: it completes right after its answer, and small
 * edits get no commit more.
 */
type Upload = {
  database: QueueDatabase;
  token: string;
  owner: RefusedOwner;
  settled: number;
  keepsEvery: boolean;
  keep: (tx: LocalTransaction, settled: number) => Promise<void>;
};

/** What the sync client asks of the application: credentials, and the queued changes uploaded. */
export class BackendConnector implements PowerSyncBackendConnector {
  private readonly deps: BackendConnectorDeps;
  private early: EarlyTokenAnswer | null = null;
  private released = false;
  private letGo: () => void = () => undefined;
  private readonly lettingGo = new Promise<void>((resolve) => (this.letGo = resolve));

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
    if (this.released) return;
    // A turn that comes after the let-go starts nothing: the connection it served has ended.
    const upload = withUploadLock(database, () => (this.released ? Promise.resolve() : this.uploadFirst(database)));
    // Once let go, the part in flight goes on under the lock, and the sync client's loop is free.
    upload.catch(() => undefined);
    await Promise.race([upload, this.lettingGo]);
  }

  /**
   * Lets the sync client's disconnect end without waiting for the upload in flight: its part still
   * finishes under this session and holds the upload lock, so the next person's claim and uploads
   * wait for it, and their download need not.
   */
  releaseUpload(): void {
    this.released = true;
    this.letGo();
  }

  private async uploadFirst(database: QueueDatabase): Promise<void> {
    const token = this.deps.getToken();
    if (!token || !this.deps.ownsSession() || !this.deps.ownsQueue()) return;
    const owner = this.deps.getOwner() ?? { userId: '', email: null };
    const window = await readQueueWindow(database, this.deps.writeLimits.maxOps);
    if (window) return this.uploadWindow(database, token, owner, window);
    const transaction = await database.getNextCrudTransaction();
    if (!transaction) return;
    const ops = transaction.crud.map(uploadOperation);
    const key = transactionKey(transaction.transactionId, ops[0], ops.length);
    const { settled, windowed } = await readUploadProgress(database, key, transaction.transactionId, owner.userId);
    let recorded = settled > 0 || windowed;
    const keep = async (tx: LocalTransaction, count: number) => {
      await recordUploadProgress(tx, key, owner.userId, count);
      recorded = true;
    };
    const parts = splitWriteParts(ops.slice(settled), this.deps.writeLimits);
    // The rest of a transaction sent a window at a time, or resumed after parts settled earlier, is one part of many.
    const keepsEvery = parts.length > 1 || settled > 0 || windowed;
    const upload: Upload = { database, token, owner, settled, keepsEvery, keep };
    const settle = async () => {
      for (const part of parts) await this.send(upload, part);
      await transaction.complete();
    };
    // Each of several parts is recorded as it is accepted; a single part is settled by the completion alone, which the mark then covers too.
    await (keepsEvery ? settle() : withWriteInFlight(settle));
    if (recorded) await forgetUploadProgress(database, key, windowedKey(transaction.transactionId));
  }

  /**
   * The first window of a transaction longer than one request. Its accepted entries leave the
   * queue, so the next call reads the next window; the last one goes as a whole transaction.
   */
  private async uploadWindow(database: QueueDatabase, token: string, owner: RefusedOwner, window: QueueWindow): Promise<void> {
    const earlier = await recordedProgressOf(database, window.transactionId, window.ops[0]!, owner.userId);
    if (earlier) {
      // Sent whole before: the parts it settled leave the queue instead of going again.
      await database.writeTransaction(async (tx) => {
        await removeFromQueue(tx, window, earlier.settled);
        await forgetUploadProgress(tx, earlier.key);
      });
      return;
    }
    this.deps.onLongUpload();
    const keep = async (tx: LocalTransaction, count: number) => {
      await removeFromQueue(tx, window, count);
      await recordUploadProgress(tx, windowedKey(window.transactionId), owner.userId, 0);
    };
    const upload: Upload = { database, token, owner, settled: 0, keepsEvery: true, keep };
    for (const part of splitWriteParts(window.ops, this.deps.writeLimits)) await this.send(upload, part);
  }

  /**
   * Sends one request. A refusal of several operations, or a 413 of any form, is sent again in
   * halves, in order, until the refused operations stand alone; only those are kept aside, the rest
   * goes through.
   */
  private async send(upload: Upload, part: WritePart): Promise<void> {
    // A closing window waits for the part in flight only: the rest stays queued for the next start.
    if (windowClosing()) throw new Error('write API: the window is closing');
    await withWriteInFlight(() => this.sendPart(upload, part));
  }

  private async sendPart(upload: Upload, { ops, body }: WritePart): Promise<void> {
    const response = await this.deps.api.postWrite(upload.token, body);
    const unreached = answeredElsewhere(response, this.deps.writeUrl);
    const text = response.ok || unreached ? '' : await readAnswerStart(response);
    const answer = classifyWriteAnswer(response.status, text, { ops: ops.length, unreached });
    if (answer.verdict === 'unreached') {
      // Like a lost connection: no toast, the transaction stays first. The path only: a portal's query may carry anything.
      throw new Error(`write API: answered by ${new URL(response.url, this.deps.writeUrl).pathname} after a redirect`);
    }
    if (answer.verdict === 'retry') {
      this.deps.reportUploadFailure(response.status);
      throw new Error(`write API: ${response.status}`);
    }
    if (answer.verdict === 'split') {
      upload.keepsEvery = true;
      const half = Math.ceil(ops.length / 2);
      for (const halfOps of [ops.slice(0, half), ops.slice(half)]) await this.send(upload, { ops: halfOps, body: writeBody(halfOps) });
      return;
    }
    upload.settled += ops.length;
    if (answer.verdict === 'refused') {
      const refusedAt = new Date().toISOString();
      const entries = await Promise.all(
        ops.map(async (op) => ({ status: response.status, error: answer.error, refusedAt, op, title: await this.titleOf(upload.database, op) })),
      );
      // The refused changes and the progress past them commit together: a restart neither loses nor repeats them.
      await upload.database.writeTransaction(async (tx) => {
        await storeRefused(tx, upload.owner, entries);
        await upload.keep(tx, upload.settled);
      });
      console.warn('[sync] refused by the backend, kept on the device:', response.status, answer.error);
      notifyRefusedChanged();
      this.deps.reportUploadRefusal(entries);
      return;
    }
    if (upload.keepsEvery) await upload.database.writeTransaction((tx) => upload.keep(tx, upload.settled));
  }

  /**
   * The refused record's title: an insert carries it; a change is named by the local row, which
   * still holds the edit until the next download replaces it.
   */
  private async titleOf(database: QueueDatabase, op: UploadOperation): Promise<string | null> {
    const own = titleOfRow(op.table, op.data);
    const sql = titleQuery(op.table);
    if (op.op === 'PUT' || !sql) return own;
    const row = await database.getOptional<Record<string, unknown>>(sql, [op.id]).catch(() => null);
    return titleOfRow(op.table, row) ?? own;
  }
}
