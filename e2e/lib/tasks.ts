// Helpers of the tasks screen's end-to-end tests.
import type { Locator, Page } from 'playwright-core';
import { waitForLocalIds } from './app';
import { openSignedIn, sidebarEntry, until } from './shell';
import type { AppPage, Stack } from './stack';

export async function orgIdOf(page: Page): Promise<string> {
  return page.evaluate(() => (window as any).norvaneE2E.getUser().organizationId as string);
}

export async function userIdOf(page: Page): Promise<string> {
  return page.evaluate(() => (window as any).norvaneE2E.getUser().id as string);
}

/** Signed in, on the tasks tab, with the list (or board) drawn. */
export async function openTasks(stack: Stack, timezoneId = 'Europe/Moscow'): Promise<AppPage> {
  const app = await openSignedIn(stack, { timezoneId });
  await sidebarEntry(app.page, 'tasks').click();
  await screen(app.page).waitFor();
  await app.page.locator('[data-slot="task-row"], [data-slot="board-column"], [data-slot="empty-state"]').first().waitFor();
  return app;
}

export const screen = (page: Page) => page.locator('main [data-screen="tasks"]');

export const taskRow = (page: Page, title: string): Locator =>
  page.locator('[data-slot="task-row"]').filter({ has: page.locator('[data-slot="task-title"]', { hasText: title }) });

export async function visibleTitles(page: Page): Promise<string[]> {
  return (await page.locator('[data-slot="task-row"] [data-slot="task-title"]').allTextContents()).map((t) => t.trim());
}

export type SeedTask = { id: string; title: string; status?: string; priority?: string; dueDate?: string | null; parentId?: string | null; assigneeIds?: string | null; updatedAt?: string };

/** Rows written as another device would, then waited for in the local database. */
export async function seedTasks(stack: Stack, page: Page, tasks: SeedTask[]): Promise<void> {
  const organizationId = await orgIdOf(page);
  const rows = tasks.map((task, index) => ({
    status: 'TODO',
    priority: 'MEDIUM',
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: task.updatedAt ?? `2030-01-01T00:00:${String(index % 60).padStart(2, '0')}.${String(index).padStart(3, '0').slice(-3)}Z`,
    ...task,
  }));
  await stack.control('rows', { table: 'Task', rows, organizationId });
  await waitForLocalIds(page, 'Task', tasks.map((task) => task.id), 'the seeded tasks arrived');
}

/** Write requests that reached the backend since the last clear, as their operations. */
export async function writtenOps(stack: Stack): Promise<{ op: string; table: string; id: string; data?: Record<string, unknown> }[][]> {
  const writes = await stack.writes();
  return writes.filter((w) => w.status === 200).map((w) => (w.body as { ops: any[] }).ops ?? (w.body as { batch: any[] }).batch ?? []);
}

export async function waitForUpload(stack: Stack, check: (ops: { op: string; table: string; id: string; data?: Record<string, unknown> }[][]) => boolean, what: string) {
  return until(what, async () => {
    const ops = await writtenOps(stack);
    return check(ops) ? ops : null;
  });
}

export const uuid = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
