// Sync benchmark: a fresh client downloading the large seed, against inserting the same rows into a local
// SQLite in one transaction, and 1,000 queued single-row edits drained through the write endpoint.
//   npm --prefix devstack run bench:sync
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { TABLES, quoteName } from '../../devstack/src/tables.js';
import { openClient } from '../../devstack/test/support/client.js';
import { login, startDevStack, waitFor } from '../../devstack/test/support/devstack.js';

const require = createRequire(new URL('../../devstack/package.json', import.meta.url));
const Database = require('better-sqlite3') as typeof import('../../devstack/node_modules/@types/better-sqlite3/index.d.ts');

const EDITS = 1000;
const seconds = (ms: number) => (ms / 1000).toFixed(2);

const startedAt = performance.now();
const stack = await startDevStack(['--seed', 'large']);
console.log(`devstack with the large seed up in ${seconds(performance.now() - startedAt)} s`);
try {
  const { token, user } = await login(stack, 'owner@demo.norvane.test');
  const serverRows: Record<string, Record<string, unknown>[]> = {};
  let total = 0;
  for (const def of TABLES) {
    serverRows[def.name] = (await stack.call('GET', `/__test/rows?table=${def.name}&organizationId=${user.organizationId}`)).body;
    total += serverRows[def.name]!.length;
  }

  // 1. Fresh client, full download.
  const t0 = performance.now();
  const client = await openClient({ base: stack.base, token });
  await waitFor('first complete checkpoint', async () => client.db.currentStatus.hasSynced === true, 600000);
  const downloadMs = performance.now() - t0;
  const local = await client.db.get<{ n: number }>('SELECT count(*) AS n FROM ps_oplog');

  // 2. The same rows into a plain local SQLite, one transaction.
  const dir = mkdtempSync(join(tmpdir(), 'bench-sync-'));
  const db = new Database(join(dir, 'plain.db'));
  for (const def of TABLES) {
    const cols = ['id', ...Object.keys(def.columns)];
    db.exec(`CREATE TABLE ${quoteName(def.name)} (${cols.map((c) => `${quoteName(c)}`).join(', ')})`);
  }
  const t1 = performance.now();
  db.transaction(() => {
    for (const def of TABLES) {
      const cols = ['id', ...Object.keys(def.columns)];
      const insert = db.prepare(`INSERT INTO ${quoteName(def.name)} (${cols.map(quoteName).join(', ')}) VALUES (${cols.map(() => '?').join(', ')})`);
      for (const row of serverRows[def.name]!) insert.run(cols.map((c) => (row[c] ?? null) as string | number | null));
    }
  })();
  const plainMs = performance.now() - t1;
  db.close();
  rmSync(dir, { recursive: true, force: true });

  console.log(`rows downloaded:            ${total} (${local.n} operations held by the client)`);
  console.log(`time to first complete:     ${seconds(downloadMs)} s`);
  console.log(`download rate:              ${Math.round(total / (downloadMs / 1000))} rows/s`);
  console.log(`local insert, one tx:       ${seconds(plainMs)} s (${Math.round(total / (plainMs / 1000))} rows/s)`);
  console.log(`ratio download / local:     ${(downloadMs / plainMs).toFixed(1)}`);

  // 3. 1,000 single-row edits queued while the stream is cut, then drained.
  await stack.call('POST', '/__test/sync', { cut: true });
  await client.db.disconnect();
  const tasks = await client.db.getAll<{ id: string }>('SELECT id FROM "Task" LIMIT ?', [EDITS]);
  for (const [i, task] of tasks.entries()) {
    await client.db.execute('UPDATE "Task" SET title = ?, updatedAt = ? WHERE id = ?', [`Правка ${i}`, new Date().toISOString(), task.id]);
  }
  const queued = (await client.db.getUploadQueueStats()).count;
  await stack.call('POST', '/__test/sync', { cut: false });
  const t2 = performance.now();
  await client.db.connect(client.connector);
  await waitFor('queue drained', async () => (await client.db.getUploadQueueStats()).count === 0, 600000);
  const drainMs = performance.now() - t2;
  console.log(`queued edits drained:       ${queued} in ${seconds(drainMs)} s (${Math.round(queued / (drainMs / 1000))} ops/s)`);
  await client.close();
} finally {
  await stack.stop();
}
