// The desktop window restarted right after sign-in on the large seed (WebKitGTK under Xvfb): signed
// in through the form on a fresh machine, the host and its web view are killed as soon as the first
// download has begun (the sync stream opened), then started again.
//   sign-in press to the first download begun: includes the session's vault write, which comes first;
//   restart, host start to the shell: the stored session shown again without a sign-in.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startAgent } from '../../e2e/lib/agent';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { buildHost, startHost } from '../../e2e/lib/host';
import { freePort } from '../../e2e/lib/processes';
import { buildWeb, repoRoot, startDevstack } from '../../e2e/lib/stack';

const RUNS = Number(process.env.BENCH_RUNS ?? 3);

type Dom = { signInShown: boolean; navigation: boolean };

async function until<T>(probe: () => Promise<T | null | false | undefined>): Promise<{ at: number; value: T }> {
  for (;;) {
    const value = await probe();
    if (value) return { at: Date.now(), value };
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figure = (values: number[]) =>
  `${median(values).toFixed(0)} ms (min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)})`;

const backendPort = await freePort();
const backendUrl = `http://127.0.0.1:${backendPort}`;
const agent = await startAgent(await freePort());
const dataDir = await mkdtemp(join(tmpdir(), 'norvane-bench-restart-'));
const dist = join(repoRoot, 'e2e', '.dist', 'bench-restart');
const [devstack] = await Promise.all([startDevstack(backendPort, dataDir, 'large'), buildWeb(backendUrl, dist, { VITE_E2E_AGENT_URL: agent.url })]);
const { binary, restore } = await buildHost(dist);
const streamsOpened = async () => ((await (await fetch(`${backendUrl}/__test/stats`)).json()) as { streamsOpened: number }).streamsOpened;
const dom = () => agent.send<Dom>('dom').catch(() => null);

try {
  const toDownload: number[] = [];
  const toShell: number[] = [];
  let signedOut = 0;
  for (let run = 0; run < RUNS; run += 1) {
    const home = await mkdtemp(join(tmpdir(), 'norvane-bench-home-'));
    try {
      let loaded = agent.events.filter((e) => e.name === 'loaded').length;
      let host = startHost(binary, home);
      try {
        await agent.waitForEvent('loaded', loaded + 1, 60_000);
        await until(async () => (await dom())?.signInShown);
        const streams = await streamsOpened();
        const pressed = Date.now();
        await agent.send('submitSignIn', DEMO_OWNER);
        toDownload.push((await until(async () => (await streamsOpened()) > streams)).at - pressed);
      } finally {
        await host.crash();
      }
      loaded = agent.events.filter((e) => e.name === 'loaded').length;
      const started = Date.now();
      host = startHost(binary, home);
      try {
        await agent.waitForEvent('loaded', loaded + 1, 60_000);
        const shown = await until(async () => {
          const now = await dom();
          return now && (now.signInShown || now.navigation) && now;
        });
        if (shown.value.navigation) toShell.push(shown.at - started);
        else signedOut += 1;
      } finally {
        await host.stop();
      }
    } finally {
      await rm(home, { recursive: true, force: true });
    }
  }
  console.log(`restart after sign-in (desktop host under Xvfb, large seed, ${RUNS} runs, medians)`);
  console.log(`  sign-in press to the first download begun: ${figure(toDownload)}`);
  if (toShell.length > 0) console.log(`  restart, host start to the shell signed in (${toShell.length} runs): ${figure(toShell)}`);
  console.log(`  restarts that asked for sign-in again: ${signedOut} of ${RUNS}`);
} finally {
  await restore();
  await agent.close();
  await devstack.stop();
  await rm(dataDir, { recursive: true, force: true });
  await rm(dist, { recursive: true, force: true });
}
