// Helpers of the shell's end-to-end tests: a signed-in window and a few probes of its state.
import type { Page } from 'playwright-core';
import { DEMO_OWNER } from './demo';
import { openAppOn, signIn, type AppPage, type Stack } from './stack';

export { until } from './wait';

// downloadTimeoutMs: how long the first download may take (the large seed's takes minutes).
export type OpenOptions = { timezoneId?: string; account?: { email: string; password: string }; clock?: boolean; downloadTimeoutMs?: number };

/** Waits until the shell is shown and the organisation's database has downloaded once. */
export async function waitForShell(page: Page, timeout = 60_000): Promise<void> {
  await page.getByRole('navigation', { name: 'Разделы' }).waitFor({ timeout });
  await page.waitForFunction(
    () => {
      const hooks = (window as unknown as { norvaneE2E?: any }).norvaneE2E;
      if (!hooks) return false;
      const org = hooks.getUser()?.organizationId ?? null;
      return hooks.getDatabase(org).currentStatus?.hasSynced === true;
    },
    undefined,
    { timeout },
  );
}

/** A fresh profile (own storage) in a time zone; uncaught page errors are collected. */
export async function openPage(stack: Stack, timezoneId = 'Europe/Moscow', clock = false): Promise<AppPage> {
  const context = await stack.browser.newContext({ timezoneId, locale: 'ru-RU' });
  const page = await context.newPage();
  // A controllable clock (it runs on its own) lets a test jump over the minute between polls.
  if (clock) await page.clock.install();
  return openAppOn(stack, context, page);
}

/** A fresh profile signed in as the demo owner (or the given account), shell shown and synced. */
export async function openSignedIn(stack: Stack, options: OpenOptions = {}): Promise<AppPage> {
  const app = await openPage(stack, options.timezoneId, options.clock);
  const account = options.account ?? DEMO_OWNER;
  await signIn(app.page, account.email, account.password);
  await waitForShell(app.page, options.downloadTimeoutMs);
  return app;
}

/** Outside the desktop host the session lives in memory only, so a reload asks for sign-in again. */
export async function reloadSignedIn(page: Page, account = DEMO_OWNER): Promise<void> {
  await page.reload();
  await signIn(page, account.email, account.password);
  await waitForShell(page);
}

export async function currentTab(page: Page): Promise<string | null> {
  return page.locator('main[data-tab]').getAttribute('data-tab');
}

export async function bootOverlay(page: Page): Promise<string | null> {
  return page.evaluate(() => document.getElementById('boot-error')?.textContent ?? null);
}

/** Sidebar entry of a tab. */
export const sidebarEntry = (page: Page, tab: string) => page.locator(`nav[aria-label="Разделы"] button[data-tab="${tab}"]`);


/** Text with the no-break spaces that Intl inserts turned into plain ones. */
export const plain = (text: string | null) => (text ?? '').replace(/\u00a0/g, ' ');
