// Upload benchmark: 100,000 contacts written in one local transaction (as an import writes them) in
// headless Chromium, timed until the last of them is applied at the devstack; meanwhile the
// devstack's health endpoint is asked every 100 ms and its latency printed.
//   bash bench/upload-import/run.sh [rows]
import { waitForHooks, waitForSynced } from '../../e2e/lib/app';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { openApp, signIn, startStack } from '../../e2e/lib/stack';

const ROWS = Number(process.argv[2] ?? 100_000);
const seconds = (ms: number) => (ms / 1000).toFixed(2);
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

const stack = await startStack();
try {
  const app = await openApp(stack);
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
        (r) => r.arrayBuffer().then(() => r.ok),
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

  // The backend's op counter grows as each request is applied; the client's queue empties after the last.
  let lastGrowth = started;
  let seen = before;
  for (;;) {
    const now = await lastOpId();
    if (now !== seen) {
      seen = now;
      lastGrowth = Date.now();
    }
    const queued = await page.evaluate(async () => {
      const hooks = (window as any).norvaneE2E;
      const db = hooks.getDatabase(hooks.getUser().organizationId);
      return (await db.get('SELECT COALESCE(MAX(id) - MIN(id) + 1, 0) AS n FROM ps_crud')).n as number;
    });
    if (queued === 0 && seen > before) break;
    if (Date.now() - started > 1_800_000) throw new Error(`still ${queued} queued after 30 minutes`);
    await sleep(250);
  }
  probing = false;
  await probe;

  const writes = (await stack.writes()).filter((w) => w.status >= 200 && w.status < 300);
  const sent = writes.reduce((sum, w) => sum + ((w.body as { ops: unknown[] }).ops?.length ?? 0), 0);
  const sorted = [...health].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!.toFixed(1);
  console.log(`rows imported:                 ${ROWS} (${sent} operations accepted in ${writes.length} requests)`);
  console.log(`local insert, one transaction: ${seconds(insertMs)} s`);
  console.log(`import to last row at backend: ${seconds(lastGrowth - started)} s`);
  console.log(`health while applying:         median ${at(0.5)} ms, p95 ${at(0.95)} ms, max ${sorted.at(-1)!.toFixed(1)} ms (${health.length} probes, ${failedProbes} failed)`);
  app.assertNoPageErrors();
  await app.context.close();
} finally {
  await stack.stop();
}
