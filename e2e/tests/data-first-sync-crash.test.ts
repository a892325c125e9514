// The large seed's first download in Chromium, cut by crashes of the page's renderer (with its
// database worker) at several moments, then completed: every row readable at hasSynced. In a file
// of its own, since it takes minutes.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { crashPage, localRows, ORG_TABLES, pause, waitForHooks, waitForSynced } from '../lib/app';
import { DEMO_OWNER } from '../lib/demo';
import { openApp, signIn, startStack, type Stack } from '../lib/stack';
import { until } from '../lib/wait';

let stack: Stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

describe('the first download through crashes in Chromium', () => {
  it('on the large seed, a first download cut by crashes of the page ends in hasSynced with every row readable', async () => {
    await stack.control('reset', { seed: 'large' });
    const app = await openApp(stack);
    let page = app.page;
    await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
    await waitForHooks(page);
    // Sign-in resolves before the session store has told the page of the user.
    await until('the session user', () => page.evaluate(() => Boolean((window as any).norvaneE2E.getUser())));
    const orgId = await page.evaluate(() => {
      const hooks = (window as any).norvaneE2E;
      // A session left in local storage is what a plain browser takes over after a reload.
      localStorage.setItem('norvane.desktop.token', hooks.getToken());
      localStorage.setItem('norvane.desktop.user', JSON.stringify(hooks.getUser()));
      return hooks.getUser().organizationId as string;
    });
    const downloading = () =>
      until('the download under way', async () => {
        const [{ n }] = await page.evaluate(async () => {
          const hooks = (window as any).norvaneE2E;
          if (!hooks.getUser()) return [{ n: 0 }];
          return hooks.getDatabase(hooks.getUser().organizationId).getAll('SELECT count(*) AS n FROM ps_oplog');
        });
        return n > 0;
      }, 120_000);
    for (const delayMs of [500, 1_000]) {
      await downloading();
      await pause(delayMs);
      const synced = await page.evaluate(() => {
        const hooks = (window as any).norvaneE2E;
        return hooks.getDatabase(hooks.getUser().organizationId).currentStatus.hasSynced === true;
      });
      assert.equal(synced, false, 'the crash comes before the download completes');
      page = await crashPage(app.context, page, stack.appUrl);
    }
    await waitForSynced(page, 600_000);
    for (const table of ORG_TABLES) {
      const expected = (await stack.rows(table)).filter((row) => row.organizationId === orgId).map((r) => String(r.id)).sort();
      const local = (await localRows<{ id: string }>(page, `SELECT id FROM "${table}" ORDER BY id`)).map((r) => r.id);
      assert.ok(expected.length > 0, `the large seed has ${table} rows`);
      assert.deepEqual(local, expected, `${table} rows`);
    }
    assert.deepEqual(await page.evaluate(() => (window as any).norvaneE2E.sessionDatabaseState()), { integrity: 'ok', pageSize: 16_384 });
    await app.context.close();
  });

});
