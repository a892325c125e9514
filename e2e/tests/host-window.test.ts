// The data layer inside the desktop host's window (WebKitGTK, the host's scheme, the real vault),
// against the devstack. Run under an X server: xvfb-run -a.
import assert from 'node:assert/strict';
import { readFile, stat } from 'node:fs/promises';
import { describe, it } from 'node:test';
import { DATABASE_PROBE_EXPECTED } from '../lib/app';
import { DEMO_OWNER } from '../lib/demo';
import { vaultFile } from '../lib/host';
import { useHostWindowStack } from '../lib/host-window-stack';
import { until } from '../lib/wait';

type SyncState = { connected: boolean; hasSynced: boolean; counts: Record<string, number>; queued: number };

const { agent, newHome, hostLoaded, withHost, state, control, rows, login } = useHostWindowStack('host');

async function vaultHeader(home: string): Promise<string> {
  await stat(vaultFile(home));
  return (await readFile(vaultFile(home))).subarray(0, 5).toString('latin1');
}

describe('session in the desktop host', () => {
  it('keeps the session in the vault across restarts, and sign-out ends it', async () => {
    const home = await newHome();
    const token = await withHost(home, async () => {
      const first = await state();
      assert.equal(first.desktopHost, true);
      assert.equal(first.token, null);
      await agent.send('signIn', DEMO_OWNER);
      await agent.send('flush');
      const signedIn = await state();
      assert.ok(signedIn.token);
      assert.deepEqual(Object.keys(signedIn.storage).filter((k) => k.startsWith('norvane.desktop.')), []);
      return signedIn.token;
    });
    assert.equal(await vaultHeader(home), 'PARTI');

    await withHost(home, async () => {
      const restarted = await state();
      assert.equal(restarted.token, token);
      assert.ok(restarted.user?.organizationId);
      await agent.send('signOut');
      await agent.send('flush');
    });

    await withHost(home, async () => {
      assert.equal((await state()).token, null);
    });
    assert.deepEqual(agent.pageErrors, []);
  });

  it('moves a token left in local storage by an earlier start into the vault', async () => {
    const home = await newHome();
    const session = await login();

    await withHost(home, async () => {
      assert.equal((await state()).token, null);
      await agent.send('setLocalStorage', { key: 'norvane.desktop.token', value: session.token });
      await agent.send('setLocalStorage', { key: 'norvane.desktop.user', value: JSON.stringify(session.user) });
    });

    await withHost(home, async () => {
      const migrated = await state();
      assert.equal(migrated.token, session.token);
      assert.deepEqual(migrated.user, session.user);
      assert.deepEqual(Object.keys(migrated.storage).filter((k) => k.startsWith('norvane.desktop.')), []);
    });
    assert.equal(await vaultHeader(home), 'PARTI');

    await withHost(home, async () => {
      assert.equal((await state()).token, session.token);
    });
    assert.deepEqual(agent.pageErrors, []);
  });

  it('keeps the database calls in turn and in order, rolls back a failure, shows each commit live, survives transactions past the page cache, closes and reopens', async () => {
    await withHost(await newHome(), async () => {
      assert.deepEqual(await agent.send('probeDatabase', {}, 600_000), DATABASE_PROBE_EXPECTED);
    });
    assert.deepEqual(agent.pageErrors, []);
  });

  it('downloads the organisation data in the web view and uploads an edit', async () => {
    const home = await newHome();
    await withHost(home, async () => {
      await agent.send('signIn', DEMO_OWNER);
      const orgId = await until('the session user', async () => (await state()).user?.organizationId);
      const serverTasks = (await rows('Task')).filter((r) => r.organizationId === orgId);
      assert.ok(serverTasks.length > 0);
      await until('the first download', async () => {
        const s = await agent.send<SyncState>('syncStatus');
        return s.hasSynced && s.connected && s.counts.Task === serverTasks.length;
      });
      await control('writes/clear', {});
      const taskId = await agent.send<string>('renameFirstTask', { value: 'Правка из окна' });
      const write = await until('the edit to be uploaded', async () =>
        (await control<{ status: number; body: unknown }[]>('writes')).find((w) => w.status === 200),
      );
      assert.deepEqual(write.body, { ops: [{ op: 'PATCH', table: 'Task', id: taskId, data: { title: 'Правка из окна' } }] });
    });
    assert.deepEqual(agent.pageErrors, []);
  });

  it('has every table readable once the status says the first download is complete', async () => {
    const home = await newHome();
    const settled = await withHost(home, async () => {
      await agent.send('signIn', DEMO_OWNER);
      const atFirstSync = await agent.send<Record<string, number>>('countsAtFirstSync', {}, 120_000);
      const orgId = (await state()).user?.organizationId;
      const serverTasks = (await rows('Task')).filter((r) => r.organizationId === orgId);
      const downloaded = await until('the download to settle', async () => {
        const s = await agent.send<SyncState>('syncStatus');
        return s.counts.Task === serverTasks.length && s.counts;
      });
      assert.ok(downloaded.User! > 0 && downloaded.Stage! > 0);
      assert.deepEqual(atFirstSync, downloaded);
      await agent.send('flush');
      return downloaded;
    });
    // After a restart the status remembers the download; the rows must be there with it.
    await withHost(home, async () => {
      assert.deepEqual(await agent.send('countsAtFirstSync', {}, 120_000), settled);
    });
    assert.deepEqual(agent.pageErrors, []);
  });

  it('keeps an edit shown as saved through a crash of the host and its web view', async () => {
    const home = await newHome();
    await withHost(home, async () => {
      await agent.send('signIn', DEMO_OWNER);
      await until('the first download', async () => (await agent.send<{ hasSynced: boolean }>('status')).hasSynced, 300_000);
      await agent.send('flush');
    });
    // Refused uploads keep the edit only in the local database, where the crash must not lose it.
    await control('fail-writes', { status: 503, count: 1_000_000 });
    try {
      const host = await hostLoaded(home);
      let taskId: string;
      try {
        await until('the stored session', async () => (await state()).user?.organizationId);
        taskId = await agent.send<string>('renameFirstTask', { value: 'Правка перед сбоем' });
      } finally {
        await host.crash();
      }
      await withHost(home, async () => {
        await until('the stored session', async () => (await state()).user?.organizationId);
        assert.equal(await agent.send('taskTitle', { key: taskId }), 'Правка перед сбоем');
        assert.ok((await agent.send<SyncState>('syncStatus', {}, 120_000)).queued >= 1);
      });
    } finally {
      await control('fail-writes', { status: 503, count: 0 });
    }
    assert.deepEqual(agent.pageErrors, []);
  });
});
