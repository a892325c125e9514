// Deals board figures against the devstack on the large seed, in headless Chromium and, under an X
// display (xvfb-run), in the desktop host's window:
//  1. the board's first render: from the click on the sidebar entry to the first painted cards,
//     against the board's deals query run alone in the same page (from the watch to its first result);
//  2. a drop: from the drop on another column to the frame that shows the card there, against the
//     same move written with only a watch of the deals query in the page (write to new result).
// The ratios' goal is at most 1.5. Both engines run the same in-page steps (web/testing/e2e-deals-bench.ts).
import type { Page } from 'playwright-core';
import { queuedCount } from '../../e2e/lib/app';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { withBenchHost } from '../../e2e/lib/bench-host';
import { openSignedIn, sidebarEntry, until } from '../../e2e/lib/shell';
import { startStack } from '../../e2e/lib/stack';

const RUNS = 9;
const STEP_MS = 180_000;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value: number) => `${value.toFixed(0)} ms`;
const spread = (values: number[]) => `${ms(median(values))} (min ${ms(Math.min(...values))}, max ${ms(Math.max(...values))})`;
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

type Stages = { openDeals: number; from: string; to: string };

/**
 * What a run needs from an engine: the in-page steps, and leaving the board for the settings tab,
 * which watches no deals (the dashboard's queries would re-run on every move of the bare side).
 */
type Engine = {
  stages: () => Promise<Stages>;
  firstRender: () => Promise<number>;
  queryAlone: () => Promise<number>;
  drop: (from: string, to: string) => Promise<number>;
  moveAlone: (from: string, to: string) => Promise<number>;
  waitForSelector: (selector: string) => Promise<void>;
  closeBoard: () => Promise<void>;
  /** True once every local write is uploaded, so its sync work stays out of the next figure. */
  uploaded: () => Promise<boolean>;
};

type Figures = { openDeals: number; firstRender: number[]; queryFirst: number[]; dropped: number[]; written: number[] };

// Each run measures the board and its bare query back to back, so a change in the machine's load
// (other work shares it) falls on both sides of a ratio alike. After each write the run waits for
// its upload and the answering download before timing anything else.
async function measure(engine: Engine): Promise<Figures> {
  const { openDeals, from, to } = await engine.stages();
  const figures: Figures = { openDeals, firstRender: [], queryFirst: [], dropped: [], written: [] };
  for (let run = 0; run < RUNS; run += 1) {
    await engine.closeBoard();
    figures.queryFirst.push(await engine.queryAlone());
    figures.firstRender.push(await engine.firstRender());
    await engine.waitForSelector(`[data-slot="deal-column"][data-stage-id="${from}"] [data-slot="deal-card"]`);
    await pause(1_000);
    figures.dropped.push(await engine.drop(from, to));
    await settle(engine);
    await engine.closeBoard();
    figures.written.push(await engine.moveAlone(from, to));
    await settle(engine);
  }
  return figures;
}

async function settle(engine: Engine): Promise<void> {
  await until('the write uploaded', engine.uploaded, 60_000);
  await pause(1_000);
}

function report(engine: string, figures: Figures, chromium?: Figures): void {
  const ratio = (a: number[], b: number[]) => (median(a) / median(b)).toFixed(2);
  console.log(`deals board (${engine}, large seed: ${figures.openDeals} open deals, ${RUNS} runs, medians)`);
  console.log(`  board first render, click to painted cards: ${spread(figures.firstRender)}`);
  console.log(`  the deals query alone, watch to first result: ${spread(figures.queryFirst)}`);
  console.log(`  ratio first render / query alone: ${ratio(figures.firstRender, figures.queryFirst)} (goal at most 1.5)`);
  console.log(`  drop to the card in its new column: ${spread(figures.dropped)}`);
  console.log(`  the same move with the query alone, write to new result: ${spread(figures.written)}`);
  console.log(`  ratio drop / query alone: ${ratio(figures.dropped, figures.written)} (goal at most 1.5)`);
  if (!chromium) return;
  console.log(
    `  host / Chromium, first render: ${ratio(figures.firstRender, chromium.firstRender)}; its query alone: ${ratio(figures.queryFirst, chromium.queryFirst)};` +
      ` drop: ${ratio(figures.dropped, chromium.dropped)}; its query alone: ${ratio(figures.written, chromium.written)}`,
  );
}

