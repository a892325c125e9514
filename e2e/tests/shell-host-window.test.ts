// The main window inside the desktop host (WebKitGTK, assets from the executable's table) against
// the devstack: sign-in screen first, then the shell's frame on the dashboard. Run under xvfb-run.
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

type DomState = { signInShown: boolean; tab: string | null; navigation: boolean; overlay: string | null; theme: string };

let agent: Agent;
let devstack: Service;
let binary: string;
let restoreHostBuild: (() => Promise<void>) | undefined;
let dataDir: string;
let home: string;
const dist = join(repoRoot, 'e2e', '.dist', 'shell-host');

before(async () => {
  const backendPort = await freePort();
  agent = await startAgent(await freePort());
  dataDir = await mkdtemp(join(tmpdir(), 'norvane-shell-host-'));
  home = await mkdtemp(join(tmpdir(), 'norvane-shell-home-'));
  [devstack] = await Promise.all([
    startDevstack(backendPort, dataDir),
    buildWeb(`http://127.0.0.1:${backendPort}`, dist, { VITE_E2E_AGENT_URL: agent.url }),
  ]);
  ({ binary, restore: restoreHostBuild } = await buildHost(dist));
});

after(async () => {
  await restoreHostBuild?.();
  await agent?.close();
  await devstack?.stop();
  for (const dir of [dataDir, home, dist]) if (dir) await rm(dir, { recursive: true, force: true });
});

async function until<T>(what: string, probe: () => Promise<T | undefined | null | false>, timeoutMs = 60_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

describe('main window in the desktop host', () => {
  it('boots to the sign-in screen from the embedded assets, signs in and shows the dashboard frame', async () => {
    const host = startHost(binary, home);
    try {
      await agent.waitForEvent('loaded', 1, 60_000).catch((error: Error) => {
        throw new Error(`${error.message}\nhost output:\n${host.output()}`);
      });
      const dom = () => agent.send<DomState>('dom');
      const first = await until('the sign-in screen', async () => {
        const state = await dom();
        return state.signInShown && state;
      });
      assert.equal(first.overlay, null);
      assert.equal(first.theme, 'dark', 'the dark theme from the first frame');

      await agent.send('submitSignIn', DEMO_OWNER);
      const shell = await until('the shell', async () => {
        const state = await dom();
        return state.navigation && state;
      });
      assert.equal(shell.tab, 'dashboard');
      assert.equal(shell.signInShown, false);
      assert.equal(shell.overlay, null);
      assert.deepEqual(agent.pageErrors, []);
    } finally {
      await host.stop();
    }
  });
});
