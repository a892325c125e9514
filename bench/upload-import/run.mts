// Upload benchmark: 100,000 contacts written in one local transaction (as an import writes them) in
// headless Chromium, timed until the last of them is applied at the devstack; meanwhile the
// devstack's health endpoint is asked every 100 ms and its latency printed.
//   bash bench/upload-import/run.sh [rows]
import { waitForHooks, waitForSynced } from '../../e2e/lib/app';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { openPersistentApp, signIn, startStack } from '../../e2e/lib/stack';

const ROWS = Number(process.argv[2] ?? 100_000);
const seconds = (ms: number) => (ms / 1000).toFixed(2);
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

const stack = await startStack();
try {
  const app = await openPersistentApp(stack);
  const { page } = app;
  await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
  await waitForSynced(page);
  await waitForHooks(page);
  await stack.control('writes/clear', {});
  const lastOpId = async () => ((await stack.control('stats')) as { lastOpId: number }).lastOpId;
  const before = await lastOpId();

  const health: number[] = [];
  let failedProbes = 0;
  let probing = true;
  const probe = (async () => {
    while (probing) {
      const started = performance.now();
      // A kept-alive connection that the server has just closed fails; that probe is counted apart.
      const ok = await fetch(`${stack.backendUrl}/api/health`).then(
        (r) => r.arrayBuffer().then(() => r.ok, () => false),
        () => false,
      );
      if (ok) health.push(performance.now() - started);
      else failedProbes++;
      await sleep(100);
    }
  })();

  const started = Date.now();
  const insertMs = await page.evaluate(async (n) => {
    const hooks = (window as any).norvaneE2E;
    const db = hooks.getDatabase(hooks.getUser().organizationId);
    const at = new Date().toISOString();
    const rows = Array.from({ length: n }, (_, i) => [crypto.randomUUID(), `Имя ${i}`, 'Импортова', `c${i}@import.test`, `+7 900 ${String(i).padStart(7, '0')}`, at, at]);
    const t0 = performance.now();
    await db.writeTransaction((tx: any) =>
      tx.executeBatch('INSERT INTO "Contact" (id, firstName, lastName, email, phone, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?)', rows),
    );
    return performance.now() - t0;
  }, ROWS);

  // Each applied row is one operation of the backend's log: the import is in when the log has grown by all of them.
  let applied = 0;
  for (;;) {
    applied = (await lastOpId()) - before;
    if (applied >= ROWS) break;
    if (Date.now() - started > 1_800_000) throw new Error(`only ${applied} rows at the backend after 30 minutes`);
    await sleep(250);
  }
  const lastGrowth = Date.now();
  probing = false;
  await probe;

  const writes = (await stack.writes()).filter((w) => w.status >= 200 && w.status < 300);
  const sent = writes.reduce((sum, w) => sum + ((w.body as { ops: unknown[] }).ops?.length ?? 0), 0);
  const sorted = [...health].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!.toFixed(1);
  console.log(`rows imported:                 ${ROWS} (${sent} operations accepted in ${writes.length} requests)`);
  console.log(`local insert, one transaction: ${seconds(insertMs)} s`);
  console.log(`import to last row at backend: ${seconds(lastGrowth - started)} s (${seconds(lastGrowth - started - insertMs)} s after the local commit)`);
  console.log(`health while applying:         median ${at(0.5)} ms, p95 ${at(0.95)} ms, max ${sorted.at(-1)!.toFixed(1)} ms (${health.length} probes, ${failedProbes} failed)`);
  if (app.errors.length > 0) console.log(`page errors: ${app.errors.join('; ')}`);
  await app.dispose();
} finally {
  await stack.stop();
}