function chromiumEngine(page: Page): Engine {
  // Each step is the page's own hook, so Chromium times the same code as the host's agent.
  const call = <T,>(name: string, ...args: string[]) =>
    page.evaluate(({ name, args }) => (window as any).norvaneE2E[name](...args) as Promise<T>, { name, args });
  return {
    stages: () => call<Stages>('benchDealStages'),
    firstRender: () => call<number>('benchDealsFirstRender'),
    queryAlone: () => call<number>('benchDealsQueryAlone'),
    drop: (from, to) => call<number>('benchDealDrop', from, to),
    moveAlone: (from, to) => call<number>('benchDealMoveAlone', from, to),
    waitForSelector: (selector) => page.locator(selector).first().waitFor({ timeout: STEP_MS }),
    closeBoard: async () => {
      await sidebarEntry(page, 'settings').click();
      await page.locator('main [data-screen="deals"]').waitFor({ state: 'detached' });
    },
    uploaded: async () => (await queuedCount(page)) === 0,
  };
}

async function measureHost(backendUrl: string, chromium: Figures): Promise<void> {
  await withBenchHost(backendUrl, 'bench-deals-host', async (agent) => {
    await agent.send('signIn', DEMO_OWNER);
    // The host downloads the large seed itself; Chromium's moves kept every deal open.
    await until('the host downloaded the open deals', async () => {
      const status = await agent.send<{ hasSynced: boolean }>('status');
      if (!status.hasSynced) return false;
      return (await agent.send<Stages>('benchDealStages').catch(() => null))?.openDeals === chromium.openDeals;
    }, 1_200_000);
    const engine: Engine = {
      stages: () => agent.send<Stages>('benchDealStages'),
      firstRender: () => agent.send<number>('benchDealsFirstRender', {}, STEP_MS),
      queryAlone: () => agent.send<number>('benchDealsQueryAlone', {}, STEP_MS),
      drop: (from, to) => agent.send<number>('benchDealDrop', { key: from, value: to }, STEP_MS),
      moveAlone: (from, to) => agent.send<number>('benchDealMoveAlone', { key: from, value: to }, STEP_MS),
      waitForSelector: async (selector) => {
        await agent.send('waitForSelector', { selector, count: STEP_MS }, STEP_MS + 5_000);
      },
      closeBoard: async () => {
        await until('the settings entry', () => agent.send<boolean>('click', { selector: 'nav[aria-label="Разделы"] button[data-tab="settings"]' }), 60_000);
        await until('the deals board closed', async () => (await agent.send<number>('countSelector', { selector: 'main [data-screen="deals"]' })) === 0);
      },
      uploaded: async () => (await agent.send<{ queued: number }>('syncStatus')).queued === 0,
    };
    report('desktop host, WebKitGTK', await measure(engine), chromium);
  });
}

const stack = await startStack({ seed: 'large' });
try {
  const app = await openSignedIn(stack, { downloadTimeoutMs: 900_000 });
  const { page } = app;
  // tsx keeps function names with a helper that the page does not have.
  await page.evaluate('window.__name = (f) => f');
  const chromium = await measure(chromiumEngine(page));
  report('Chromium', chromium);
  await app.context.close();

  if (process.env.DISPLAY) await measureHost(stack.backendUrl, chromium);
  else console.log('no display: the desktop host part is skipped (run under xvfb-run)');
} finally {
  await stack.stop();
}
