// Sync benchmark in headless Chromium against the devstack's large seed:
//  1. time from sign-in to hasSynced in a fresh database, against the same rows inserted locally
//     in one transaction in the same page (ratio);
//  2. 1,000 offline single-row edits drained after reconnecting (edits per second).
import { waitForHooks, waitForSynced } from '../../e2e/lib/app';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { openApp, signIn, startStack } from '../../e2e/lib/stack';

const EDITS = 1_000;
const stack = await startStack({ seed: 'large' });
try {
  const app = await openApp(stack);
  const { page } = app;
  await waitForHooks(page);
  const started = Date.now();
  await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
  await waitForSynced(page, 600_000);
  const syncMs = Date.now() - started;

  const local = await page.evaluate(async () => {
    const hooks = (window as any).norvaneE2E;
    const source = hooks.getDatabase(hooks.getUser().organizationId);
    const target = hooks.getDatabase('bench-local-copy');
    const tables: string[] = source.schema.tables.map((t: any) => t.name);
    const copies: { table: string; columns: string[]; rows: unknown[][] }[] = [];
    let rowCount = 0;
    for (const table of tables) {
      const columns = ['id', ...source.schema.tables.find((t: any) => t.name === table).columns.map((c: any) => c.name)];
      const rows = await source.getAll(`SELECT * FROM "${table}"`);
      rowCount += rows.length;
      copies.push({ table, columns, rows: rows.map((r: any) => columns.map((c) => r[c] ?? null)) });
    }
    await target.waitForReady();
    const t0 = performance.now();
    await target.writeTransaction(async (tx: any) => {
      for (const { table, columns, rows } of copies) {
        const sql = `INSERT INTO "${table}" (${columns.map((c) => `"${c}"`).join(', ')}) VALUES (${columns.map(() => '?').join(', ')})`;
        if (rows.length > 0) await tx.executeBatch(sql, rows);
      }
    });
    return { rowCount, insertMs: performance.now() - t0 };
  });

  await stack.control('sync', { cut: true });
  await stack.control('backend', { down: true });
  await stack.control('writes/clear', {});
  const editMs = await page.evaluate(async (edits) => {
    const hooks = (window as any).norvaneE2E;
    const db = hooks.getDatabase(hooks.getUser().organizationId);
    const ids = (await db.getAll('SELECT id FROM "Task" ORDER BY id LIMIT ?', [edits])).map((r: any) => r.id);
    const t0 = performance.now();
    for (let i = 0; i < edits; i++) {
      await db.execute('UPDATE "Task" SET title = ? WHERE id = ?', [`Правка ${i}`, ids[i % ids.length]]);
    }
    return performance.now() - t0;
  }, EDITS);
  const back = Date.now();
  await stack.control('backend', { down: false });
  await stack.control('sync', { cut: false });
  let firstAt = 0;
  for (;;) {
    const accepted = (await stack.writes()).filter((w) => w.status >= 200 && w.status < 300).length;
    if (accepted > 0 && firstAt === 0) firstAt = Date.now();
    if (accepted >= EDITS) break;
    if (Date.now() - back > 600_000) throw new Error(`only ${accepted} edits drained`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const drainedAt = Date.now();

  console.log(`rows in the large seed:            ${local.rowCount}`);
  console.log(`download to hasSynced:             ${syncMs} ms`);
  console.log(`same rows inserted locally:        ${Math.round(local.insertMs)} ms (one transaction, one batch per table)`);
  console.log(`ratio download / local insert:     ${(syncMs / local.insertMs).toFixed(2)}`);
  console.log(`${EDITS} offline edits written in:    ${Math.round(editMs)} ms`);
  console.log(`reconnect to first upload:         ${firstAt - back} ms`);
  console.log(`drain after reconnect:             ${drainedAt - back} ms, ${(EDITS / ((drainedAt - back) / 1000)).toFixed(1)} edits/s`);
  console.log(`drain from first upload:           ${drainedAt - firstAt} ms, ${(EDITS / ((drainedAt - firstAt) / 1000)).toFixed(1)} edits/s`);
  await app.context.close();
} finally {
  await stack.stop();
}
