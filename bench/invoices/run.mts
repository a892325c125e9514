// Invoices tab figures in headless Chromium against the devstack's large seed (thousands of invoices,
// each with lines and payments): the invoices list's first render, from the click on its sidebar entry
// to the first painted list, against its bare query run in the same page. The ratio's goal is at most 1.5.
import { localRows } from '../../e2e/lib/app';
import { openSignedIn, sidebarEntry, until } from '../../e2e/lib/shell';
import { startStack } from '../../e2e/lib/stack';
import { INVOICES_LIST_SQL } from '../../web/data/invoices-sql';

const RUNS = 7;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value: number) => `${value.toFixed(0)} ms`;
const spread = (values: number[]) => `${ms(median(values))} (min ${ms(Math.min(...values))}, max ${ms(Math.max(...values))})`;

const stack = await startStack({ seed: 'large' });
try {
  const app = await openSignedIn(stack);
  const { page } = app;
  const [{ invoices, lines, payments }] = await until('the invoices downloaded', async () => {
    const rows = await localRows<{ invoices: number; lines: number; payments: number }>(
      page,
      'SELECT (SELECT COUNT(*) FROM "Invoice") AS invoices, (SELECT COUNT(*) FROM "InvoiceItem") AS lines, (SELECT COUNT(*) FROM "InvoicePayment") AS payments',
    );
    return rows[0].invoices >= 3_000 && rows;
  }, 180_000);

  const painted = () => page.evaluate(() => new Promise<number>((resolve) => requestAnimationFrame(() => resolve(performance.now()))));

  const firstRender: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    await sidebarEntry(page, 'dashboard').click();
    await page.locator('main [data-screen="invoices"]').waitFor({ state: 'detached' });
    const clicked = await page.evaluate(() => performance.now());
    await sidebarEntry(page, 'invoices').click();
    await page.locator('[data-slot="invoice-row"]').first().waitFor();
    firstRender.push((await painted()) - clicked);
  }

  const bare: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    bare.push(
      await page.evaluate(async (sql) => {
        const hooks = (window as any).norvaneE2E;
        const db = hooks.getDatabase(hooks.getUser().organizationId);
        const start = performance.now();
        await db.getAll(sql, ['', '%%', '%%', '%%', '%%']);
        return performance.now() - start;
      }, INVOICES_LIST_SQL),
    );
  }

  console.log(`invoices (Chromium, large seed: ${invoices} invoices, ${lines} lines, ${payments} payments, ${RUNS} runs, medians)`);
  console.log(`  invoices list first render: ${spread(firstRender)}`);
  console.log(`  its bare query in the same page: ${spread(bare)}`);
  console.log(`  ratio first render / bare query: ${(median(firstRender) / median(bare)).toFixed(2)} (goal at most 1.5)`);
  await app.context.close();
} finally {
  await stack.stop();
}
