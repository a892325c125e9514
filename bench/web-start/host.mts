// Start-up figures inside the desktop host's window (WebKitGTK under Xvfb), read through the test
// agent: host start to the sign-in screen, sign-in press to the shell's frame and to the connected
// sync stream, and a signed-in restart up to the first readable local row.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startAgent } from '../../e2e/lib/agent';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { buildHost, startHost } from '../../e2e/lib/host';
import { freePort } from '../../e2e/lib/processes';
import { buildWeb, repoRoot, startDevstack } from '../../e2e/lib/stack';

const RUNS = 3;
type DomState = { signInShown: boolean; navigation: boolean };

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const backendPort = await freePort();
const agent = await startAgent(await freePort());
const dataDir = await mkdtemp(join(tmpdir(), 'norvane-bench-host-'));
const dist = join(repoRoot, 'e2e', '.dist', 'bench-host');
const [devstack] = await Promise.all([
  startDevstack(backendPort, dataDir),
  buildWeb(`http://127.0.0.1:${backendPort}`, dist, { VITE_E2E_AGENT_URL: agent.url }),
]);
const { binary, restore } = await buildHost(dist);

async function until(probe: () => Promise<boolean>): Promise<number> {
  for (;;) {
    if (await probe()) return Date.now();
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

try {
  const toSignIn: number[] = [];
  const toShell: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const home = await mkdtemp(join(tmpdir(), 'norvane-bench-home-'));
    const loaded = agent.events.filter((e) => e.name === 'loaded').length;
    const started = Date.now();
    const host = startHost(binary, home);
    try {
      await agent.waitForEvent('loaded', loaded + 1, 60_000);
      toSignIn.push((await until(async () => (await agent.send<DomState>('dom')).signInShown)) - started);
      const pressed = Date.now();
      await agent.send('submitSignIn', DEMO_OWNER);
      toShell.push((await until(async () => (await agent.send<DomState>('dom')).navigation)) - pressed);
    } finally {
      await host.stop();
      await rm(home, { recursive: true, force: true });
    }
  }
  // The organisation's database: sign-in to a connected sync stream on a fresh machine, then a
  // restart of that signed-in user up to the first readable local row.
  type Status = { connected: boolean };
  type LocalRows = { signedIn: boolean; tasks: number };
  const toConnected: number[] = [];
  const toRows: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const home = await mkdtemp(join(tmpdir(), 'norvane-bench-home-'));
    try {
      let loaded = agent.events.filter((e) => e.name === 'loaded').length;
      let host = startHost(binary, home);
      try {
        await agent.waitForEvent('loaded', loaded + 1, 60_000);
        await until(async () => (await agent.send<DomState>('dom')).signInShown);
        const pressed = Date.now();
        await agent.send('submitSignIn', DEMO_OWNER);
        toConnected.push((await until(async () => (await agent.send<Status>('status')).connected)) - pressed);
        await until(async () => (await agent.send<{ hasSynced: boolean }>('status')).hasSynced);
        await agent.send('flush');
      } finally {
        await host.stop();
      }
      loaded = agent.events.filter((e) => e.name === 'loaded').length;
      const started = Date.now();
      host = startHost(binary, home);
      try {
        await agent.waitForEvent('loaded', loaded + 1, 60_000);
        toRows.push((await until(async () => (await agent.send<LocalRows>('localRows', {}, 60_000)).tasks > 0)) - started);
      } finally {
        await host.stop();
      }
    } finally {
      await rm(home, { recursive: true, force: true });
    }
  }

  console.log(`web-start (desktop host under Xvfb, ${RUNS} runs, medians; includes the agent's polling)`);
  console.log(`  host start to the sign-in screen: ${median(toSignIn)} ms (min ${Math.min(...toSignIn)}, max ${Math.max(...toSignIn)})`);
  console.log(`  sign-in press to the shell's frame: ${median(toShell)} ms (min ${Math.min(...toShell)}, max ${Math.max(...toShell)})`);
  console.log(`  sign-in press to the sync stream connected: ${median(toConnected)} ms (min ${Math.min(...toConnected)}, max ${Math.max(...toConnected)})`);
  console.log(`  signed-in restart, host start to local rows readable: ${median(toRows)} ms (min ${Math.min(...toRows)}, max ${Math.max(...toRows)})`);
} finally {
  await restore();
  await agent.close();
  await devstack.stop();
  await rm(dataDir, { recursive: true, force: true });
  await rm(dist, { recursive: true, force: true });
}
