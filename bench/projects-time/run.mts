// Timesheets and workload figures in headless Chromium against the devstack's large seed
// (thousands of time entries and over 15,000 tasks):
//  1. the timesheets tab's 30-day summary: from the click on its sidebar entry, through the click on
//     "30 дней", to the painted total;
//  2. the workload tab's first render: from the click on its sidebar entry to the first painted card;
// each against its bare live queries in the same page (from the watch to their first results).
// The ratios' goal is at most 1.5.
import { localRows } from '../../e2e/lib/app';
import { openSignedIn, until } from '../../e2e/lib/shell';
import { startStack } from '../../e2e/lib/stack';
import { TIME_ENTRIES_SQL } from '../../web/data/records/time-entries-sql';
import { WORKLOAD_TASKS_SQL, WORKLOAD_USERS_SQL } from '../../web/data/records/workload-sql';

const RUNS = 7;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value: number) => `${value.toFixed(0)} ms`;
const spread = (values: number[]) => `${ms(median(values))} (min ${ms(Math.min(...values))}, max ${ms(Math.max(...values))})`;

const stack = await startStack({ seed: 'large' });
try {
  const app = await openSignedIn(stack, { downloadTimeoutMs: 900_000 });
  const { page } = app;
  const [{ logs }] = await localRows<{ logs: number }>(page, 'SELECT COUNT(*) AS logs FROM "TimeLog"');
  const [{ tasks }] = await localRows<{ tasks: number }>(page, 'SELECT COUNT(*) AS tasks FROM "Task"');
  await until('the large seed downloaded', async () => logs > 5_000 && tasks > 12_000, 10_000);
  // tsx keeps function names with a helper that the page does not have.
  await page.evaluate('window.__name = (f) => f');

  /** In the page: leaves for the dashboard, clicks the tab, runs `then` and waits for `done` to be painted. */
  const screenRun = (tab: string, done: string, thenClick: string | null) =>
    page.evaluate(
      async ({ tab, done, thenClick }) => {
        const waitFor = (test: () => boolean) =>
          new Promise<void>((resolve) => {
            if (test()) return resolve();
            const observer = new MutationObserver(() => {
              if (test()) {
                observer.disconnect();
                resolve();
              }
            });
            observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
          });
        const entry = (key: string) => document.querySelector<HTMLElement>(`nav[aria-label="Разделы"] button[data-tab="${key}"]`)!;
        entry('dashboard').click();
        await waitFor(() => document.querySelector(`main [data-screen="${tab}"]`) === null);
        await new Promise((resolve) => setTimeout(resolve, 300));
        const start = performance.now();
        entry(tab).click();
        if (thenClick) {
          const button = () => [...document.querySelectorAll<HTMLElement>('main button')].find((b) => b.textContent === thenClick);
          await waitFor(() => button() !== undefined);
          button()!.click();
          await waitFor(() => button()?.getAttribute('aria-pressed') === 'true');
        }
        await waitFor(() => document.querySelector(done) !== null);
        await new Promise((resolve) => requestAnimationFrame(resolve));
        return performance.now() - start;
      },
      { tab, done, thenClick },
    );

  const bareRun = (queries: string[]) =>
    page.evaluate(async (sqls) => {
      const hooks = (window as any).norvaneE2E;
      const db = hooks.getDatabase(hooks.getUser().organizationId);
      const start = performance.now();
      await Promise.all(
        sqls.map(
          (sql) =>
            new Promise<void>((resolve) => {
              const controller = new AbortController();
              db.watch(sql, [], { onResult: () => (controller.abort(), resolve()) }, { signal: controller.signal });
            }),
        ),
      );
      return performance.now() - start;
    }, queries);

  const summary: number[] = [];
  const summaryBare: number[] = [];
  const workload: number[] = [];
  const workloadBare: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    summary.push(await screenRun('timesheets', '[data-slot="timesheet-total"]', '30 дней'));
    workload.push(await screenRun('workload', '[data-slot="workload-card"]', null));
  }
  await page.locator('nav[aria-label="Разделы"] button[data-tab="dashboard"]').click();
  // The bare queries run alone: not between the dashboard's own first queries.
  await page.locator('main [data-screen="dashboard"]:not([aria-busy])').waitFor();
  await page.waitForTimeout(500);
  for (let run = 0; run < RUNS; run += 1) {
    summaryBare.push(await bareRun([TIME_ENTRIES_SQL]));
    workloadBare.push(await bareRun([WORKLOAD_TASKS_SQL, WORKLOAD_USERS_SQL]));
  }

  console.log(`projects-time (Chromium, large seed: ${logs} time entries, ${tasks} tasks, ${RUNS} runs, medians)`);
  console.log(`  timesheets, click to the painted 30-day summary: ${spread(summary)}`);
  console.log(`  its live query alone, watch to first result: ${spread(summaryBare)}`);
  console.log(`  ratio: ${(median(summary) / median(summaryBare)).toFixed(2)} (goal at most 1.5)`);
  console.log(`  workload, click to the first painted card: ${spread(workload)}`);
  console.log(`  its live queries alone, watch to first results: ${spread(workloadBare)}`);
  console.log(`  ratio: ${(median(workload) / median(workloadBare)).toFixed(2)} (goal at most 1.5)`);
  await app.context.close();
} finally {
  await stack.stop();
}
