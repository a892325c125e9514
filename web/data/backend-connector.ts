import type { CommonPowerSyncDatabase, PowerSyncBackendConnector, PowerSyncCredentials } from '@powersync/common';
import { BackendApi, type BackendApiClient, type UploadOperation } from './backend-api';
import { clearSession, getToken } from './session-store';
import { SYNC_SERVICE_URL } from './settings';
import { reportUploadFailure } from './upload-failure';

export type SyncCredentials = { endpoint: string; token: string };

export type BackendConnectorDeps = {
  api: Pick<BackendApiClient, 'requestSyncToken' | 'postWrite'>;
  getToken: () => string | null;
  clearSession: () => void;
  reportUploadFailure: (status: number) => void;
  syncServiceUrl: string;
};

const defaultDeps: BackendConnectorDeps = {
  api: BackendApi,
  getToken,
  clearSession,
  reportUploadFailure,
  syncServiceUrl: SYNC_SERVICE_URL,
};

type QueueDatabase = Pick<CommonPowerSyncDatabase, 'getNextCrudTransaction'>;

/** What the sync client asks of the application: credentials, and the queued changes uploaded. */
export class BackendConnector implements PowerSyncBackendConnector {
  private readonly deps: BackendConnectorDeps;

  constructor(deps: BackendConnectorDeps = defaultDeps) {
    this.deps = deps;
  }

  async fetchCredentials(): Promise<PowerSyncCredentials> {
    const token = this.deps.getToken();
    if (!token) throw new Error('Не авторизован');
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
    if (!token) return;
    const transaction = await database.getNextCrudTransaction();
    if (!transaction) return;
    const ops: UploadOperation[] = transaction.crud.map((entry) => ({
      op: entry.op,
      table: entry.table,
      id: entry.id,
      data: entry.opData ?? null,
    }));
    const response = await this.deps.api.postWrite(token, ops);
    if (!response.ok) {
      this.deps.reportUploadFailure(response.status);
      throw new Error(`write API: ${response.status}`);
    }
    await transaction.complete();
  }
}
