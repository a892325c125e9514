// Helpers of the production tabs' end-to-end tests (projects, timesheets, templates, calendar, workload).
import type { Page } from 'playwright-core';
import { localRows } from './app';
import { openSignedIn, sidebarEntry, until } from './shell';
import type { AppPage, Stack } from './stack';
import { orgIdOf } from './tasks';

export { uuid, waitForUpload, writtenOps, orgIdOf, userIdOf } from './tasks';

/** Signed in (the demo owner unless told), on a tab with its screen drawn. */
export async function openTab(stack: Stack, tab: string, options: { timezoneId?: string; account?: { email: string; password: string } } = {}): Promise<AppPage> {
  const app = await openSignedIn(stack, { timezoneId: options.timezoneId ?? 'Europe/Moscow', account: options.account });
  await sidebarEntry(app.page, tab).click();
  await app.page.locator(`main [data-screen="${tab}"]`).waitFor();
  return app;
}

/** Rows written as another device would, then waited for in the local database. */
export async function seedRows(stack: Stack, page: Page, table: string, rows: Record<string, unknown>[]): Promise<void> {
  const organizationId = await orgIdOf(page);
  await stack.control('rows', { table, rows, organizationId });
  const ids = rows.map((row) => row.id as string);
  await until(`the seeded ${table} rows arrived`, async () => {
    const [row] = await localRows<{ n: number }>(page, `SELECT COUNT(*) AS n FROM "${table}" WHERE id IN (${ids.map(() => '?').join(', ')})`, ids);
    return row.n === ids.length;
  });
}

/** The backend's rows of a table by id. */
export async function backendRows(stack: Stack, table: string): Promise<Map<string, Record<string, unknown>>> {
  return new Map((await stack.rows(table)).map((row) => [row.id as string, row]));
}

export const texts = async (page: Page, selector: string) =>
  (await page.locator(selector).allTextContents()).map((text) => text.replace(/\u00a0/g, ' ').trim());

/** The page's local calendar date, n days from today. */
export const localDate = (page: Page, days = 0) =>
  page.evaluate((n) => {
    const d = new Date();
    d.setDate(d.getDate() + n);
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  }, days);
