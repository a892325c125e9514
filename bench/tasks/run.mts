// Tasks tab figures in headless Chromium against the devstack, demo organisation plus tasks up to 5,000:
//  1. the tasks screen's first render: from the click on its sidebar entry to the first painted list;
//  2. a status change on the board: from the write to the frame that shows the card in its new column,
//     against the same live query run alone in the same page (from the write to its new result).
//     The ratio's goal is at most 3.
// Under an X display (xvfb-run) the status change is measured in the desktop host's window too.
import type { Agent } from '../../e2e/lib/agent';
import { localRows } from '../../e2e/lib/app';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { withBenchHost } from '../../e2e/lib/bench-host';
import { openSignedIn, sidebarEntry, until } from '../../e2e/lib/shell';
import { startStack } from '../../e2e/lib/stack';
import { orgIdOf } from '../../e2e/lib/tasks';
import { TASKS_LIST_SQL } from '../../web/data/records/tasks-sql';

const TOTAL_TASKS = 5_000;
const RUNS = 7;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value: number) => `${value.toFixed(0)} ms`;
const spread = (values: number[]) => `${ms(median(values))} (min ${ms(Math.min(...values))}, max ${ms(Math.max(...values))})`;

const boardCard = (n: number) => `00000000-0000-4000-9000-${String(n).padStart(12, '0')}`;

