import type { BrowserContext, Page } from 'playwright-core';
import { DEMO_OWNER } from './demo';
import { openApp, signIn, type AppPage, type Stack } from './stack';
import { until } from './wait';

// Handles that the e2e build puts on the window (web/testing/e2e-hooks.ts).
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

/** A fresh profile signed in as `account`, its database connected and downloaded once. */
export async function openSyncedApp(stack: Stack, account: { email: string; password: string } = DEMO_OWNER): Promise<AppPage> {
  const app = await openApp(stack);
  await signIn(app.page, account.email, account.password);
  await waitForSynced(app.page);
  await waitForHooks(app.page);
  return app;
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
 * What the page's database probe (web/testing/e2e-database-probe.ts) must find in every engine: the
 * two writers one after the other and the unawaited statements in the order sent, the failed
 * transaction undone, each commit seen by the live query and no state inside a transaction, the
 * committed row found again after closing and reopening.
 */
export const DATABASE_PROBE_EXPECTED = {
  writers: { steps: ['A begins', 'A ends', 'B begins', 'B ends'], title: 'AB12345678' },
  rollback: { failed: true, titleAfter: 'before' },
  live: ['0', '1', '2', '3', '4'],
  large: { rows: 40, bytes: 40 * 100_001, failed: { undone: 'undone', unchanged: true }, title: 'after large' },
  indexed: [true, true, true],
  close: { reopened: 'kept', blobsRows: 40, writtenAgain: 'written again' },
  // A file made with the 4 KiB pages of older versions keeps them and works; a new file gets 16 KiB.
  pageSizes: {
    old: {
      madeWith: 4096,
      reopened: { pageSize: 4096, title: 'made before' },
      large: { rows: 40, bytes: 40 * 100_001, failed: { undone: 'undone', unchanged: true }, title: 'after large' },
      titleAfter: 'written after',
      integrity: 'ok',
    },
    fresh: { pageSize: 16_384, title: 'new' },
  },
};

/**
 * Moments at which the crash tests kill the page (or the host) while the crash probe writes large
 * transactions: how many commits to let complete first, how long to wait after seeing the last of
 * them, and the page cache (null: the usual one, each commit one batch of pages; 1,024 KiB: every
 * transaction spills into the rollback journal).
 */
// `stops`: the writer stops after its commits and the file sits idle until the crash; with
// `synchronous` NORMAL SQLite never syncs, so only the file system's own commit keeps them.
export type CrashMoment = { commits: number; delayMs: number; cacheKib: number | null; synchronous?: 'NORMAL'; stops?: boolean };

export const CRASH_MOMENTS: CrashMoment[] = [
  { commits: 1, delayMs: 0, cacheKib: null },
  { commits: 2, delayMs: 300, cacheKib: null },
  { commits: 1, delayMs: 40, cacheKib: 1024 },
  { commits: 2, delayMs: 400, cacheKib: 1024 },
  { commits: 5, delayMs: 2_000, cacheKib: null, synchronous: 'NORMAL', stops: true },
];

/** What the crash probe's writer is asked to do at a moment (web/testing/e2e-database-probe.ts). */
export function crashWrites(moment: CrashMoment): { cacheKib: number | null; synchronous: 'NORMAL' | null; commits: number | null } {
  return { cacheKib: moment.cacheKib, synchronous: moment.synchronous ?? null, commits: moment.stops ? moment.commits : null };
}

// The crash probe's rows per transaction (web/testing/e2e-database-probe.ts).
const CRASH_ROWS = 200;

export type CrashCheck = { integrity: string; gens: { gen: number; rows: number; low: number; high: number }[]; ledger: number; later: number };

/**
 * What the crash probe's file must hold after a crash: a sound file with whole transactions only
 * (every generation complete, each rewritten by the one after it, the ledger at the last), every
 * commit that had completed before the crash, and a later transaction written in full.
 */
export function crashCheckProblems(check: CrashCheck, committedBefore: number): string[] {
  const problems: string[] = [];
  if (check.integrity !== 'ok') problems.push(`integrity: ${check.integrity}`);
  const top = check.gens.at(-1)?.gen ?? 0;
  if (top < committedBefore) problems.push(`only ${top} of ${committedBefore} committed transactions kept`);
  check.gens.forEach((g, i) => {
    const touched = g.gen === top ? g.gen : g.gen + 1;
    if (g.gen !== i + 1 || g.rows !== CRASH_ROWS || g.low !== touched || g.high !== touched) problems.push(`transaction ${g.gen}: ${JSON.stringify(g)}`);
  });
  if (check.ledger !== top) problems.push(`ledger at ${check.ledger}, rows up to ${top}`);
  if (check.later !== CRASH_ROWS) problems.push(`a later transaction wrote ${check.later} rows`);
  return problems;
}

export const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Tables whose rows carry the organisation, compared row by row after a first download. */
export const ORG_TABLES = ['Task', 'Project', 'Deal', 'DealItem', 'Company', 'Contact', 'Pipeline', 'Stage', 'User'];

/** Kills the page's renderer, and the database worker inside it, at once; answers a new page on the app. */
export async function crashPage(context: BrowserContext, page: Page, appUrl: string): Promise<Page> {
  const crashed = page.waitForEvent('crash');
  void (await context.newCDPSession(page)).send('Page.crash').catch(() => undefined);
  await crashed;
  const next = await context.newPage();
  await next.goto(appUrl);
  await waitForHooks(next);
  return next;
}
