// Sync benchmark against the devstack's large seed, in headless Chromium and in the desktop host:
//  1. time from sign-in to hasSynced in a fresh database, against the same rows inserted locally
//     in one transaction in the same page (ratio);
//  2. 1,000 offline single-row edits, each written and committed on its own;
//  3. those edits drained after reconnecting, against one write request plus one local commit
//     measured in the same page;
//  4. the round trip of one trivial statement through the sync library, beside a bare echo over a
//     MessageChannel port and over a worker's own postMessage, and that postMessage with a Web
//     Lock taken and given back in the worker (as the database worker does for every lease), or
//     with one strict IndexedDB commit; and a SQL loop that measures SQLite's own speed;
//  5. where an edit's time goes: the same edits under the screens' live queries and on a copy of
//     the database that nothing watches, with the database's reads and writes counted; and what
//     the drain did per edit (writes, reads, requests, main-thread stalls).
// Chromium runs on a profile on disk, as the host's web view does: an in-memory profile's
// IndexedDB commits cost half as much and would flatter every write.
// Beside them, the native floor: the same rows through the same views in native SQLite with the same
// sync core (bench/native-floor). Ends with one table of both engines and the goal beside each figure.
//
// Options: --sync-only measures only sign-in → hasSynced, --rounds N times (a fresh profile or home
// each round), with the first download's phases in Chromium; --engine chromium|host runs one engine.
import { cpus } from 'node:os';
import { readFileSync } from 'node:fs';
import { parseArgs } from 'node:util';
import type { Page as BrowserPage } from 'playwright-core';
import { waitForHooks, waitForSynced } from '../../e2e/lib/app';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { withBenchHost } from '../../e2e/lib/bench-host';
import { openPersistentApp, signIn, startStack, type Stack } from '../../e2e/lib/stack';
import { NativeFloor, type TableRows } from '../native-floor/floor.mts';

const EDITS = 1_000;
const ROUNDS = 50;
const ECHO_ROUNDS = 1_000;

type Page = {
  signInAndSync: () => Promise<number>;
  localCopy: () => Promise<{ rowCount: number; insertMs: number }>;
  requestAndCommit: (count: number) => Promise<{ requestMs: number; commitMs: number }>;
  edits: (count: number) => Promise<number>;
  roundTrips: (rounds: number) => Promise<RoundTrips>;
  editCost: (count: number) => Promise<EditCost>;
  startDrainProbe: () => Promise<unknown>;
  stopDrainProbe: () => Promise<DrainUse>;
  databaseSize: () => Promise<DatabaseSize>;
};

type DatabaseSize = { pageSize: number; bytes: number; coreVersion: string };

type RoundTrips = { statementMs: number; portMs: number; workerMs: number; workerLockMs: number; commitMs: number; sqlLoopMs: number };
type LockUse = { reads: number; readMs: number; writes: number; writeMs: number };
type EditCost = { screens: LockUse & { msEach: number }; alone: LockUse & { msEach: number } };
type DrainUse = { locks: LockUse; requests: number; requestMs: number; stalls: number; stallMs: number };

const COST_EDITS = 100;

type Figures = {
  rows: number;
  syncMs: number;
  insertMs: number;
  editMs: number;
  drainMs: number;
  floorMs: number;
  trips: RoundTrips;
  cost: EditCost;
  drain: DrainUse;
  size: DatabaseSize;
};

type Floor = { coreVersion: string; insertMs: number; editMs: number };

const each = (use: LockUse, count: number) =>
  `${(use.reads / count).toFixed(2)} reads of ${(use.readMs / Math.max(use.reads, 1)).toFixed(1)} ms, ` +
  `${(use.writes / count).toFixed(2)} writes of ${(use.writeMs / Math.max(use.writes, 1)).toFixed(1)} ms`;

