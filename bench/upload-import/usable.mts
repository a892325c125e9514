// Whether the application stays usable while a large import goes up and comes back: 50,000 contacts
// (a 35 MB file) imported through the contacts tab's dialog, in headless Chromium and in the desktop
// host's window (under xvfb-run), while a one-row query is sent every second from the page, until the
// upload queue is empty and the rows are back from the backend. Prints the worst delay of an answer
// and a few percentiles, the phases' times, the database's longest lock holds and the machine's load.
//   bash bench/upload-import/usable.sh [rows]
import { execSync } from 'node:child_process';
import { cpus } from 'node:os';
import { waitForHooks, waitForSynced } from '../../e2e/lib/app';
import { withBenchHost } from '../../e2e/lib/bench-host';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { openPersistentApp, signIn, startStack } from '../../e2e/lib/stack';

const ROWS = Number(process.argv[2] ?? 50_000);
// An experiment: BENCH_HOLD_CACHE=1 keeps the page cache raised from the import until its rows are back.
const HOLD_CACHE = process.env.BENCH_HOLD_CACHE === '1';
const GOAL_MS = 1_000;

type Sample = { at: number; ms: number; queued: boolean; back: boolean; skeleton: boolean };
type Hold = { kind: string; label: string; at: number; waitMs: number; heldMs: number; statements: number; longestMs: number; longest: string };
type Result = {
  fileBytes: number;
  samples: Sample[];
  holds: Hold[];
  phases: { clicked: number; imported: number; queueEmpty: number; rowsBack: number };
  rowsBack: number;
};

const load = () => execSync('uptime').toString().trim();
const s = (ms: number) => `${(ms / 1000).toFixed(1)} s`;

function percentiles(values: number[]): string {
  if (values.length === 0) return 'no samples';
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
  const over = sorted.filter((v) => v > GOAL_MS).length;
  return `worst ${Math.round(sorted.at(-1)!)} ms, p50 ${Math.round(at(0.5))} ms, p90 ${Math.round(at(0.9))} ms, p99 ${Math.round(at(0.99))} ms; ${over} of ${sorted.length} over ${GOAL_MS} ms`;
}

function report(name: string, result: Result): { worst: number } {
  const { phases, samples } = result;
  const during = samples.filter((x) => x.at >= phases.clicked && x.at < phases.imported);
  const after = samples.filter((x) => x.at >= phases.imported && x.at <= phases.rowsBack);
  const skeleton = after.filter((x) => x.skeleton).length;
  console.log(`\n== ${name}: ${ROWS} contacts, a ${(result.fileBytes / 1024 ** 2).toFixed(1)} MiB file, through the contacts tab's import dialog`);
  console.log(`phases: local import (click to toast) ${s(phases.imported - phases.clicked)}; upload (toast to empty queue) ${s(phases.queueEmpty - phases.imported)}; download (empty queue to rows back) ${s(phases.rowsBack - phases.queueEmpty)}; toast to rows back ${s(phases.rowsBack - phases.imported)}`);
  console.log(`rows back with the backend's organisation: ${result.rowsBack} of ${ROWS}`);
  console.log(`one-row query, due every second, from the import's commit until the rows are back: ${percentiles(after.map((x) => x.ms))}`);
  console.log(`  the contacts list showed loading rows at ${skeleton} of those seconds`);
  console.log(`one-row query during the local import's own transaction: ${percentiles(during.map((x) => x.ms))}`);
  const late = after.filter((x) => x.ms > GOAL_MS).map((x) => `${s(x.at - phases.imported)}+${Math.round(x.ms)}ms`);
  if (late.length > 0) console.log(`  late answers after the commit (due at, delay): ${late.slice(0, 40).join(', ')}${late.length > 40 ? ', …' : ''}`);
  const byLabel = new Map<string, { count: number; ms: number; worst: number }>();
  for (const hold of result.holds) {
    const key = `${hold.kind} ${hold.label}`;
    const entry = byLabel.get(key) ?? { count: 0, ms: 0, worst: 0 };
    entry.count++;
    entry.ms += hold.heldMs;
    entry.worst = Math.max(entry.worst, hold.heldMs);
    byLabel.set(key, entry);
  }
  console.log('database holds of 100 ms or more, by first statement (count, total, longest):');
  for (const [label, entry] of [...byLabel].sort((a, b) => b[1].ms - a[1].ms).slice(0, 14)) {
    console.log(`  ${entry.count} × ${label}: ${s(entry.ms)}, longest ${Math.round(entry.worst)} ms`);
  }
  console.log('the longest holds (at, since the click on "Импортировать"):');
  for (const hold of [...result.holds].sort((a, b) => b.heldMs - a.heldMs).slice(0, 10)) {
    console.log(`  ${s(hold.at - phases.clicked)}: ${hold.kind} ${Math.round(hold.heldMs)} ms (waited ${Math.round(hold.waitMs)} ms), ${hold.statements} statements, first ${hold.label}; longest ${Math.round(hold.longestMs)} ms ${hold.longest}`);
  }
  return { worst: Math.max(0, ...after.map((x) => x.ms)) };
}

const until = async (probe: () => Promise<boolean>) => {
  while (!(await probe())) await new Promise((resolve) => setTimeout(resolve, 200));
};

const stack = await startStack({ seed: 'demo' });
console.log(`load at the start: ${load()} (${cpus().length} cores)${HOLD_CACHE ? '; page cache held raised until the rows are back' : ''}`);
const worst: Record<string, number> = {};
try {
  const app = await openPersistentApp(stack);
  await signIn(app.page, DEMO_OWNER.email, DEMO_OWNER.password);
  await waitForSynced(app.page);
  await waitForHooks(app.page);
  // tsx keeps function names with a helper that the page does not have.
  await app.page.evaluate('window.__name = (f) => f');
  const chromium: Result = await app.page.evaluate(({ rows, hold }) => (window as any).norvaneE2E.benchUsableImport(rows, 'c', hold), { rows: ROWS, hold: HOLD_CACHE });
  worst.Chromium = report('Chromium', chromium).worst;
  console.log(`load after Chromium: ${load()}`);
  if (app.errors.length > 0) console.log(`page errors: ${app.errors.join('; ')}`);
  await app.dispose();

  if (process.env.DISPLAY && process.env.BENCH_SKIP_HOST !== '1') {
    await stack.control('reset', { seed: 'demo' });
    const host = await withBenchHost(stack.backendUrl, 'bench-usable-host', async (agent) => {
      await agent.send('signIn', DEMO_OWNER);
      await until(async () => (await agent.send<{ hasSynced: boolean }>('status')).hasSynced);
      await agent.send('waitForSelector', { selector: 'nav[aria-label="Разделы"]', count: 60_000 }, 90_000);
      return agent.send<Result>('benchUsableImport', { count: ROWS, key: 'h', value: HOLD_CACHE ? 'hold-cache' : '' }, 2_400_000);
    });
    worst['desktop window'] = report('desktop host (WebKitGTK)', host).worst;
    console.log(`load after the window: ${load()}`);
  } else {
    console.log('the desktop host part is skipped (no display, or BENCH_SKIP_HOST=1)');
  }
  console.log(`\n| worst one-row query from the import's commit until the rows are back | goal ≤ ${GOAL_MS} ms |`);
  console.log('|---|---|');
  for (const [name, ms] of Object.entries(worst)) console.log(`| ${name}: ${Math.round(ms)} ms | ${ms <= GOAL_MS ? 'met' : 'missed'} |`);
} finally {
  await stack.stop();
}
