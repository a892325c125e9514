// Start-up figures inside the desktop host's window (WebKitGTK under Xvfb). The page notes when the
// sign-in screen's and the shell's first frames are painted (performance marks); the test agent reads
// those moments afterwards, so its polling adds nothing to the figures.
//   host start to the sign-in screen: from spawning the process to the sign-in screen's first frame;
//   sign-in press to the shell's frame: from submitting the form to the shell's first frame.
//   sign-in press to the sync stream connected, and a signed-in restart (host start) to the first
//   readable local row: read by polling the agent, so they include its polling.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startAgent } from '../../e2e/lib/agent';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { buildHost, startHost } from '../../e2e/lib/host';
import { freePort } from '../../e2e/lib/processes';
import { buildWeb, repoRoot, startDevstack } from '../../e2e/lib/stack';
import { DASHBOARD_PAINTED, SHELL_PAINTED, SIGN_IN_PAINTED } from '../../web/ui/kit/paint-marks';

const RUNS = Number(process.env.BENCH_RUNS ?? 5);

type StartTimes = {
  timeOrigin: number;
  navigation?: { responseEnd: number | null; domContentLoaded: number | null };
  resources: { name: string; start: number; end: number | null }[];
  marks: Record<string, number>;
  paints: Record<string, number>;
};

const DATABASE_RUNS = Math.min(RUNS, 3);

async function until(probe: () => Promise<boolean>): Promise<number> {
  for (;;) {
    if (await probe()) return Date.now();
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figure = (values: number[]) =>
  `${median(values).toFixed(0)} ms (min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)})`;

const backendPort = await freePort();
const agent = await startAgent(await freePort());
const dataDir = await mkdtemp(join(tmpdir(), 'norvane-bench-host-'));
const dist = join(repoRoot, 'e2e', '.dist', 'bench-host');
const [devstack] = await Promise.all([
  startDevstack(backendPort, dataDir),
  buildWeb(`http://127.0.0.1:${backendPort}`, dist, { VITE_E2E_AGENT_URL: agent.url }),
]);
const { binary, restore } = await buildHost(dist);

// Steps of the way to the sign-in screen, each from the process spawn.
const steps: [string, (t: StartTimes) => number | null | undefined][] = [
  ['navigation start (window and web view up)', (t) => t.timeOrigin],
  ['index.html received', (t) => t.navigation?.responseEnd],
  ['main script received', (t) => t.resources.find((r) => /^\/assets\/index-.*\.js$/.test(r.name))?.end],
  ['style sheet received', (t) => t.resources.find((r) => /^\/assets\/index-.*\.css$/.test(r.name))?.end],
  ['DOMContentLoaded', (t) => t.navigation?.domContentLoaded],
  ['first paint', (t) => t.paints['first-paint']],
  ['first contentful paint', (t) => t.paints['first-contentful-paint']],
  ['sign-in screen painted', (t) => t.marks[SIGN_IN_PAINTED]],
];

try {
  const toSignIn: number[] = [];
  const toShell: number[] = [];
  const inPage: number[] = [];
  const stepTimes = steps.map(() => [] as number[]);
  let lastTimes: StartTimes | null = null;
  let lastSpawn = 0;
  for (let run = 0; run < RUNS; run += 1) {
    const home = await mkdtemp(join(tmpdir(), 'norvane-bench-home-'));
    const loaded = agent.events.filter((e) => e.name === 'loaded').length;
    const spawned = Date.now();
    const host = startHost(binary, home);
    try {
      await agent.waitForEvent('loaded', loaded + 1, 60_000);
      const times = await agent.send<StartTimes>('startTimes', { key: SIGN_IN_PAINTED });
      toSignIn.push(times.marks[SIGN_IN_PAINTED] - spawned);
      inPage.push(times.marks[SIGN_IN_PAINTED] - times.timeOrigin);
      steps.forEach(([, pick], i) => {
        const at = pick(times);
        if (typeof at === 'number') stepTimes[i].push(at - spawned);
      });
      lastTimes = times;
      lastSpawn = spawned;
      const pressed = await agent.send<number>('submitSignIn', DEMO_OWNER);
      const shell = await agent.send<StartTimes>('startTimes', { key: SHELL_PAINTED });
      toShell.push(shell.marks[SHELL_PAINTED] - pressed);
    } finally {
      await host.stop();
      await rm(home, { recursive: true, force: true });
    }
  }
  // The organisation's database: sign-in to a connected sync stream on a fresh machine, then a
  // restart of that signed-in user up to the first readable local row.
  type Status = { connected: boolean; hasSynced: boolean };
  type LocalRows = { signedIn: boolean; tasks: number };
  const toConnected: number[] = [];
  const toRows: number[] = [];
  const toDashboard: number[] = [];
  for (let run = 0; run < DATABASE_RUNS; run += 1) {
    const home = await mkdtemp(join(tmpdir(), 'norvane-bench-home-'));
    try {
      let loaded = agent.events.filter((e) => e.name === 'loaded').length;
      let host = startHost(binary, home);
      try {
        await agent.waitForEvent('loaded', loaded + 1, 60_000);
        await until(async () => (await agent.send<{ signInShown: boolean }>('dom')).signInShown);
        const pressed = Date.now();
        await agent.send('submitSignIn', DEMO_OWNER);
        toConnected.push((await until(async () => (await agent.send<Status>('status')).connected)) - pressed);
        await until(async () => (await agent.send<Status>('status')).hasSynced);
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
        const restarted = await agent.send<StartTimes>('startTimes', { key: DASHBOARD_PAINTED, count: 60_000 }, 70_000);
        if (typeof restarted.marks[DASHBOARD_PAINTED] === 'number') toDashboard.push(restarted.marks[DASHBOARD_PAINTED] - started);
      } finally {
        await host.stop();
      }
    } finally {
      await rm(home, { recursive: true, force: true });
    }
  }


  console.log(`web-start (desktop host under Xvfb, ${RUNS} runs, medians; moments noted by the page)`);
  console.log(`  host start to the sign-in screen: ${figure(toSignIn)}`);
  console.log(`    of which in the page (navigation start to the sign-in screen): ${figure(inPage)}`);
  console.log(`  sign-in press to the shell's frame: ${figure(toShell)}`);
  console.log(`  sign-in press to the sync stream connected (${DATABASE_RUNS} runs): ${figure(toConnected)}`);
  console.log(`  signed-in restart, host start to local rows readable (${DATABASE_RUNS} runs): ${figure(toRows)}`);
  if (toDashboard.length > 0) console.log(`  signed-in restart, host start to the dashboard's first figures painted (${toDashboard.length} runs): ${figure(toDashboard)}`);
  console.log('  on the way to the sign-in screen, from the process spawn:');
  steps.forEach(([label], i) => {
    if (stepTimes[i].length > 0) console.log(`    ${label}: ${figure(stepTimes[i])}`);
  });
  if (process.env.BENCH_RESOURCES && lastTimes) {
    console.log('  requests of the last run (start → end, from the spawn):');
    for (const r of lastTimes.resources)
      console.log(`    ${(r.start - lastSpawn).toFixed(0)} → ${r.end === null ? '?' : (r.end - lastSpawn).toFixed(0)}  ${r.name}`);
    for (const [name, at] of Object.entries(lastTimes.marks)) console.log(`    mark ${(at - lastSpawn).toFixed(0)}  ${name}`);
  }
} finally {
  await restore();
  await agent.close();
  await devstack.stop();
  await rm(dataDir, { recursive: true, force: true });
  await rm(dist, { recursive: true, force: true });
}
