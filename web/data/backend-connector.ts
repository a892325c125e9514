import type { CommonPowerSyncDatabase, PowerSyncBackendConnector, PowerSyncCredentials } from '@powersync/common';
import { BackendApi, WRITE_MAX_BODY_BYTES, WRITE_MAX_OPS, type BackendApiClient, type UploadOperation } from './backend-api';
import type { LocalTablesDatabase } from './local-tables';
import { notifyRefusedChanged, storeRefused, type RefusedOwner } from './refused-changes';
import { titleOfRow, titleQuery, type RefusedEntry } from './refused-upload';
import { clearSession, currentUserId, getToken, getUser } from './session-store';
import { SYNC_SERVICE_URL } from './settings';
import { reportUploadFailure, reportUploadRefusal } from './upload-failure';
import { withUploadLock } from './upload-lock';
import { classifyWriteAnswer, splitWriteParts, writeBody, type WriteLimits, type WritePart } from './upload-parts';
import { forgetUploadProgress, readUploadProgress, recordUploadProgress, transactionKey } from './upload-progress';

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
  writeLimits: WriteLimits;
  /**
   * Whether the signed-in session is this database's organisation. During a workspace switch the
   * old database is still connected for a moment while the session already holds the new
   * organisation's token; its queue must not be sent, nor its stream fed, under that token.
   */
  ownsSession: () => boolean;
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
  writeLimits: { maxOps: WRITE_MAX_OPS, maxBodyBytes: WRITE_MAX_BODY_BYTES },
  ownsSession: () => true,
};

type QueueDatabase = Pick<CommonPowerSyncDatabase, 'getNextCrudTransaction' | 'getOptional'> & LocalTablesDatabase;

/** One transaction on its way: where its progress is kept, and how far it got. */
type Upload = { database: QueueDatabase; token: string; key: string; owner: RefusedOwner; settled: number; total: number; recorded: boolean };

async function answerText(response: Response): Promise<string> {
  try {
    return await response.text();
  } catch {
    return '';
  }
}

/** What the sync client asks of the application: credentials, and the queued changes uploaded. */
export class BackendConnector implements PowerSyncBackendConnector {
  private readonly deps: BackendConnectorDeps;

  constructor(deps: Partial<BackendConnectorDeps> = {}) {
    this.deps = { ...defaultDeps, ...deps };
  }

  async fetchCredentials(): Promise<PowerSyncCredentials> {
    const token = this.deps.getToken();
    if (!token) throw new Error('Не авторизован');
    if (!this.deps.ownsSession()) throw new Error('the session belongs to another organisation');
    const response = await this.deps.api.requestSyncToken(token);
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
    const transaction = await database.getNextCrudTransaction();
    if (!transaction) return;
    const ops: UploadOperation[] = transaction.crud.map((entry) => ({
      op: entry.op,
      table: entry.table,
      id: entry.id,
      data: entry.opData ?? null,
    }));
    const owner = this.deps.getOwner() ?? { userId: '', email: null };
    const key = transactionKey(transaction.transactionId, ops[0], ops.length);
    const settled = await readUploadProgress(database, key, owner.userId);
    const upload: Upload = { database, token, key, owner, settled, total: ops.length, recorded: settled > 0 };
    for (const part of splitWriteParts(ops.slice(settled), this.deps.writeLimits)) await this.send(upload, part);
    await transaction.complete();
    if (upload.recorded) await forgetUploadProgress(database, key);
  }

  /**
   * Sends one request. A refusal of several operations is sent again in halves, in order, until the
   * refused operations stand alone; only those are kept aside, the rest goes through.
   */
  private async send(upload: Upload, { ops, body }: WritePart): Promise<void> {
    const response = await this.deps.api.postWrite(upload.token, body);
    const answer = classifyWriteAnswer(response.status, response.ok ? '' : await answerText(response));
    if (answer.verdict === 'retry') {
      this.deps.reportUploadFailure(response.status);
      throw new Error(`write API: ${response.status}`);
    }
    if (answer.verdict === 'refused' && ops.length > 1) {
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
        await recordUploadProgress(tx, upload.key, upload.owner.userId, upload.settled);
      });
      upload.recorded = true;
      console.warn('[sync] refused by the backend, kept on the device:', response.status, answer.error);
      notifyRefusedChanged();
      this.deps.reportUploadRefusal(entries);
      return;
    }
    // The last part needs no record: the transaction completes right after it.
    if (upload.settled < upload.total) {
      await recordUploadProgress(upload.database, upload.key, upload.owner.userId, upload.settled);
      upload.recorded = true;
    }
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
