// The settings' rebuild inside the desktop host's window (WebKitGTK's own IndexedDB storage): the local
// copy is cleared, an unsent edit with it, and the data can be read again once downloaded. Run under xvfb-run.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startAgent, type Agent } from '../lib/agent';
import { DEMO_OWNER } from '../lib/demo';
import { buildHost, startHost } from '../lib/host';
import { freePort, type Service } from '../lib/processes';
import { buildWeb, repoRoot, startDevstack } from '../lib/stack';
import { until } from '../lib/wait';

type SyncState = { connected: boolean; hasSynced: boolean; counts: Record<string, number>; queued: number };

let agent: Agent;
let devstack: Service;
let backendUrl: string;
let binary: string;
let restoreHostBuild: (() => Promise<void>) | undefined;
let dataDir: string;
let home: string;
const dist = join(repoRoot, 'e2e', '.dist', 'admin-host');

const control = async (path: string, body: unknown) => {
  const response = await fetch(`${backendUrl}/__test/${path}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  assert.ok(response.ok, `/__test/${path}`);
};

before(async () => {
  const backendPort = await freePort();
  backendUrl = `http://127.0.0.1:${backendPort}`;
  agent = await startAgent(await freePort());
  dataDir = await mkdtemp(join(tmpdir(), 'norvane-admin-host-'));
  home = await mkdtemp(join(tmpdir(), 'norvane-admin-home-'));
  [devstack] = await Promise.all([startDevstack(backendPort, dataDir), buildWeb(backendUrl, dist, { VITE_E2E_AGENT_URL: agent.url })]);
  ({ binary, restore: restoreHostBuild } = await buildHost(dist));
});

after(async () => {
  await restoreHostBuild?.();
  await agent?.close();
  await devstack?.stop();
  for (const dir of [dataDir, home, dist]) if (dir) await rm(dir, { recursive: true, force: true });
});

describe('settings in the desktop host', () => {
  it('rebuilds the local database and reads the data again', async () => {
    const host = startHost(binary, home);
    try {
      await agent.waitForEvent('loaded', 1, 60_000).catch((error: Error) => {
        throw new Error(`${error.message}\nhost output:\n${host.output()}`);
      });
      await until('the sign-in screen', async () => (await agent.send<{ signInShown: boolean }>('dom')).signInShown);
      await agent.send('submitSignIn', DEMO_OWNER);
      // A busy page may answer a poll late; a poll without an answer is simply tried again.
      const status = () => agent.send<SyncState>('syncStatus', {}, 60_000).catch(() => null);
      const synced = await until('the first download', async () => {
        const state = await status();
        return state?.connected && state.hasSynced && state.counts.Task > 0 && state;
      }, 180_000);

      // An edit that the backend refuses stays queued until the rebuild drops it.
      await control('fail-writes', { status: 500, count: 1000 });
      await agent.send('renameFirstTask', { value: 'Неотправленная правка' });
      await until('the queued edit', async () => (await status())?.queued === 1, 120_000);

      await until('the settings tab', async () => agent.send<boolean>('click', { selector: 'nav button[data-tab="settings"]' }));
      await until('the rebuild button', async () => agent.send<boolean>('click', { selector: 'button[data-action="rebuild"]' }));
      await until('the confirmation', async () => agent.send<boolean>('click', { selector: '[data-slot="confirm-dialog"] button[data-variant="destructive"]' }));
      await until('the local copy cleared', async () => (await status())?.queued === 0, 120_000);
      await control('fail-writes', { status: 500, count: 0 });

      const rebuilt = await until('the data downloaded again', async () => {
        const state = await status();
        return state?.connected && state.hasSynced && state.counts.Task === synced.counts.Task && state;
      }, 120_000);
      assert.deepEqual(rebuilt.counts, synced.counts, 'every table filled again');
      assert.equal(rebuilt.queued, 0);
      assert.deepEqual(agent.pageErrors, []);
    } finally {
      await host.stop();
    }
  });
});
