// The live queries that read "Task" on the screens that stay mounted (the sidebar's overdue count,
// the dashboard, my day), against the devstack's large seed in Chromium on a profile on disk:
//   1. the sync core's view of "Task" and every index of its storage table, from sqlite_master;
//   2. each query's plan (EXPLAIN QUERY PLAN) and its time alone (median of RUNS runs);
//   3. single-row task edits offline under the dashboard and under my day, against the same edits
//      on a copy of the database that nothing watches, with the database's reads counted.
import { cpus, loadavg } from 'node:os';
import { waitForHooks, waitForSynced } from '../../e2e/lib/app';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { sidebarEntry } from '../../e2e/lib/shell';
import { openPersistentApp, signIn, startStack } from '../../e2e/lib/stack';
import { DASHBOARD_SQL } from '../../web/data/records/dashboard-sql';
import { MY_DAY_SQL } from '../../web/data/records/my-day-sql';
import { OVERDUE_TASKS_SQL } from '../../web/ui/shell/shell-queries';
import { todayLocalMidnightIso } from '../../web/ui/kit/dates';
import { dashboardBounds } from '../../web/ui/screens/dashboard/dashboard-model';
import { myDayBounds } from '../../web/ui/screens/my-day/my-day-model';

const RUNS = Number(process.env.BENCH_RUNS ?? 15);
const EDITS = 100;

type LockUse = { reads: number; readMs: number; writes: number; writeMs: number };
type EditCost = { screens: LockUse & { msEach: number }; alone: LockUse & { msEach: number } };

const load = () => `load ${loadavg().map((v) => v.toFixed(2)).join(' ')} (${cpus().length} cores)`;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const perEdit = (use: LockUse) =>
  `${(use.reads / EDITS).toFixed(2)} reads of ${(use.readMs / Math.max(use.reads, 1)).toFixed(1)} ms, ${(use.writes / EDITS).toFixed(2)} writes of ${(use.writeMs / Math.max(use.writes, 1)).toFixed(1)} ms`;

const stack = await startStack({ seed: 'large' });
try {
  const app = await openPersistentApp(stack);
  const { page } = app;
  await waitForHooks(page);
  await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
  await waitForSynced(page, 900_000);
  await page.evaluate('window.__name = (f) => f');

  const run = <Row,>(sql: string, parameters: unknown[] = []) =>
    page.evaluate(
      async ([sql, parameters]) => {
        const hooks = (window as any).norvaneE2E;
        return hooks.getDatabase(hooks.getUser().organizationId).getAll(sql, parameters);
      },
      [sql, parameters] as const,
    ) as Promise<Row[]>;
  const timed = (sql: string, parameters: unknown[]) =>
    page.evaluate(
      async ([sql, parameters]) => {
        const hooks = (window as any).norvaneE2E;
        const db = hooks.getDatabase(hooks.getUser().organizationId);
        const started = performance.now();
        const rows = await db.getAll(sql, parameters);
        return { ms: performance.now() - started, rows: rows.length };
      },
      [sql, parameters] as const,
    );

  const tasks = (await run<{ n: number }>('SELECT COUNT(*) AS n FROM "Task"'))[0].n;
  console.log(`${tasks} tasks; ${load()}`);
  for (const row of await run<{ name: string; sql: string }>(
    `SELECT name, sql FROM sqlite_master WHERE tbl_name IN ('Task', 'ps_data__Task') AND type IN ('view', 'index') AND sql IS NOT NULL`,
  )) {
    console.log(`  ${row.name}: ${row.name === 'Task' ? row.sql.slice(0, 400) + ' …' : row.sql}`);
  }

  const me = await page.evaluate(() => (window as any).norvaneE2E.getUser().id as string);
  const now = new Date(Math.floor(Date.now() / 60_000) * 60_000);
  const board = dashboardBounds(now);
  const day = myDayBounds(now);
  const queries: [string, string, unknown[]][] = [
    ['sidebar overdue count', OVERDUE_TASKS_SQL, [todayLocalMidnightIso(now)]],
    ['dashboard open tasks', DASHBOARD_SQL.openTasks, []],
    ['dashboard due tasks', DASHBOARD_SQL.dueTasks, [board.tomorrow]],
    ['my day tasks', MY_DAY_SQL.tasks, [me, day.tomorrow]],
    ['my day reminders', MY_DAY_SQL.reminders, [me, day.weekAhead]],
  ];
  console.log(`\nqueries alone (median of ${RUNS} runs)`);
  for (const [name, sql, parameters] of queries) {
    const plan = await run<{ detail: string }>(`EXPLAIN QUERY PLAN ${sql}`, parameters);
    const times: number[] = [];
    let rows = 0;
    for (let i = 0; i < RUNS; i++) {
      const result = await timed(sql, parameters);
      times.push(result.ms);
      rows = result.rows;
    }
    console.log(`  ${name}: ${median(times).toFixed(1)} ms (min ${Math.min(...times).toFixed(1)}, max ${Math.max(...times).toFixed(1)}), ${rows} rows; ${load()}`);
    for (const step of plan) console.log(`      ${step.detail}`);
  }

  await page.evaluate(() => (window as any).norvaneE2E.benchLocalCopy());
  // Offline, as a user editing without a connection: nothing goes up or comes back down.
  await stack.control('sync', { cut: true });
  await stack.control('backend', { down: true });
  console.log(`\nsingle-row task edits (${EDITS} in a row)`);
  for (const tab of ['dashboard', 'myday'] as const) {
    await sidebarEntry(page, tab).click();
    await page.locator(`main [data-screen="${tab}"]`).waitFor();
    const cost = await page.evaluate((n) => (window as any).norvaneE2E.benchEditCost(n), EDITS) as EditCost;
    console.log(`  under the shell and ${tab}: ${cost.screens.msEach.toFixed(1)} ms each (${perEdit(cost.screens)}); on the copy nothing watches ${cost.alone.msEach.toFixed(1)} ms (${perEdit(cost.alone)}); ${load()}`);
  }
  app.assertNoPageErrors();
  await app.dispose();
} finally {
  await stack.stop();
}
