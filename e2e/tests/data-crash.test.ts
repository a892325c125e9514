// Crash safety of the database files in Chromium: the page's renderer, with its database worker,
// killed during large write transactions at several moments, then the file opened again. In a file
// of its own, since it takes minutes.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { CRASH_MOMENTS, crashCheckProblems, crashPage, crashWrites, pause, type CrashCheck, waitForHooks } from '../lib/app';
import { openApp, startStack, type Stack } from '../lib/stack';
import { until } from '../lib/wait';

let stack: Stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

describe('database files through crashes in Chromium', () => {
  it('keeps large write transactions whole through crashes of the page at several moments, and writes on after each', async () => {
    const app = await openApp(stack);
    let page = app.page;
    await waitForHooks(page);
    for (const moment of CRASH_MOMENTS) {
      const { from } = await page.evaluate((writes) => (window as any).norvaneE2E.startCrashWrites(writes), crashWrites(moment));
      await until(`${moment.commits} commits`, async () => {
        const writer = await page.evaluate(() => (window as any).norvaneE2E.crashWritesCommitted());
        if (writer.failed) throw new Error(`the crash probe's writes failed: ${writer.failed}`);
        return writer.committed >= from + moment.commits;
      }, 120_000);
      await pause(moment.delayMs);
      const { committed } = await page.evaluate(() => (window as any).norvaneE2E.crashWritesCommitted());
      page = await crashPage(app.context, page, stack.appUrl);
      const check: CrashCheck = await page.evaluate(() => (window as any).norvaneE2E.checkCrashWrites());
      assert.deepEqual(crashCheckProblems(check, committed), [], `after a crash ${JSON.stringify(moment)}`);
    }
    await app.context.close();
  });

});
