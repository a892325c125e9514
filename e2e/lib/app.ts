import type { Page } from 'playwright-core';

// Handles that the e2e build puts on the window (web/data/e2e-hooks.ts).
export type Hooks = Record<string, (...args: never[]) => unknown>;

/** Waits until the signed-in organisation's database has completed a download. */
export async function waitForSynced(page: Page, timeout = 60_000): Promise<void> {
  await page.getByTestId('sync').filter({ hasText: /^connected synced$/ }).waitFor({ timeout });
}

/** Rows of a query on the database of an organisation (the signed-in one when omitted). */
export async function localRows<Row = Record<string, unknown>>(page: Page, sql: string, params: unknown[] = [], orgId?: string | null): Promise<Row[]> {
  return page.evaluate(
    async ({ sql, params, orgId }) => {
      const hooks = (window as unknown as { norvaneE2E: any }).norvaneE2E;
      const org = orgId === undefined ? hooks.getUser()?.organizationId ?? null : orgId;
      return hooks.getDatabase(org).getAll(sql, params);
    },
    { sql, params, orgId },
  ) as Promise<Row[]>;
}

export async function waitForHooks(page: Page): Promise<void> {
  await page.waitForFunction(() => 'norvaneE2E' in window);
}
