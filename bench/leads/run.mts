// Leads, companies and contacts figures in headless Chromium against the devstack, large seed
// (4,000 leads, 2,000 companies, 6,000 contacts), each against its bare list query in the same page:
//  1. first render: from the click on the sidebar entry to the first painted rows, against the list
//     query run alone (from the call to its rows);
//  2. search: from typing a query into the search field to the painted filtered list, against the
//     same list query run alone. The ratio's goal is at most 1.5.
import { localRows } from '../../e2e/lib/app';
import { openSignedIn, sidebarEntry, until } from '../../e2e/lib/shell';
import { startStack } from '../../e2e/lib/stack';
import { COMPANIES_LIST_SQL, CONTACTS_LIST_SQL, LEADS_LIST_SQL } from '../../web/data/records/record-lists-sql';

const RUNS = 7;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value: number) => `${value.toFixed(0)} ms`;
const spread = (values: number[]) => `${ms(median(values))} (min ${ms(Math.min(...values))}, max ${ms(Math.max(...values))})`;

type Tab = { key: string; table: string; sql: string; rowSlot: string; nameSlot: string; search: string; query: string };

const TABS: Tab[] = [
  { key: 'leads', table: 'Lead', sql: LEADS_LIST_SQL, rowSlot: 'lead-row', nameSlot: 'lead-title', search: 'Поиск лидов…', query: 'лид 12' },
  { key: 'companies', table: 'Company', sql: COMPANIES_LIST_SQL, rowSlot: 'company-row', nameSlot: 'company-name', search: 'Поиск компаний…', query: 'компания №12' },
  { key: 'contacts', table: 'Contact', sql: CONTACTS_LIST_SQL, rowSlot: 'contact-row', nameSlot: 'contact-name', search: 'Поиск по имени, email, компании…', query: 'контактов-12' },
];

const stack = await startStack({ seed: 'large' });
try {
  const app = await openSignedIn(stack, { downloadTimeoutMs: 900_000 });
  const { page } = app;
  await until('the large seed arrived', async () => (await localRows<{ n: number }>(page, 'SELECT COUNT(*) AS n FROM "Contact"'))[0].n >= 6_000, 180_000);
  // tsx keeps function names with a helper that the page does not have.
  await page.evaluate('window.__name = (f) => f');

  const painted = () => page.evaluate(() => new Promise<number>((resolve) => requestAnimationFrame(() => resolve(performance.now()))));
  const bareQuery = (sql: string) =>
    page.evaluate(async (text) => {
      const hooks = (window as any).norvaneE2E;
      const db = hooks.getDatabase(hooks.getUser().organizationId);
      const start = performance.now();
      await db.getAll(text);
      return performance.now() - start;
    }, sql);

  // Types the text into the field as one input event and waits for the painted list: every row
  // matching the query, or (cleared) rows that do not match it again.
  const typeAndWait = (tab: Tab, text: string) =>
    page.evaluate(
      async ({ label, text, query, rowSlot, nameSlot }) => {
        const input = document.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`);
        if (!input) throw new Error(`no search field ${label}`);
        const matches = () => {
          const names = [...document.querySelectorAll(`[data-slot="${rowSlot}"] [data-slot="${nameSlot}"]`)].map((node) => (node.textContent ?? '').toLowerCase());
          return names.length > 0 && (text === '' ? names.some((name) => !name.includes(query)) : names.every((name) => name.includes(text)));
        };
        const start = performance.now();
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set?.call(input, text);
        input.dispatchEvent(new Event('input', { bubbles: true }));
        await new Promise<void>((resolve, reject) => {
          if (matches()) return resolve();
          const timer = setTimeout(() => {
            observer.disconnect();
            reject(new Error(`the list never showed the search "${text}"`));
          }, 60_000);
          const observer = new MutationObserver(() => {
            if (matches()) {
              observer.disconnect();
              clearTimeout(timer);
              resolve();
            }
          });
          observer.observe(document.body, { childList: true, subtree: true, characterData: true });
        });
        await new Promise((resolve) => requestAnimationFrame(resolve));
        return performance.now() - start;
      },
      { label: tab.search, text, query: tab.query, rowSlot: tab.rowSlot, nameSlot: tab.nameSlot },
    );

  const lines: string[] = [];
  for (const tab of TABS) {
    console.error(`measuring ${tab.key}…`);
    const [{ n }] = await localRows<{ n: number }>(page, `SELECT COUNT(*) AS n FROM "${tab.table}"`);
    const firstRender: number[] = [];
    const search: number[] = [];
    const alone: number[] = [];
    for (let run = 0; run < RUNS; run += 1) {
      await sidebarEntry(page, 'dashboard').click();
      await page.locator(`main [data-screen="${tab.key}"]`).waitFor({ state: 'detached' });
      alone.push(await bareQuery(tab.sql));
      const clicked = await page.evaluate(() => performance.now());
      await sidebarEntry(page, tab.key).click();
      await page.locator(`[data-slot="${tab.rowSlot}"]`).first().waitFor();
      firstRender.push((await painted()) - clicked);
    }
    for (let run = 0; run < RUNS; run += 1) {
      search.push(await typeAndWait(tab, tab.query));
      await typeAndWait(tab, '');
    }
    lines.push(
      `  ${tab.key} (${n} rows)`,
      `    bare list query: ${spread(alone)}`,
      `    first render: ${spread(firstRender)}; ratio ${(median(firstRender) / median(alone)).toFixed(2)}`,
      `    search "${tab.query}" to the painted list: ${spread(search)}; ratio ${(median(search) / median(alone)).toFixed(2)} (goal at most 1.5)`,
    );
  }
  console.log(`leads, companies, contacts (Chromium, large seed, ${RUNS} runs, medians)`);
  for (const line of lines) console.log(line);
  await app.context.close();
} finally {
  await stack.stop();
}
