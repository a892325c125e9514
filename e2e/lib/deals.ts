// Helpers of the deals board's and pipelines tab's end-to-end tests.
import type { Locator, Page } from 'playwright-core';
import { waitForLocalIds } from './app';
import { openSignedIn, sidebarEntry } from './shell';
import type { AppPage, Stack } from './stack';
import { orgIdOf } from './tasks';

export const dealsScreen = (page: Page) => page.locator('main [data-screen="deals"]');

/** Signed in, on the deals tab, with its board or empty state drawn. */
export async function openDeals(stack: Stack, timezoneId = 'Europe/Moscow'): Promise<AppPage> {
  const app = await openSignedIn(stack, { timezoneId });
  await sidebarEntry(app.page, 'deals').click();
  await dealsScreen(app.page).locator('[data-slot="deal-board"], [data-slot="empty-state"]').first().waitFor();
  return app;
}

export type SeedStage = { id: string; name: string; type: string; order: number; probability?: number; color?: string };

/** A default pipeline with these stages, written as another device would, and waited for locally. */
export async function seedPipeline(stack: Stack, page: Page, id: string, stages: SeedStage[], fields: Record<string, unknown> = {}): Promise<void> {
  const organizationId = await orgIdOf(page);
  await stack.control('rows', { table: 'Pipeline', organizationId, rows: [{ id, name: 'Продажи', isDefault: 1, order: 0, ...fields }] });
  await stack.control('rows', {
    table: 'Stage',
    organizationId,
    rows: stages.map((stage) => ({ color: '#94a3b8', probability: 0, pipelineId: id, ...stage })),
  });
  await waitForLocalIds(page, 'Stage', stages.map((stage) => stage.id));
}

export type SeedDeal = { id: string; title: string | null; stageId: string; pipelineId?: string; [column: string]: unknown };

export async function seedDeals(stack: Stack, page: Page, deals: SeedDeal[], pipelineId = 'p-main'): Promise<void> {
  const organizationId = await orgIdOf(page);
  const rows = deals.map((deal, index) => ({
    pipelineId,
    budgetCurrency: 'RUB',
    createdAt: '2026-01-01T00:00:00.000Z',
    stageChangedAt: new Date().toISOString(),
    updatedAt: `2030-01-01T00:${String(Math.floor(index / 60) % 60).padStart(2, '0')}:${String(index % 60).padStart(2, '0')}.000Z`,
    ...deal,
  }));
  await stack.control('rows', { table: 'Deal', rows, organizationId });
  await waitForLocalIds(page, 'Deal', deals.map((deal) => deal.id));
}

export const dealColumn = (page: Page, stageId: string): Locator => page.locator(`[data-slot="deal-column"][data-stage-id="${stageId}"]`);

export const dealCard = (page: Page, title: string): Locator =>
  page.locator('[data-slot="deal-card"]').filter({ has: page.locator('[data-slot="deal-title"]', { hasText: title }) });

export async function columnTitles(page: Page, stageId: string): Promise<string[]> {
  return (await dealColumn(page, stageId).locator('[data-slot="deal-title"]').allTextContents()).map((text) => text.trim());
}

export const STAGES: SeedStage[] = [
  { id: 's-new', name: 'Новая', type: 'OPEN', order: 0, probability: 0.1 },
  { id: 's-talk', name: 'Переговоры', type: 'OPEN', order: 1, probability: 0.5 },
  { id: 's-won', name: 'Успех', type: 'WON', order: 2, probability: 1 },
  { id: 's-lost', name: 'Отказ', type: 'LOST', order: 3, probability: 0 },
];

/** Drags a card by its budget line (not by one of its controls) onto a column. */
export async function dragCard(page: Page, title: string, column: Locator): Promise<void> {
  await dealCard(page, title).locator('[data-slot="deal-budget"]').dragTo(column);
}
