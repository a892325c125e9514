import type { CommonPowerSyncDatabase, PowerSyncBackendConnector, PowerSyncCredentials } from '@powersync/common';
import { BackendApi, WRITE_MAX_BODY_BYTES, WRITE_MAX_OPS, type BackendApiClient, type UploadOperation } from './backend-api';
import { countRecords, titleOfRow, titleQuery, type RefusedPart, type RefusedRecord, type UploadRefusal } from './refused-upload';
import { clearSession, getToken } from './session-store';
import { SYNC_SERVICE_URL } from './settings';
import { reportUploadFailure, reportUploadRefusal } from './upload-failure';
import { classifyWriteStatus, splitWriteParts, writeBody, type WriteLimits, type WritePart } from './upload-parts';

export type SyncCredentials = { endpoint: string; token: string };

export type BackendConnectorDeps = {
  api: Pick<BackendApiClient, 'requestSyncToken' | 'postWrite'>;
  getToken: () => string | null;
  clearSession: () => void;
  reportUploadFailure: (status: number) => void;
  /** Tells the user of a transaction refused for good, just before it leaves the queue. */
  reportUploadRefusal: (refusal: UploadRefusal) => void;
  syncServiceUrl: string;
  writeLimits: WriteLimits;
  /**
   * Whether the signed-in session is this database's organisation. During a workspace switch the
   * old database is still connected for a moment while the session already holds the new
   * organisation's token; its queue must not be sent, nor its stream fed, under that token.
   */
  ownsSession: () => boolean;
};

const defaultDeps: BackendConnectorDeps = {
  api: BackendApi,
  getToken,
  clearSession,
  reportUploadFailure,
  reportUploadRefusal,
  syncServiceUrl: SYNC_SERVICE_URL,
  writeLimits: { maxOps: WRITE_MAX_OPS, maxBodyBytes: WRITE_MAX_BODY_BYTES },
  ownsSession: () => true,
};

type QueueDatabase = Pick<CommonPowerSyncDatabase, 'getNextCrudTransaction' | 'getOptional'>;

/**
 * How far the first transaction of the queue got: a transaction sent in several requests resumes
 * after the last settled one when a request fails for a while (a resent one would be harmless too).
 */
type Progress = { key: number; settled: number; refused: RefusedPart[] };

async function errorText(response: Response): Promise<string> {
  try {
    const answer: unknown = await response.json();
    const error = typeof answer === 'object' && answer !== null ? (answer as { error?: unknown }).error : undefined;
    return typeof error === 'string' ? error : '';
  } catch {
    return '';
  }
}

/** What the sync client asks of the application: credentials, and the queued changes uploaded. */
export class BackendConnector implements PowerSyncBackendConnector {
  private readonly deps: BackendConnectorDeps;
  private progress: Progress | null = null;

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
    const key = transaction.crud[0]?.clientId ?? -1;
    if (this.progress?.key !== key) this.progress = { key, settled: 0, refused: [] };
    const progress = this.progress;
    for (const part of splitWriteParts(ops.slice(progress.settled), this.deps.writeLimits)) await this.send(token, part, progress);
    if (progress.refused.length > 0) {
      const refusedOps = progress.refused.flatMap((part) => part.ops);
      this.deps.reportUploadRefusal({
        parts: progress.refused,
        record: await this.recordOf(database, refusedOps[0]!),
        otherRecords: countRecords(refusedOps) - 1,
      });
    }
    await transaction.complete();
    this.progress = null;
  }

  /** Sends one request; a 413 for several operations is sent again in halves, in order. */
  private async send(token: string, { ops, body }: WritePart, progress: Progress): Promise<void> {
    const response = await this.deps.api.postWrite(token, body);
    const verdict = classifyWriteStatus(response.status);
    if (verdict === 'retry') {
      this.deps.reportUploadFailure(response.status);
      throw new Error(`write API: ${response.status}`);
    }
    if (verdict === 'refused' && response.status === 413 && ops.length > 1) {
      const half = Math.ceil(ops.length / 2);
      for (const halfOps of [ops.slice(0, half), ops.slice(half)]) await this.send(token, { ops: halfOps, body: writeBody(halfOps) }, progress);
      return;
    }
    if (verdict === 'refused') progress.refused.push({ status: response.status, error: await errorText(response), ops });
    progress.settled += ops.length;
  }

  /**
   * The refused record's title: an insert carries it; a change is named by the local row, which
   * still holds the edit until the next download replaces it.
   */
  private async recordOf(database: QueueDatabase, op: UploadOperation): Promise<RefusedRecord> {
    const own = titleOfRow(op.table, op.data);
    const sql = titleQuery(op.table);
    if (op.op === 'PUT' || !sql) return { table: op.table, title: own };
    const row = await database.getOptional<Record<string, unknown>>(sql, [op.id]).catch(() => null);
    return { table: op.table, title: titleOfRow(op.table, row) ?? own };
  }
}