async function measure(name: string, stack: Stack, page: Page): Promise<Figures> {
  const syncMs = await page.signInAndSync();
  const size = await page.databaseSize();
  console.log(`${name}: database file after the first download ${(size.bytes / 1024 ** 2).toFixed(1)} MiB in ${size.pageSize}-byte pages; sync core ${size.coreVersion}`);
  const trips = await page.roundTrips(ECHO_ROUNDS);
  console.log(`${name}: round trips (${ECHO_ROUNDS} each): SELECT 1 ${trips.statementMs.toFixed(3)} ms; port echo ${trips.portMs.toFixed(3)} ms; worker echo ${trips.workerMs.toFixed(3)} ms; worker echo with a Web Lock ${trips.workerLockMs.toFixed(3)} ms; with an IndexedDB commit ${trips.commitMs.toFixed(2)} ms`);
  const local = await page.localCopy();
  // With the stream cut, the floor's own write does not come back down and re-run the screen's queries.
  await stack.control('sync', { cut: true });
  const floor = await page.requestAndCommit(ROUNDS);
  await stack.control('backend', { down: true });
  const cost = await page.editCost(COST_EDITS);
  console.log(`${name}: an edit under the screens' live queries ${cost.screens.msEach.toFixed(1)} ms (${each(cost.screens, COST_EDITS)} per edit); on a copy nothing watches ${cost.alone.msEach.toFixed(1)} ms (${each(cost.alone, COST_EDITS)} per edit)`);
  await stack.control('writes/clear', {});
  const editMs = await page.edits(EDITS);
  await page.startDrainProbe();
  const back = Date.now();
  await stack.control('backend', { down: false });
  await stack.control('sync', { cut: false });
  let firstAt = 0;
  for (;;) {
    const accepted = (await stack.writes()).filter((w) => w.status >= 200 && w.status < 300).length;
    if (accepted > 0 && firstAt === 0) firstAt = Date.now();
    if (accepted >= EDITS) break;
    if (Date.now() - back > 900_000) throw new Error(`${name}: only ${accepted} edits drained`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const drained = Date.now();
  const drain = await page.stopDrainProbe();
  console.log(`== ${name}`);
  console.log(`drain, per drained edit:         ${each(drain.locks, EDITS)}; ${(drain.requests / EDITS).toFixed(2)} requests of ${(drain.requestMs / Math.max(drain.requests, 1)).toFixed(1)} ms; main thread stalled ${(drain.stallMs / EDITS).toFixed(1)} ms`);
  console.log(`rows downloaded:                 ${local.rowCount}`);
  console.log(`reconnect to first upload:       ${firstAt - back} ms`);
  console.log(`one write request:               ${floor.requestMs.toFixed(1)} ms; one local commit: ${floor.commitMs.toFixed(1)} ms (${ROUNDS} rounds)`);
  const figures = {
    rows: local.rowCount,
    syncMs,
    insertMs: local.insertMs,
    editMs: editMs / EDITS,
    drainMs: (drained - firstAt) / EDITS,
    floorMs: floor.requestMs + floor.commitMs,
    trips,
    cost,
    drain,
    size,
  };
  console.log(`sign-in to hasSynced ${syncMs} ms; local insert ${Math.round(local.insertMs)} ms; edit ${figures.editMs.toFixed(1)} ms; drain ${figures.drainMs.toFixed(1)} ms each`);
  return figures;
}

const perSecond = (msEach: number) => `${(1000 / msEach).toFixed(1)} /s`;
const ratio = (value: number, goal: number) => `${value.toFixed(2)} (goal ≤ ${goal}${value <= goal ? ', met' : ', missed'})`;

const goal = (value: number, limit: number, unit: string) => `${value.toFixed(1)} ${unit} (goal ≤ ${limit} ${unit}${value <= limit ? ', met' : ', missed'})`;

function printTable(chromium: Figures, host: Figures | null, floor: Floor): void {
  const column = (figures: Figures | null, cell: (f: Figures) => string) => (figures ? cell(figures) : 'not measured');
  const matched = floor.coreVersion === chromium.size.coreVersion && (!host || floor.coreVersion === host.size.coreVersion);
  console.log(`\nnative floor: sync core ${floor.coreVersion}${matched ? ', the same as the browser\'s' : ' — NOT the browser\'s: the floor is not comparable'}`);
  console.log(`native floor: the downloaded rows inserted through the views in one transaction ${(floor.insertMs / 1000).toFixed(2)} s; one edit ${floor.editMs.toFixed(2)} ms`);
  const rows: [string, string, string, string][] = [
    [
      'sign-in → hasSynced (goal ≤ 6 s in Chromium, ≤ 8 s in the window)',
      column(chromium, (f) => goal(f.syncMs / 1000, 6, 's')),
      column(host, (f) => goal(f.syncMs / 1000, 8, 's')),
      `native floor (the same rows through the views) ${(floor.insertMs / 1000).toFixed(2)} s; Chromium ${(chromium.syncMs / floor.insertMs).toFixed(1)}×${host ? `, host ${(host.syncMs / floor.insertMs).toFixed(1)}×` : ''}`,
    ],
    [
      `one edit under the screens / the engine's strict IndexedDB commit round trip (goal ≤ 3)`,
      column(chromium, (f) => ratio(f.cost.screens.msEach / f.trips.commitMs, 3)),
      column(host, (f) => ratio(f.cost.screens.msEach / f.trips.commitMs, 3)),
      `native floor one edit ${floor.editMs.toFixed(2)} ms`,
    ],
    [
      'database file after the first download',
      column(chromium, (f) => `${(f.size.bytes / 1024 ** 2).toFixed(1)} MiB, ${f.size.pageSize}-byte pages`),
      column(host, (f) => `${(f.size.bytes / 1024 ** 2).toFixed(1)} MiB, ${f.size.pageSize}-byte pages`),
      '',
    ],
    [
      `one offline single-row edit, written and committed (${EDITS} in a row)`,
      column(chromium, (f) => `${f.editMs.toFixed(1)} ms (${perSecond(f.editMs)})`),
      column(host, (f) => `${f.editMs.toFixed(1)} ms (${perSecond(f.editMs)})`),
      host ? `host / Chromium ${ratio(host.editMs / chromium.editMs, 1.5)}` : '',
    ],
    [
      `${EDITS} queued edits drained after reconnecting`,
      column(chromium, (f) => `${perSecond(f.drainMs)}; ${ratio(f.drainMs / f.floorMs, 2)} of request + commit`),
      column(host, (f) => `${perSecond(f.drainMs)}; ${ratio(f.drainMs / f.floorMs, 2)} of request + commit`),
      host ? `host / Chromium ${ratio(host.drainMs / chromium.drainMs, 1.5)}` : '',
    ],
    [
      'sign-in → hasSynced, host against Chromium',
      column(chromium, (f) => `${(f.syncMs / 1000).toFixed(1)} s`),
      column(host, (f) => `${(f.syncMs / 1000).toFixed(1)} s`),
      host ? `host / Chromium ${ratio(host.syncMs / chromium.syncMs, 1.5)}` : '',
    ],
    [
      'download / the same rows inserted locally in one transaction',
      column(chromium, (f) => ratio(f.syncMs / f.insertMs, 1.5)),
      column(host, (f) => ratio(f.syncMs / f.insertMs, 1.5)),
      '',
    ],
    [
      'one trivial statement (SELECT 1) through the library, round trip',
      column(chromium, (f) => `${f.trips.statementMs.toFixed(3)} ms`),
      column(host, (f) => `${f.trips.statementMs.toFixed(3)} ms`),
      host ? `host / Chromium ${ratio(host.trips.statementMs / chromium.trips.statementMs, 2)}` : '',
    ],
    [
      'bare echo over a MessageChannel port',
      column(chromium, (f) => `${f.trips.portMs.toFixed(3)} ms`),
      column(host, (f) => `${f.trips.portMs.toFixed(3)} ms`),
      '',
    ],
    [
      "bare echo over a worker's own postMessage",
      column(chromium, (f) => `${f.trips.workerMs.toFixed(3)} ms`),
      column(host, (f) => `${f.trips.workerMs.toFixed(3)} ms`),
      '',
    ],
    [
      "the same with a Web Lock taken and given back in the worker",
      column(chromium, (f) => `${f.trips.workerLockMs.toFixed(3)} ms`),
      column(host, (f) => `${f.trips.workerLockMs.toFixed(3)} ms`),
      '',
    ],
    [
      'the same with one strict IndexedDB commit of 4 KiB',
      column(chromium, (f) => `${f.trips.commitMs.toFixed(2)} ms`),
      column(host, (f) => `${f.trips.commitMs.toFixed(2)} ms`),
      host ? `host / Chromium ${(host.trips.commitMs / chromium.trips.commitMs).toFixed(2)}` : '',
    ],
    [
      'a SQL loop of 300,000 steps in the database worker (SQLite alone)',
      column(chromium, (f) => `${f.trips.sqlLoopMs.toFixed(1)} ms`),
      column(host, (f) => `${f.trips.sqlLoopMs.toFixed(1)} ms`),
      host ? `host / Chromium ${(host.trips.sqlLoopMs / chromium.trips.sqlLoopMs).toFixed(2)}` : '',
    ],
    [
      `one edit (${COST_EDITS} in a row) under the screens' live queries`,
      column(chromium, (f) => `${f.cost.screens.msEach.toFixed(1)} ms`),
      column(host, (f) => `${f.cost.screens.msEach.toFixed(1)} ms`),
      host ? `host / Chromium ${(host.cost.screens.msEach / chromium.cost.screens.msEach).toFixed(2)}` : '',
    ],
    [
      'the same edit on a copy that nothing watches',
      column(chromium, (f) => `${f.cost.alone.msEach.toFixed(1)} ms`),
      column(host, (f) => `${f.cost.alone.msEach.toFixed(1)} ms`),
      host ? `host / Chromium ${(host.cost.alone.msEach / chromium.cost.alone.msEach).toFixed(2)}` : '',
    ],
    [
      'drain: database writes per drained edit, and their mean',
      column(chromium, (f) => `${(f.drain.locks.writes / EDITS).toFixed(2)} × ${(f.drain.locks.writeMs / Math.max(f.drain.locks.writes, 1)).toFixed(1)} ms`),
      column(host, (f) => `${(f.drain.locks.writes / EDITS).toFixed(2)} × ${(f.drain.locks.writeMs / Math.max(f.drain.locks.writes, 1)).toFixed(1)} ms`),
      '',
    ],
  ];
  console.log(`\n| figure (${chromium.rows} rows) | Chromium | host | goal |`);
  console.log('|---|---|---|---|');
  for (const row of rows) console.log(`| ${row.join(' | ')} |`);
}

const until = async (probe: () => Promise<boolean>) => {
  while (!(await probe())) await new Promise((resolve) => setTimeout(resolve, 100));
};

const { values: options } = parseArgs({
  options: {
    'sync-only': { type: 'boolean', default: false },
    rounds: { type: 'string', default: '1' },
    engine: { type: 'string', default: 'both' },
  },
  strict: true,
});
const rounds = Number(options.rounds);
if (!Number.isInteger(rounds) || rounds < 1) throw new Error('--rounds must be a whole number, at least 1');
if (!['both', 'chromium', 'host'].includes(options.engine)) throw new Error('--engine must be both, chromium or host');
// The full run's table compares the host with Chromium, so only the sync figure runs the host alone.
if (options.engine === 'host' && !options['sync-only']) throw new Error('--engine host needs --sync-only');
const withChromium = options.engine !== 'host';
const withHost = options.engine !== 'chromium';
const load = () => readFileSync('/proc/loadavg', 'utf8').trim();

/**
 * Signs in and waits for hasSynced, noting when the page's requests, its workers and the sync
 * socket's frames came, in ms from the click.
 */
async function signInAndSyncWithPhases(page: BrowserPage): Promise<{ totalMs: number; phases: string }> {
  let started = 0;
  const at = () => Date.now() - started;
  const marks: string[] = [];
  const onRequest = (request: { url: () => string }) => {
    const path = new URL(request.url()).pathname;
    if (path.startsWith('/api/')) marks.push(`${at()} ${path} asked`);
  };
  const onResponse = (response: { url: () => string }) => {
    const path = new URL(response.url()).pathname;
    if (path.startsWith('/api/')) marks.push(`${at()} ${path} answered`);
  };
  const onWorker = (worker: { url: () => string }) => marks.push(`${at()} worker ${worker.url().split('/').pop()}`);
  let frames = 0;
  let bytes = 0;
  let firstFrame = 0;
  let firstData = 0;
  let lastFrame = 0;
  const gaps: number[] = [];
  const onSocket = (socket: { on: (event: 'framereceived', listener: (frame: { payload: string | Buffer }) => void) => void }) => {
    marks.push(`${at()} socket opened`);
    socket.on('framereceived', ({ payload }) => {
      const now = at();
      if (frames === 0) firstFrame = now;
      // The first line of the large bucket's rows (the small bucket's line and the checkpoints are a few KiB).
      if (firstData === 0 && payload.length > 64 * 1024) firstData = now;
      else gaps.push(now - lastFrame);
      lastFrame = now;
      frames++;
      bytes += payload.length;
    });
  };
  page.on('request', onRequest);
  page.on('response', onResponse);
  page.on('worker', onWorker);
  page.on('websocket', onSocket);
  try {
    await page.getByLabel('Почта').fill(DEMO_OWNER.email);
    await page.getByLabel('Пароль').fill(DEMO_OWNER.password);
    started = Date.now();
    await page.getByRole('button', { name: 'Войти' }).click();
    await waitForSynced(page, 900_000);
    const totalMs = at();
    gaps.sort((a, b) => b - a);
    marks.push(`${firstFrame} first frame; ${lastFrame} last of ${frames} frames (${(bytes / 1024 ** 2).toFixed(1)} MiB); longest gaps ${gaps.slice(0, 5).join(', ')} ms`);
    marks.push(`${firstData} first data line of more than 64 KiB`);
    marks.push(`${totalMs} hasSynced, ${totalMs - firstData} ms after the first data line`);
    return { totalMs, phases: marks.join('\n  ') };
  } finally {
    page.off('request', onRequest);
    page.off('response', onResponse);
    page.off('worker', onWorker);
    page.off('websocket', onSocket);
  }
}

const median = (list: number[]) => [...list].sort((a, b) => a - b)[Math.floor((list.length - 1) / 2)]!;

async function syncRounds(stack: Stack): Promise<void> {
  const chromium: number[] = [];
  const host: number[] = [];
  for (let round = 1; round <= rounds; round++) {
    if (withChromium) {
      const app = await openPersistentApp(stack);
      try {
        await waitForHooks(app.page);
        const { totalMs, phases } = await signInAndSyncWithPhases(app.page);
        app.assertNoPageErrors();
        chromium.push(totalMs);
        console.log(`Chromium round ${round}: sign-in → hasSynced ${totalMs} ms (load ${load()})\n  ${phases}`);
      } finally {
        await app.dispose();
      }
    }
    if (withHost && process.env.DISPLAY) {
      const ms = await withBenchHost(stack.backendUrl, 'bench-host', async (agent) => {
        const started = Date.now();
        await agent.send('signIn', DEMO_OWNER);
        await until(async () => (await agent.send<{ hasSynced: boolean }>('status')).hasSynced);
        return Date.now() - started;
      });
      host.push(ms);
      console.log(`desktop host round ${round}: sign-in → hasSynced ${ms} ms (load ${load()})`);
    }
  }
  const summary = (name: string, list: number[]) =>
    list.length > 0 && console.log(`${name}: sign-in → hasSynced median ${median(list)} ms of ${list.join(', ')}`);
  summary('Chromium', chromium);
  summary('desktop host', host);
}

const stack = await startStack({ seed: 'large' });
console.log(`load at the start: ${load()} (${cpus().length} cores)`);
if (options['sync-only']) {
  try {
    await syncRounds(stack);
    console.log(`load at the end: ${load()}`);
  } finally {
    await stack.stop();
  }
  process.exit(0);
}
try {
  const app = await openPersistentApp(stack);
  await waitForHooks(app.page);
  const chromium = await measure('Chromium', stack, {
    signInAndSync: async () => {
      const started = Date.now();
      await signIn(app.page, DEMO_OWNER.email, DEMO_OWNER.password);
      await waitForSynced(app.page, 900_000);
      return Date.now() - started;
    },
    localCopy: () => app.page.evaluate(() => (window as any).norvaneE2E.benchLocalCopy()),
    requestAndCommit: (count) => app.page.evaluate((n) => (window as any).norvaneE2E.benchRequestAndCommit(n), count),
    edits: (count) => app.page.evaluate((n) => (window as any).norvaneE2E.benchEdits(n), count),
    roundTrips: (rounds) => app.page.evaluate((n) => (window as any).norvaneE2E.benchRoundTrips(n), rounds),
    editCost: (count) => app.page.evaluate((n) => (window as any).norvaneE2E.benchEditCost(n), count),
    startDrainProbe: () => app.page.evaluate(() => (window as any).norvaneE2E.startDrainProbe()),
    stopDrainProbe: () => app.page.evaluate(() => (window as any).norvaneE2E.stopDrainProbe()),
    databaseSize: () => app.page.evaluate(() => (window as any).norvaneE2E.databaseSize()),
  });
  const copied: TableRows[] = await app.page.evaluate(() => (window as any).norvaneE2E.benchAllRows());
  app.assertNoPageErrors();
  await app.dispose();

  let host: Figures | null = null;
  if (!withHost) {
    console.log('--engine chromium: the desktop host part is skipped');
  } else if (process.env.DISPLAY) {
    await stack.control('reset', { seed: 'large' });
    host = await withBenchHost(stack.backendUrl, 'bench-host', (agent) =>
      measure('desktop host (WebKitGTK)', stack, {
        signInAndSync: async () => {
          const started = Date.now();
          await agent.send('signIn', DEMO_OWNER);
          await until(async () => (await agent.send<{ hasSynced: boolean }>('status')).hasSynced);
          return Date.now() - started;
        },
        localCopy: () => agent.send('benchLocalCopy', {}, 900_000),
        requestAndCommit: (count) => agent.send('benchRequestAndCommit', { count }, 900_000),
        edits: (count) => agent.send<number>('benchEdits', { count }, 900_000),
        roundTrips: (rounds) => agent.send<RoundTrips>('benchRoundTrips', { count: rounds }, 900_000),
        editCost: (count) => agent.send<EditCost>('benchEditCost', { count }, 900_000),
        startDrainProbe: () => agent.send('startDrainProbe', {}),
        stopDrainProbe: () => agent.send<DrainUse>('stopDrainProbe', {}),
        databaseSize: () => agent.send<DatabaseSize>('databaseSize', {}, 120_000),
      }),
    );
  } else {
    console.log('no display: the desktop host part is skipped (run under xvfb-run)');
  }
  const native = new NativeFloor();
  let floor: Floor;
  try {
    floor = { coreVersion: native.coreVersion, insertMs: native.insertRows(copied), editMs: native.edits(COST_EDITS) };
  } finally {
    native.close();
  }
  printTable(chromium, host, floor);
  console.log(`load at the end: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
} finally {
  await stack.stop();
}
