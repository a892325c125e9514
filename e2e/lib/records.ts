// Helpers of the leads, companies and contacts end-to-end tests.
import type { Page } from 'playwright-core';
import { localIdCount, waitForLocalIds } from './app';
import { openSignedIn, sidebarEntry, until } from './shell';
import type { AppPage, Stack } from './stack';
import { orgIdOf } from './tasks';

export type Row = Record<string, unknown> & { id: string };

/** Rows written as another device would, then waited for in the local database. */
export async function seedRows(stack: Stack, page: Page, table: string, rows: Row[]): Promise<void> {
  if (rows.length === 0) return;
  const organizationId = await orgIdOf(page);
  await stack.control('rows', { table, rows, organizationId });
  const ids = rows.map((row) => row.id);
  await waitForLocalIds(page, table, ids);
}

/** Rows deleted as another device would, then waited for to leave the local database. */
export async function deleteRows(stack: Stack, page: Page, table: string, ids: readonly string[]): Promise<void> {
  if (ids.length === 0) return;
  const organizationId = await orgIdOf(page);
  await stack.control('rows', { op: 'DELETE', table, rows: ids.map((id) => ({ id })), organizationId });
  await until(`the deleted ${table} rows left`, async () => (await localIdCount(page, table, ids)) === 0);
}

export const PIPELINE_ID = '00000000-0000-4000-9000-000000000001';
export const FIRST_STAGE_ID = '00000000-0000-4000-9000-000000000002';

/** A default pipeline whose lowest stage is the one deals land in. */
export async function seedDefaultPipeline(stack: Stack, page: Page): Promise<void> {
  await seedRows(stack, page, 'Pipeline', [{ id: PIPELINE_ID, name: 'Основная', isDefault: 1, order: 0 }]);
  await seedRows(stack, page, 'Stage', [
    { id: '00000000-0000-4000-9000-000000000003', name: 'Переговоры', order: 1, type: 'OPEN', pipelineId: PIPELINE_ID },
    { id: FIRST_STAGE_ID, name: 'Новая', order: 0, type: 'OPEN', pipelineId: PIPELINE_ID },
  ]);
}

/** Signed in, on a tab, with its screen drawn. */
export async function openTab(stack: Stack, tab: string, timezoneId = 'Europe/Moscow'): Promise<AppPage> {
  const app = await openSignedIn(stack, { timezoneId });
  await goToTab(app.page, tab);
  return app;
}

export async function goToTab(page: Page, tab: string): Promise<void> {
  await sidebarEntry(page, tab).click();
  await page.locator(`main [data-screen="${tab}"]`).waitFor();
}

export const dialogTitled = (page: Page, title: string) =>
  page.getByRole('dialog').filter({ has: page.getByRole('heading', { name: title, exact: true }) });

export async function chooseOption(page: Page, trigger: ReturnType<Page['getByRole']>, name: string): Promise<void> {
  await trigger.click();
  await page.getByRole('option', { name, exact: true }).click();
}

/** Waits for a download started by `click` and returns its file name and text. */
export async function downloadText(page: Page, click: () => Promise<void>): Promise<{ name: string; text: string }> {
  const { readFile } = await import('node:fs/promises');
  const [download] = await Promise.all([page.waitForEvent('download'), click()]);
  return { name: download.suggestedFilename(), text: await readFile((await download.path()) ?? '', 'utf8') };
}

export const recordUuid = (kind: number, n: number) => `00000000-0000-4000-${String(8000 + kind)}-${String(n).padStart(12, '0')}`;
