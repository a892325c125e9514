import { column, Schema, Table, type AbstractPowerSyncDatabase, type PowerSyncBackendConnector, SyncStreamConnectionMethod } from '@powersync/common';
import { PowerSyncDatabase } from '@powersync/node';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { TABLES } from '../../src/tables.js';

// The client's schema, built from the same table list the backend validates against.
const schemaTables: Record<string, Table> = {};
for (const def of TABLES) {
  const columns: Record<string, typeof column.text> = {};
  for (const [name, type] of Object.entries(def.columns)) {
    columns[name] = type === 'TEXT' ? column.text : type === 'INTEGER' ? column.integer : column.real;
  }
  schemaTables[def.name] = new Table(columns);
}
export const AppSchema = new Schema(schemaTables);

export type ClientOptions = { base: string; token: string; connectionMethod?: SyncStreamConnectionMethod };

/** The connector as the web application writes it: token endpoint for credentials, write endpoint for uploads. */
export class TestConnector implements PowerSyncBackendConnector {
  tokenStatuses: number[] = [];
  uploads: number[] = [];

  constructor(
    private readonly base: string,
    public token: string,
  ) {}

  async fetchCredentials() {
    const res = await fetch(`${this.base}/api/powersync/token`, { headers: { authorization: `Bearer ${this.token}` } });
    this.tokenStatuses.push(res.status);
    if (res.status === 401) throw new Error('Сессия истекла');
    if (!res.ok) throw new Error(`token endpoint: ${res.status}`);
    const body = (await res.json()) as { token: string };
    return { endpoint: `${this.base}/powersync`, token: body.token };
  }

  async uploadData(database: AbstractPowerSyncDatabase) {
    const tx = await database.getNextCrudTransaction();
    if (!tx) return;
    const ops = tx.crud.map((entry) => ({ op: entry.op, table: entry.table, id: entry.id, data: entry.opData ?? null }));
    const res = await fetch(`${this.base}/api/powersync/write`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', authorization: `Bearer ${this.token}` },
      body: JSON.stringify({ ops }),
    });
    this.uploads.push(res.status);
    if (!res.ok) throw new Error(`write API: ${res.status}`);
    await tx.complete();
  }
}

let clientCount = 0;

export type TestClient = { db: AbstractPowerSyncDatabase; connector: TestConnector; close(): Promise<void> };

export async function openClient(options: ClientOptions): Promise<TestClient> {
  const dir = mkdtempSync(join(tmpdir(), 'devstack-client-'));
  // The library's locks are keyed by the file name, so every client gets its own.
  const db = new PowerSyncDatabase({ schema: AppSchema, database: { dbFilename: `client-${++clientCount}.db`, dbLocation: dir } });
  await db.init();
  const connector = new TestConnector(options.base, options.token);
  await db.connect(connector, { connectionMethod: options.connectionMethod ?? SyncStreamConnectionMethod.HTTP });
  return {
    db,
    connector,
    async close() {
      await db.disconnectAndClear().catch(() => undefined);
      await db.close();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
