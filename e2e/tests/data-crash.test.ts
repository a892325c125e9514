// Crash safety of the database files in Chromium: the page's renderer, with its database worker,
// killed during large write transactions at several moments, then the file opened again. In a file
// of its own, since it takes minutes.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { CRASH_MOMENTS, crashCheckProblems, pause, waitForHooks, type CrashCheck } from '../lib/app';
import { openApp, startStack, type Stack } from '../lib/stack';
import { until } from '../lib/wait';

let stack: Stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

/** Kills the page's renderer, and the database worker inside it, at once; answers a new page on the app. */
async function crashPage(app: App, page: Page): Promise<Page> {
  const crashed = page.waitForEvent('crash');
  void (await app.context.newCDPSession(page)).send('Page.crash').catch(() => undefined);
  await crashed;
  const next = await app.context.newPage();
  await next.goto(stack.appUrl);
  await waitForHooks(next);
  return next;
}

type App = Awaited<ReturnType<typeof openApp>>;

describe('database files through crashes in Chromium', () => {
  it('keeps large write transactions whole through crashes of the page at several moments, and writes on after each', async () => {
    const app = await openApp(stack);
    let page = app.page;
    await waitForHooks(page);
    for (const moment of CRASH_MOMENTS) {
      const { from } = await page.evaluate((kib) => (window as any).norvaneE2E.startCrashWrites(kib), moment.cacheKib);
      await until(`${moment.commits} commits`, async () => {
        const writer = await page.evaluate(() => (window as any).norvaneE2E.crashWritesCommitted());
        if (writer.failed) throw new Error(`the crash probe's writes failed: ${writer.failed}`);
        return writer.committed >= from + moment.commits;
      }, 120_000);
      await pause(moment.delayMs);
      const { committed } = await page.evaluate(() => (window as any).norvaneE2E.crashWritesCommitted());
      page = await crashPage(app, page);
      const check: CrashCheck = await page.evaluate(() => (window as any).norvaneE2E.checkCrashWrites());
      assert.deepEqual(crashCheckProblems(check, committed), [], `after a crash ${JSON.stringify(moment)}`);
    }
    await app.context.close();
  });

});
