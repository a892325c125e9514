// Helpers of the catalog, invoices, automations, team and settings end-to-end tests.
import type { Page } from 'playwright-core';
import { localRows } from './app';
import { openSignedIn, plain, sidebarEntry, until } from './shell';
import type { AppPage, Stack } from './stack';
import { orgIdOf } from './tasks';

export const account = (role: 'owner' | 'admin' | 'manager' | 'executor' | 'member') => ({
  email: `${role}@demo.norvane.test`,
  password: 'demo1234',
});

/** Signed in (as the owner unless told), on a tab whose screen is drawn. */
export async function openTab(stack: Stack, tab: string, options: { as?: Parameters<typeof account>[0]; timezoneId?: string } = {}): Promise<AppPage> {
  const app = await openSignedIn(stack, { account: account(options.as ?? 'owner'), timezoneId: options.timezoneId });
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

/** The backend's row of a table, once `check` accepts it. */
export async function backendRow(stack: Stack, table: string, id: string, check: (row: Record<string, unknown>) => boolean = () => true) {
  return until(`the backend's ${table} ${id}`, async () => {
    const row = (await stack.rows(table)).find((candidate) => candidate.id === id);
    return row && check(row) ? row : null;
  });
}

export async function texts(page: Page, selector: string): Promise<string[]> {
  return (await page.locator(selector).allTextContents()).map((text) => plain(text).trim());
}

export async function chooseOption(page: Page, comboboxName: string, option: string, scope: Page | ReturnType<Page['locator']> = page): Promise<void> {
  await scope.getByRole('combobox', { name: comboboxName, exact: true }).click();
  await page.getByRole('option', { name: option, exact: true }).click();
}

export const dialogTitled = (page: Page, title: string) =>
  page.getByRole('dialog').filter({ has: page.getByRole('heading', { name: title, exact: true }) });

export const id = (n: number) => `00000000-0000-4000-a000-${String(n).padStart(12, '0')}`;
