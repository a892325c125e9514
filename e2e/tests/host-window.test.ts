// The data layer inside the desktop host's window (WebKitGTK, the host's scheme, the real vault),
// against the devstack. Run under an X server: xvfb-run -a.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startAgent, type Agent } from '../lib/agent';
import { DATABASE_PROBE_EXPECTED } from '../lib/app';
import { DEMO_OWNER } from '../lib/demo';
import { buildHost, startHost, vaultFile } from '../lib/host';
import { freePort, type Service } from '../lib/processes';
import { buildWeb, repoRoot, startDevstack } from '../lib/stack';
import { until } from '../lib/wait';

type PageState = { token: string | null; user: { organizationId?: string } | null; desktopHost: boolean; storage: Record<string, string> };

let agent: Agent;
let devstack: Service;
let backendUrl: string;
let binary: string;
let restoreHostBuild: (() => Promise<void>) | undefined;
let dataDir: string;
const homes: string[] = [];
const dist = join(repoRoot, 'e2e', '.dist', 'host');

before(async () => {
  const backendPort = await freePort();
  backendUrl = `http://127.0.0.1:${backendPort}`;
  agent = await startAgent(await freePort());
  dataDir = await mkdtemp(join(tmpdir(), 'norvane-host-e2e-'));
  [devstack] = await Promise.all([
    startDevstack(backendPort, dataDir),
    buildWeb(backendUrl, dist, { VITE_E2E_AGENT_URL: agent.url }),
  ]);
  ({ binary, restore: restoreHostBuild } = await buildHost(dist));
});

after(async () => {
  await restoreHostBuild?.();
  await agent?.close();
  await devstack?.stop();
  for (const dir of [dataDir, dist, ...homes]) if (dir) await rm(dir, { recursive: true, force: true });
});

async function newHome(): Promise<string> {
  const home = await mkdtemp(join(tmpdir(), 'norvane-home-'));
  homes.push(home);
  return home;
}

/** Starts the host, waits for the page, runs `body` with it, then ends the host. */
async function withHost<T>(home: string, body: () => Promise<T>): Promise<T> {
  const loadedBefore = agent.events.filter((e) => e.name === 'loaded').length;
  const host = startHost(binary, home);
  try {
    await agent.waitForEvent('loaded', loadedBefore + 1, 60_000).catch((error: Error) => {
      throw new Error(`${error.message}\nhost output:\n${host.output()}`);
    });
    return await body();
  } finally {
    await host.stop();
  }
}

const state = () => agent.send<PageState>('state');

type SyncState = { connected: boolean; hasSynced: boolean; counts: Record<string, number>; queued: number };

async function control<T = unknown>(path: string, body?: unknown): Promise<T> {
  const response = await fetch(`${backendUrl}/__test/${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return (text ? JSON.parse(text) : null) as T;
}

const rows = (table: string) => control<Record<string, unknown>[]>(`rows?table=${table}`);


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
    const login = (await (
      await fetch(`${backendUrl}/api/desktop/login`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(DEMO_OWNER),
      })
    ).json()) as { token: string; user: unknown };

    await withHost(home, async () => {
      assert.equal((await state()).token, null);
      await agent.send('setLocalStorage', { key: 'norvane.desktop.token', value: login.token });
      await agent.send('setLocalStorage', { key: 'norvane.desktop.user', value: JSON.stringify(login.user) });
    });

    await withHost(home, async () => {
      const migrated = await state();
      assert.equal(migrated.token, login.token);
      assert.deepEqual(migrated.user, login.user);
      assert.deepEqual(Object.keys(migrated.storage).filter((k) => k.startsWith('norvane.desktop.')), []);
    });
    assert.equal(await vaultHeader(home), 'PARTI');

    await withHost(home, async () => {
      assert.equal((await state()).token, login.token);
    });
    assert.deepEqual(agent.pageErrors, []);
  });

  it('keeps the database calls in turn and in order, rolls back a failure, shows each commit live, survives transactions past the page cache, closes and reopens', async () => {
    await withHost(await newHome(), async () => {
      assert.deepEqual(await agent.send('probeDatabase', {}, 120_000), DATABASE_PROBE_EXPECTED);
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
      const loadedBefore = agent.events.filter((e) => e.name === 'loaded').length;
      const host = startHost(binary, home);
      let taskId: string;
      try {
        await agent.waitForEvent('loaded', loadedBefore + 1, 60_000);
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
