import type { Page } from 'playwright-core';
import { until } from './wait';

// Handles that the e2e build puts on the window (web/data/e2e-hooks.ts).
export type Hooks = Record<string, (...args: never[]) => unknown>;

/** Waits until the signed-in organisation's database is connected and has completed a download. */
export async function waitForSynced(page: Page, timeout = 60_000): Promise<void> {
  await page.waitForFunction(
    () => {
      const hooks = (window as unknown as { norvaneE2E?: any }).norvaneE2E;
      if (!hooks || !hooks.getToken()) return false;
      const status = hooks.getDatabase(hooks.getUser()?.organizationId ?? null).currentStatus;
      return status?.connected === true && status?.hasSynced === true;
    },
    undefined,
    { timeout },
  );
}

/** Number of changes in the upload queue of the signed-in organisation's database. */
export async function queuedCount(page: Page): Promise<number> {
  return page.evaluate(async () => {
    const hooks = (window as unknown as { norvaneE2E: any }).norvaneE2E;
    const stats = await hooks.getDatabase(hooks.getUser()?.organizationId ?? null).getUploadQueueStats();
    return stats.count ?? 0;
  });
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

/** How many rows of these ids a local table of the signed-in organisation holds. */
export async function localIdCount(page: Page, table: string, ids: readonly string[]): Promise<number> {
  const [row] = await localRows<{ n: number }>(page, `SELECT COUNT(*) AS n FROM "${table}" WHERE id IN (${ids.map(() => '?').join(', ')})`, [...ids]);
  return row.n;
}

/** Waits until every row of these ids is in a local table of the signed-in organisation. */
export async function waitForLocalIds(page: Page, table: string, ids: readonly string[], what = `the seeded ${table} rows arrived`): Promise<void> {
  await until(what, async () => (await localIdCount(page, table, ids)) === ids.length);
}

/**
 * What the page's database probe (web/data/e2e-database-probe.ts) must find in every engine: the
 * two writers one after the other and the unawaited statements in the order sent, the failed
 * transaction undone, each commit seen by the live query and no state inside a transaction, the
 * committed row found again after closing and reopening.
 */
export const DATABASE_PROBE_EXPECTED = {
  writers: { steps: ['A begins', 'A ends', 'B begins', 'B ends'], title: 'AB12345678' },
  rollback: { failed: true, titleAfter: 'before' },
  live: ['0', '1', '2', '3', '4'],
  large: { rows: 40, bytes: 40 * 100_001, title: 'after large' },
  close: { reopened: 'kept', blobsRows: 40, writtenAgain: 'written again' },
};
