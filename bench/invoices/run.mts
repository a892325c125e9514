// Invoices tab figures in headless Chromium against the devstack's large seed (thousands of invoices,
// each with lines and payments): the invoices list's first render, from the click on its sidebar entry
// to the first painted list, against its bare query run in the same page. The ratio's goal is at most 1.5.
import { localRows } from '../../e2e/lib/app';
import { openSignedIn, sidebarEntry, until } from '../../e2e/lib/shell';
import { startStack } from '../../e2e/lib/stack';
import { INVOICES_LIST_SQL } from '../../web/data/records/invoices-sql';

const RUNS = 7;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value: number) => `${value.toFixed(0)} ms`;
const spread = (values: number[]) => `${ms(median(values))} (min ${ms(Math.min(...values))}, max ${ms(Math.max(...values))})`;

const stack = await startStack({ seed: 'large' });
try {
  const app = await openSignedIn(stack, { downloadTimeoutMs: 900_000 });
  const { page } = app;
  const [{ invoices, lines, payments }] = await until('the invoices downloaded', async () => {
    const rows = await localRows<{ invoices: number; lines: number; payments: number }>(
      page,
      'SELECT (SELECT COUNT(*) FROM "Invoice") AS invoices, (SELECT COUNT(*) FROM "InvoiceItem") AS lines, (SELECT COUNT(*) FROM "InvoicePayment") AS payments',
    );
    return rows[0].invoices >= 3_000 && rows;
  }, 180_000);

  // Timed inside the page, from the click to the frame after the first row appears, so that
  // the test driver's polling does not count.
  const renderOnce = () =>
    page.evaluate(
      () =>
        new Promise<number>((resolve) => {
          const button = document.querySelector<HTMLElement>('nav[aria-label="Разделы"] button[data-tab="invoices"]')!;
          const done = (start: number) => requestAnimationFrame(() => resolve(performance.now() - start));
          const marks: Record<string, number> = {};
          const observer = new MutationObserver(() => {
            if (marks.screen === undefined && document.querySelector('main [data-screen="invoices"]')) marks.screen = performance.now() - start;
            if (!document.querySelector('[data-slot="invoice-row"]')) return;
            observer.disconnect();
            const watchMark = (window as any).watchMarks.at(-1);
            marks.watchCalled = watchMark ? watchMark.called - start : -1;
            marks.watchResult = watchMark ? watchMark.result - start : -1;
            (window as any).benchMarks.push(marks);
            done(start);
          });
          observer.observe(document.body, { childList: true, subtree: true });
          const start = performance.now();
          (window as any).clickedAt = start;
          button.click();
        }),
    );

  // tsx keeps function names with a helper that the page does not have.
  await page.evaluate('window.__name = (f) => f; window.benchMarks = []; window.watchMarks = []');
  // Notes when the screen's live query is started and when its first result arrives.
  await page.evaluate((sql) => {
    const hooks = (window as any).norvaneE2E;
    const db = hooks.getDatabase(hooks.getUser().organizationId);
    const watch = db.watch.bind(db);
    db.watch = (text: string, params: unknown[], handler: any, options: any) => {
      if (text !== sql || !handler?.onResult) return watch(text, params, handler, options);
      const mark = { called: performance.now(), result: 0 };
      (window as any).watchMarks.push(mark);
      return watch(text, params, { ...handler, onResult: (result: unknown) => {
        if (mark.result === 0) mark.result = performance.now();
        handler.onResult(result);
      } }, options);
    };
  }, INVOICES_LIST_SQL);
  const renderRun = async () => {
    await sidebarEntry(page, 'dashboard').click();
    await page.locator('main [data-screen="invoices"]').waitFor({ state: 'detached' });
    await page.waitForTimeout(500);
    return renderOnce();
  };

  const bareRun = () =>
    page.evaluate(async (sql) => {
      const hooks = (window as any).norvaneE2E;
      const db = hooks.getDatabase(hooks.getUser().organizationId);
      const start = performance.now();
      await db.getAll(sql, ['', '%%', '%%', '%%', '%%']);
      return performance.now() - start;
    }, INVOICES_LIST_SQL);

  const watchRun = () =>
    page.evaluate(
      (sql) =>
        new Promise<number>((resolve) => {
          const hooks = (window as any).norvaneE2E;
          const db = hooks.getDatabase(hooks.getUser().organizationId);
          const controller = new AbortController();
          const start = performance.now();
          db.watch(sql, ['', '%%', '%%', '%%', '%%'], {
            onResult: () => {
              controller.abort();
              resolve(performance.now() - start);
            },
          }, { signal: controller.signal });
        }),
      INVOICES_LIST_SQL,
    );

  // The three measures take turns, so that a busy moment of the page weighs on all of them alike.
  const firstRender: number[] = [];
  const bare: number[] = [];
  const watched: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    firstRender.push(await renderRun());
    bare.push(await bareRun());
    watched.push(await watchRun());
  }
  const marks = (await page.evaluate('window.benchMarks')) as { screen: number; watchCalled: number; watchResult: number }[];
  const screenShown = marks.map((m) => m.screen);
  console.log(`  (the screen's live query started after ${spread(marks.map((m) => m.watchCalled))}, first result after ${spread(marks.map((m) => m.watchResult))})`);

  console.log(`invoices (Chromium, large seed: ${invoices} invoices, ${lines} lines, ${payments} payments, ${RUNS} runs, medians)`);
  console.log(`  invoices list first render: ${spread(firstRender)}`);
  console.log(`  its bare query in the same page: ${spread(bare)}`);
  console.log(`  (the screen mounted, before its rows: ${spread(screenShown)}; the query as a live query alone, to its first result: ${spread(watched)})`);
  console.log(`  ratio first render / bare query: ${(median(firstRender) / median(bare)).toFixed(2)} (goal at most 1.5)`);
  await app.context.close();
} finally {
  await stack.stop();
}