/** The same status change in the desktop host's window, on cards that Chromium's runs left alone. */
async function measureHost(allTasks: number, statuses: string[], chromium: { board: number[]; alone: number[] }): Promise<void> {
  await withBenchHost(stack.backendUrl, 'bench-tasks-host', async (agent) => {
    await agent.send('signIn', DEMO_OWNER);
    await until('the host downloaded the tasks', async () => (await agent.send<{ tasks: number }>('localRows')).tasks >= allTasks, 300_000);
    await openHostBoard(agent);
    const board: number[] = [];
    const alone: number[] = [];
    // Cards 4k+2 start in review and 4k+3 done: each run moves one to a status it is not in.
    for (let run = 0; run < RUNS; run += 1) {
      board.push(await agent.send<number>('benchBoardMove', { key: boardCard(run * 4 + 2), value: statuses[[0, 1, 3][run % 3]] }));
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
    await agent.send('click', { selector: 'nav[aria-label="Разделы"] button[data-tab="dashboard"]' });
    await until('the tasks screen closed', async () => (await agent.send<number>('countSelector', { selector: 'main [data-screen="tasks"]' })) === 0);
    for (let run = 0; run < RUNS; run += 1) {
      alone.push(await agent.send<number>('benchQueryAlone', { key: boardCard(run * 4 + 3), value: statuses[(run % 2) * 2] }));
    }
    const ratio = median(board) / median(alone);
    console.log(`tasks (desktop host, WebKitGTK, ${RUNS} runs, medians)`);
    console.log(`  status change to the card in its new board column: ${spread(board)}`);
    console.log(`  the same live query alone, write to new result: ${spread(alone)}`);
    console.log(`  ratio board / query alone: ${ratio.toFixed(2)} (goal at most 3)`);
    console.log(`  host / Chromium, board: ${(median(board) / median(chromium.board)).toFixed(2)}; query alone: ${(median(alone) / median(chromium.alone)).toFixed(2)}`);
  });
}

async function openHostBoard(agent: Agent): Promise<void> {
  await until('the tasks tab', () => agent.send<boolean>('click', { selector: 'nav[aria-label="Разделы"] button[data-tab="tasks"]' }), 60_000);
  await agent.send('waitForSelector', { selector: '[data-slot="task-row"], [data-slot="board-card"]' });
  await until('the board switch', () => agent.send<boolean>('click', { selector: 'button[aria-label="Доска"]' }), 60_000);
  await agent.send('waitForSelector', { selector: '[data-slot="board-card"]' });
  let cards = -1;
  await until('the board drawn', async () => {
    const now = await agent.send<number>('countSelector', { selector: '[data-slot="board-card"]' });
    const stable = now === cards;
    cards = now;
    await new Promise((resolve) => setTimeout(resolve, 500));
    return stable;
  }, 60_000);
}

const stack = await startStack();
try {
  await stack.control('reset', { seed: 'demo' });
  const app = await openSignedIn(stack);
  const { page } = app;
  const organizationId = await orgIdOf(page);
  const [{ n: existing }] = await localRows<{ n: number }>(page, 'SELECT COUNT(*) AS n FROM "Task" WHERE parentId IS NULL');
  const missing = Math.max(0, TOTAL_TASKS - existing);
  const statuses = ['TODO', 'IN_PROGRESS', 'IN_REVIEW', 'DONE'];
  for (let start = 0; start < missing; start += 1_000) {
    const rows = Array.from({ length: Math.min(1_000, missing - start) }, (_, i) => {
      const n = start + i;
      return {
        id: `00000000-0000-4000-9000-${String(n).padStart(12, '0')}`,
        title: `Задача нагрузки ${n}`,
        status: statuses[n % 4],
        priority: 'MEDIUM',
        createdAt: '2026-01-01T00:00:00.000Z',
        updatedAt: new Date(Date.UTC(2026, 0, 1) + n * 1000).toISOString(),
      };
    });
    await stack.control('rows', { table: 'Task', rows, organizationId });
  }
  await until('the tasks arrived', async () => (await localRows<{ n: number }>(page, 'SELECT COUNT(*) AS n FROM "Task" WHERE parentId IS NULL'))[0].n >= TOTAL_TASKS, 120_000);

  const painted = () => page.evaluate(() => new Promise<number>((resolve) => requestAnimationFrame(() => resolve(performance.now()))));

  const firstRender: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    await sidebarEntry(page, 'dashboard').click();
    await page.locator('main [data-screen="tasks"]').waitFor({ state: 'detached' });
    const clicked = await page.evaluate(() => performance.now());
    await sidebarEntry(page, 'tasks').click();
    await page.locator('[data-slot="task-row"], [data-slot="board-card"]').first().waitFor();
    firstRender.push((await painted()) - clicked);
  }

  // A role query over tens of thousands of buttons is slow; the label is enough here.
  await page.locator('button[aria-label="Доска"]').click();
  await page.locator('[data-slot="board-card"]').first().waitFor();
  // Let the board finish drawing its cards before timing single moves.
  let cards = -1;
  await until('the board drawn', async () => {
    const now = await page.locator('[data-slot="board-card"]').count();
    const stable = now === cards;
    cards = now;
    await page.waitForTimeout(500);
    return stable;
  }, 60_000);

  // Each run moves one card to the next status and waits for it there; `alone` repeats the
  // same write with only a watch of the same query in the page.
  const measure = (alone: boolean, id: string, status: string) =>
    page.evaluate(
      async ({ alone, id, status, sql }) => {
        const hooks = (window as any).norvaneE2E;
        const db = hooks.getDatabase(hooks.getUser().organizationId);
        const now = new Date().toISOString();
        if (alone) {
          const controller = new AbortController();
          let first = true;
          return new Promise<number>((resolve) => {
            let start = 0;
            db.watch(sql, [], {
              onResult: (result: any) => {
                if (first) {
                  first = false;
                  start = performance.now();
                  db.execute('UPDATE "Task" SET status = ?, updatedAt = ? WHERE id = ?', [status, now, id]);
                  return;
                }
                const rows = result.rows?._array ?? [];
                if (rows.some((row: any) => row.id === id && row.status === status)) {
                  controller.abort();
                  resolve(performance.now() - start);
                }
              },
            }, { signal: controller.signal });
          });
        }
        const selector = `[data-slot="board-column"][data-code="${status}"] [data-task-id="${id}"]`;
        const start = performance.now();
        await db.execute('UPDATE "Task" SET status = ?, updatedAt = ? WHERE id = ?', [status, now, id]);
        await new Promise<void>((resolve) => {
          if (document.querySelector(selector)) return resolve();
          const observer = new MutationObserver(() => {
            if (document.querySelector(selector)) {
              observer.disconnect();
              resolve();
            }
          });
          observer.observe(document.body, { childList: true, subtree: true });
        });
        await new Promise((resolve) => requestAnimationFrame(resolve));
        return performance.now() - start;
      },
      { alone, id, status, sql: TASKS_LIST_SQL },
    );

  // tsx keeps function names with a helper that the page does not have.
  await page.evaluate('window.__name = (f) => f');
  const board: number[] = [];
  const alone: number[] = [];
  const chromium = { board, alone };
  for (let run = 0; run < RUNS; run += 1) {
    const id = `00000000-0000-4000-9000-${String(run * 4).padStart(12, '0')}`;
    board.push(await measure(false, id, statuses[(run % 3) + 1]));
    await page.waitForTimeout(300);
  }
  await sidebarEntry(page, 'dashboard').click();
  await page.locator('main [data-screen="tasks"]').waitFor({ state: 'detached' });
  for (let run = 0; run < RUNS; run += 1) {
    const id = `00000000-0000-4000-9000-${String(run * 4 + 1).padStart(12, '0')}`;
    alone.push(await measure(true, id, statuses[(run % 2) * 2]));
  }

  console.log(`tasks (Chromium, ${TOTAL_TASKS} top-level tasks, ${RUNS} runs, medians)`);
  console.log(`  tasks screen first render (list): ${spread(firstRender)}`);
  console.log(`  status change to the card in its new board column: ${spread(board)}`);
  console.log(`  the same live query alone, write to new result: ${spread(alone)}`);
  console.log(`  ratio board / query alone: ${(median(board) / median(alone)).toFixed(2)} (goal at most 3)`);
  const [{ n: allTasks }] = await localRows<{ n: number }>(page, 'SELECT COUNT(*) AS n FROM "Task"');
  await app.context.close();

  if (process.env.DISPLAY) await measureHost(allTasks, statuses, chromium);
  else console.log('no display: the desktop host part is skipped (run under xvfb-run)');
} finally {
  await stack.stop();
}
