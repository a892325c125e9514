// Deals board figures in headless Chromium against the devstack on the large seed:
//  1. the board's first render: from the click on the sidebar entry to the first painted cards,
//     against the board's deals query run alone in the same page (from the watch to its first result);
//  2. a drop: from the drop on another column to the frame that shows the card there, against the
//     same move written with only a watch of the deals query in the page (write to new result).
// The ratios' goal is at most 1.5.
import { localRows } from '../../e2e/lib/app';
import { openSignedIn, sidebarEntry, until } from '../../e2e/lib/shell';
import { startStack } from '../../e2e/lib/stack';
import { OPEN_DEALS_SQL } from '../../web/data/deals-sql';

const RUNS = 7;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value: number) => `${value.toFixed(0)} ms`;
const spread = (values: number[]) => `${ms(median(values))} (min ${ms(Math.min(...values))}, max ${ms(Math.max(...values))})`;

const stack = await startStack({ seed: 'large' });
try {
  const app = await openSignedIn(stack);
  const { page } = app;
  const [{ n: openDeals }] = await localRows<{ n: number }>(page, 'SELECT COUNT(*) AS n FROM "Deal" WHERE closedAt IS NULL');
  const stages = await localRows<{ id: string; type: string }>(
    page,
    `SELECT s.id, s.type FROM "Stage" s WHERE s.pipelineId = (SELECT id FROM "Pipeline" WHERE isDefault = 1 ORDER BY "order", id LIMIT 1) ORDER BY s."order", s.id`,
  );
  const openStages = stages.filter((s) => s.type === 'OPEN').map((s) => s.id);
  if (openStages.length < 2) throw new Error('the default pipeline needs two open stages');

  await page.evaluate('window.__name = (f) => f');
  const painted = () => page.evaluate(() => new Promise<number>((resolve) => requestAnimationFrame(() => resolve(performance.now()))));

  const firstRender: number[] = [];
  const queryFirst: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    await sidebarEntry(page, 'dashboard').click();
    await page.locator('main [data-screen="deals"]').waitFor({ state: 'detached' });
    queryFirst.push(
      await page.evaluate(async (sql) => {
        const hooks = (window as any).norvaneE2E;
        const db = hooks.getDatabase(hooks.getUser().organizationId);
        const controller = new AbortController();
        const start = performance.now();
        return new Promise<number>((resolve) => {
          db.watch(sql, [], { onResult: () => { controller.abort(); resolve(performance.now() - start); } }, { signal: controller.signal });
        });
      }, OPEN_DEALS_SQL),
    );
    const clicked = await page.evaluate(() => performance.now());
    await sidebarEntry(page, 'deals').click();
    await page.locator('[data-slot="deal-card"]').first().waitFor();
    firstRender.push((await painted()) - clicked);
  }

  await page.locator('[data-slot="deal-card"]').first().waitFor();
  await page.waitForTimeout(1_000);
  const candidates = await localRows<{ id: string; stageId: string }>(
    page,
    `SELECT id, stageId FROM "Deal" WHERE closedAt IS NULL AND stageId IN (?, ?) ORDER BY updatedAt DESC LIMIT ${RUNS * 2}`,
    openStages.slice(0, 2),
  );

  // A drop as the page gets it: drag start on the card, then drag over and drop on the column.
  const drop = (id: string, to: string) =>
    page.evaluate(
      async ({ id, to }) => {
        const card = document.querySelector(`[data-slot="deal-card"][data-deal-id="${id}"]`);
        const column = document.querySelector(`[data-slot="deal-column"][data-stage-id="${to}"]`);
        if (!card || !column) throw new Error('card or column not drawn');
        const data = new DataTransfer();
        card.dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: data }));
        await new Promise((resolve) => requestAnimationFrame(resolve));
        const selector = `[data-slot="deal-column"][data-stage-id="${to}"] [data-deal-id="${id}"]`;
        const start = performance.now();
        column.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: data }));
        column.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));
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
        card.dispatchEvent(new DragEvent('dragend', { bubbles: true }));
        return performance.now() - start;
      },
      { id, to },
    );

  const alone = (id: string, to: string) =>
    page.evaluate(
      async ({ id, to, sql }) => {
        const hooks = (window as any).norvaneE2E;
        const db = hooks.getDatabase(hooks.getUser().organizationId);
        const controller = new AbortController();
        const now = new Date().toISOString();
        let start = 0;
        let first = true;
        return new Promise<number>((resolve) => {
          db.watch(sql, [], {
            onResult: (result: any) => {
              if (first) {
                first = false;
                start = performance.now();
                void db.writeTransaction(async (tx: any) => {
                  await tx.execute('UPDATE "Deal" SET stageId = ?, stageChangedAt = ?, updatedAt = ? WHERE id = ?', [to, now, now, id]);
                  await tx.execute('INSERT INTO "DealActivity" (id, type, message, isPinned, dealId, createdAt) VALUES (uuid(), ?, ?, 0, ?, ?)', ['STAGE_CHANGED', '→', id, now]);
                });
                return;
              }
              const rows = result.rows?._array ?? [];
              if (rows.some((row: any) => row.id === id && row.stageId === to)) {
                controller.abort();
                resolve(performance.now() - start);
              }
            },
          }, { signal: controller.signal });
        });
      },
      { id, to, sql: OPEN_DEALS_SQL },
    );

  const other = (stageId: string) => (stageId === openStages[0] ? openStages[1] : openStages[0]);
  const dropped: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const deal = candidates[run];
    await page.locator(`[data-slot="deal-card"][data-deal-id="${deal.id}"]`).waitFor();
    dropped.push(await drop(deal.id, other(deal.stageId)));
    await page.waitForTimeout(300);
  }
  await sidebarEntry(page, 'dashboard').click();
  await page.locator('main [data-screen="deals"]').waitFor({ state: 'detached' });
  const written: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const deal = candidates[RUNS + run] ?? candidates[run];
    const [{ stageId }] = await localRows<{ stageId: string }>(page, 'SELECT stageId FROM "Deal" WHERE id = ?', [deal.id]);
    written.push(await alone(deal.id, other(stageId)));
  }

  console.log(`deals board (Chromium, large seed: ${openDeals} open deals, ${RUNS} runs, medians)`);
  console.log(`  board first render, click to painted cards: ${spread(firstRender)}`);
  console.log(`  the deals query alone, watch to first result: ${spread(queryFirst)}`);
  console.log(`  ratio first render / query alone: ${(median(firstRender) / median(queryFirst)).toFixed(2)} (goal at most 1.5)`);
  console.log(`  drop to the card in its new column: ${spread(dropped)}`);
  console.log(`  the same move with the query alone, write to new result: ${spread(written)}`);
  console.log(`  ratio drop / query alone: ${(median(dropped) / median(written)).toFixed(2)} (goal at most 1.5)`);
  await app.context.close();
} finally {
  await stack.stop();
}
