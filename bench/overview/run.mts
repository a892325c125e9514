// Dashboard and analytics figures in headless Chromium against the devstack's large seed:
//   first render: from the click on the tab's sidebar entry to the last change of the screen (the
//   screen is taken as settled once nothing changes for a second);
//   bare queries: the same SQL with the same parameters run one after the other in the same page,
//   summed. The ratio's goal is at most 1.5.
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { openPage, sidebarEntry, until, waitForShell } from '../../e2e/lib/shell';
import { signIn, startStack } from '../../e2e/lib/stack';
import { localRows } from '../../e2e/lib/app';
import { userIdOf } from '../../e2e/lib/tasks';
import { ANALYTICS_SQL } from '../../web/data/records/analytics-sql';
import { DASHBOARD_SQL } from '../../web/data/records/dashboard-sql';
import { dashboardBounds } from '../../web/ui/screens/dashboard/dashboard-model';

const RUNS = Number(process.env.BENCH_RUNS ?? 7);

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value: number) => `${value.toFixed(0)} ms`;
const spread = (values: number[]) => `${ms(median(values))} (min ${ms(Math.min(...values))}, max ${ms(Math.max(...values))})`;

const stack = await startStack({ seed: 'large' });
try {
  const app = await openPage(stack, 'Europe/Moscow');
  const { page } = app;
  await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
  // The first download of the large seed takes a while.
  await waitForShell(page, 300_000);
  await until('the large seed arrived', async () => (await localRows<{ n: number }>(page, 'SELECT COUNT(*) AS n FROM "Task"'))[0].n >= 12_000, 180_000);
  await page.evaluate('window.__name = (f) => f');

  // From the click to the last change of the screen, in the page's clock.
  const render = (tab: string) =>
    page.evaluate(async (tab) => {
      const entry = document.querySelector<HTMLButtonElement>(`nav[aria-label="Разделы"] button[data-tab="${tab}"]`)!;
      let last = performance.now();
      const observer = new MutationObserver(() => {
        last = performance.now();
      });
      observer.observe(document.querySelector('main')!, { childList: true, subtree: true, characterData: true, attributes: true });
      const clicked = performance.now();
      entry.click();
      while (performance.now() - last < 1000) await new Promise((resolve) => setTimeout(resolve, 50));
      observer.disconnect();
      return last - clicked;
    }, tab);

  const bare = (queries: [string, unknown[]][]) =>
    page.evaluate(async (queries) => {
      const hooks = (window as any).norvaneE2E;
      const db = hooks.getDatabase(hooks.getUser().organizationId);
      const started = performance.now();
      for (const [sql, parameters] of queries) await db.getAll(sql, parameters);
      return performance.now() - started;
    }, queries);

  const me = await userIdOf(page);
  const bounds = dashboardBounds(new Date(Math.floor(Date.now() / 60_000) * 60_000));
  const dashboardQueries: [string, unknown[]][] = [
    [DASHBOARD_SQL.openDeals, []],
    [DASHBOARD_SQL.openSums, []],
    [DASHBOARD_SQL.forecast, []],
    [DASHBOARD_SQL.openTasks, []],
    [DASHBOARD_SQL.newLeadsCount, []],
    [DASHBOARD_SQL.wonThisMonth, [bounds.monthStart]],
    [DASHBOARD_SQL.staleDeals, [bounds.weekAgo]],
    [DASHBOARD_SQL.dueTasks, [bounds.tomorrow]],
    [DASHBOARD_SQL.goal, [me]],
    [DASHBOARD_SQL.myRevenue, [me, bounds.monthStart]],
    [DASHBOARD_SQL.closingSoon, [bounds.weekAhead]],
    [DASHBOARD_SQL.recentDeals, []],
    [DASHBOARD_SQL.newLeads, []],
  ];
  const analyticsQueries: [string, unknown[]][] = [
    [ANALYTICS_SQL.funnel, []],
    [ANALYTICS_SQL.conversion, ['0000']],
    [ANALYTICS_SQL.wonSums, ['0000']],
    [ANALYTICS_SQL.wonDeals, []],
    [ANALYTICS_SQL.timeByProject, []],
    [ANALYTICS_SQL.averageCycle, ['0000']],
    [ANALYTICS_SQL.lostReasons, ['0000']],
    [ANALYTICS_SQL.leadSources, ['0000']],
  ];

  const figures: Record<string, { screen: number[]; alone: number[] }> = { dashboard: { screen: [], alone: [] }, analytics: { screen: [], alone: [] } };
  for (let run = 0; run < RUNS; run += 1) {
    for (const tab of ['dashboard', 'analytics'] as const) {
      await sidebarEntry(page, 'settings').click();
      await page.locator(`main [data-screen="${tab}"]`).waitFor({ state: 'detached' });
      figures[tab].screen.push(await render(tab));
      await sidebarEntry(page, 'settings').click();
      figures[tab].alone.push(await bare(tab === 'dashboard' ? dashboardQueries : analyticsQueries));
    }
  }

  console.log(`overview (Chromium, large seed, ${RUNS} runs, medians)`);
  for (const tab of ['dashboard', 'analytics'] as const) {
    const { screen, alone } = figures[tab];
    console.log(`  ${tab} first render, click to settled screen: ${spread(screen)}`);
    console.log(`  ${tab} bare queries, one after the other: ${spread(alone)}`);
    console.log(`  ratio ${tab} / bare queries: ${(median(screen) / median(alone)).toFixed(2)} (goal at most 1.5)`);
  }
  await app.context.close();
} finally {
  await stack.stop();
}
