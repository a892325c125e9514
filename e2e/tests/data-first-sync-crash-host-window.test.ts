// The large seed's first download inside the desktop host's window (WebKitGTK), cut by crashes of
// the host and every process of its web view at several moments, then completed: every row
// readable at hasSynced; and a window closed right after sign-in keeps the session. Run under an X
// server: xvfb-run -a.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { ORG_TABLES, pause } from '../lib/app';
import { DEMO_OWNER } from '../lib/demo';
import { useHostWindowStack } from '../lib/host-window-stack';
import { until } from '../lib/wait';

const { agent, newHome, hostLoaded, withHost, state, control, rows } = useHostWindowStack('host-first-sync-crash');

describe('the first download through crashes of the desktop host', () => {
  it('on the large seed, a first download cut by crashes of the host ends in hasSynced with every row readable', async () => {
    await control('reset', { seed: 'large' });
    try {
      const home = await newHome();
      let orgId: string | undefined;
      for (const delayMs of [1_000, 2_000]) {
        const host = await hostLoaded(home);
        try {
          if (orgId === undefined) {
            await agent.send('signIn', DEMO_OWNER);
            orgId = await until('the session user', async () => (await state()).user?.organizationId);
            // The session must be in the vault file to survive the crash.
            await agent.send('flush');
          } else {
            await until('the stored session', async () => (await state()).user?.organizationId);
          }
          await pause(delayMs);
          assert.equal((await agent.send<{ hasSynced: boolean }>('status')).hasSynced, false, 'the crash comes before the download completes');
        } finally {
          await host.crash();
        }
      }
      await withHost(home, async () => {
        await until('the stored session', async () => (await state()).user?.organizationId);
        const atFirstSync = await agent.send<Record<string, number>>('countsAtFirstSync', {}, 600_000);
        for (const table of ORG_TABLES) {
          const expected = (await rows(table)).filter((row) => row.organizationId === orgId).length;
          assert.ok(expected > 0, `the large seed has ${table} rows`);
          assert.equal(atFirstSync[table], expected, `${table} rows readable at hasSynced`);
        }
        assert.deepEqual(await agent.send('sessionDatabaseState', {}, 120_000), { integrity: 'ok', pageSize: 16_384 });
      });
    } finally {
      await control('reset', { seed: 'demo' });
    }
    assert.deepEqual(agent.pageErrors, []);
  });

  it('on the large seed, a window closed right after sign-in waits for the session\'s vault save and starts again signed in', async () => {
    await control('reset', { seed: 'large' });
    try {
      const home = await newHome();
      const host = await hostLoaded(home);
      try {
        await until('the sign-in screen', async () => (await agent.send<{ signInShown: boolean }>('dom').catch(() => null))?.signInShown);
        await agent.send('submitSignIn', DEMO_OWNER);
        // The session is in memory and its vault save has begun; the first download starts beside it.
        await until('the session user', async () => (await state()).user?.organizationId);
      } finally {
        await host.stop();
      }
      assert.match(host.output(), /window close: waiting for the write in flight\nwindow close: the write in flight has ended\n/);
      assert.equal(host.child.exitCode, 0);
      await withHost(home, async () => {
        const shown = await until('the sign-in screen or the shell', async () => {
          const dom = await agent.send<{ signInShown: boolean; navigation: boolean }>('dom').catch(() => null);
          return dom && (dom.signInShown || dom.navigation) && dom;
        });
        assert.deepEqual(shown, { ...shown, signInShown: false, navigation: true }, 'the session was in the vault when the window closed');
      });
    } finally {
      await control('reset', { seed: 'demo' });
    }
    assert.deepEqual(agent.pageErrors, []);
  });
});
