// Record benchmark: a 30,000-row import (as the contacts dialog writes it, one local transaction)
// goes up in three parts of 10,000 entries. For each part, the time from the moment its write
// answer reached the page to the moment the page's write-in-flight mark went, which is when what
// the answer settled is committed: a close of the desktop window that ends in between sends the
// part again at the next start. Measured from outside the upload path (the page's fetch and the
// root's attribute), so the same script measures any version of it.
//   bash bench/upload-record/run.sh [rounds]
import { cpus, loadavg } from 'node:os';
import { waitForHooks, waitForSynced } from '../../e2e/lib/app';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { openPersistentApp, signIn, startStack } from '../../e2e/lib/stack';

const ROUNDS = Number(process.argv[2] ?? 3);
const ROWS = 30_000;

type Part = { bytes: number; recordMs: number };

const stack = await startStack();
try {
  const app = await openPersistentApp(stack);
  const { page } = app;
  try {
    await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
    await waitForSynced(page);
    await waitForHooks(page);
    await page.evaluate(() => {
      const probe = { answers: [] as { at: number; bytes: number }[], unmarked: [] as number[] };
      (window as any).norvaneRecordProbe = probe;
      const fetched = window.fetch.bind(window);
      window.fetch = async (input, init) => {
        const response = await fetched(input, init);
        if (String(input).endsWith('/api/powersync/write')) probe.answers.push({ at: performance.now(), bytes: String(init?.body ?? '').length });
        return response;
      };
      new MutationObserver(() => {
        if (!document.documentElement.hasAttribute('data-write-in-flight')) probe.unmarked.push(performance.now());
      }).observe(document.documentElement, { attributes: true, attributeFilter: ['data-write-in-flight'] });
    });
    const rounds: Part[][] = [];
    for (let round = 0; round < ROUNDS; round++) {
      const parts = await page.evaluate(async (rows) => {
        const probe = (window as any).norvaneRecordProbe as { answers: { at: number; bytes: number }[]; unmarked: number[] };
        probe.answers.length = 0;
        probe.unmarked.length = 0;
        const hooks = (window as any).norvaneE2E;
        const db = hooks.getDatabase(hooks.getUser().organizationId);
        const at = new Date().toISOString();
        const values = Array.from({ length: rows }, (_, i) => [crypto.randomUUID(), `Имя ${i}`, 'Импортова', `c${i}@import.test`, `+7 900 ${String(i).padStart(7, '0')}`, at, at]);
        await db.writeTransaction((tx: any) =>
          tx.executeBatch('INSERT INTO "Contact" (id, firstName, lastName, email, phone, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?)', values),
        );
        const deadline = performance.now() + 600_000;
        for (;;) {
          const [{ n }] = await db.getAll('SELECT count(*) AS n FROM ps_crud');
          if (n === 0 && !document.documentElement.hasAttribute('data-write-in-flight')) break;
          if (performance.now() > deadline) throw new Error(`${n} entries still queued after 10 minutes`);
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
        return probe.answers.map((answer) => ({
          bytes: answer.bytes,
          recordMs: (probe.unmarked.find((time) => time >= answer.at) ?? Number.NaN) - answer.at,
        }));
      }, ROWS);
      rounds.push(parts);
    }
    const fmt = (ms: number) => ms.toFixed(0).padStart(6);
    console.log(`upload record, headless Chromium, ${ROWS} rows in parts of 10,000 entries; load ${loadavg().map((l) => l.toFixed(1)).join(' ')} on ${cpus().length} cores`);
    console.log('round  part  body chars  answer → record ms');
    rounds.forEach((parts, round) =>
      parts.forEach((part, index) => console.log(`${String(round + 1).padStart(5)}  ${String(index + 1).padStart(4)}  ${String(part.bytes).padStart(10)}  ${fmt(part.recordMs)}`)),
    );
    const byPart = [0, 1, 2].map((index) => rounds.map((parts) => parts[index]?.recordMs ?? Number.NaN).sort((a, b) => a - b));
    byPart.forEach((times, index) => console.log(`part ${index + 1}: median ${fmt(times[Math.floor(times.length / 2)]!)} ms, max ${fmt(times[times.length - 1]!)} ms`));
  } finally {
    await app.dispose();
  }
} finally {
  await stack.stop();
}
