// Sync benchmark against the devstack's large seed, in headless Chromium and in the desktop host:
//  1. time from sign-in to hasSynced in a fresh database, against the same rows inserted locally
//     in one transaction in the same page (ratio), with its phases as the page itself sees them
//     (sign-in call → sync socket opened → first data line → last line → hasSynced), timed the
//     same way in both engines;
//  2. 1,000 offline single-row edits, each written and committed on its own;
//  3. those edits drained after reconnecting, against one write request plus one local commit
//     measured in the same page;
//  4. the round trip of one trivial statement through the sync library, beside a bare echo over a
//     MessageChannel port and over a worker's own postMessage, and that postMessage with a Web
//     Lock taken and given back in the worker (as the database worker does for every lease), or
//     with one strict IndexedDB commit; and a SQL loop that measures SQLite's own speed;
//  5. where an edit's time goes: the same edits under the screens' live queries and on a copy of
//     the database that nothing watches, with the database's reads and writes counted; and what
//     the drain did per edit (writes, reads, requests, main-thread stalls);
//  6. in the window only (Chromium has no vault): the session's vault chain (two records set, then
//     the file saved), several times over.
// Chromium runs on a profile on disk, as the host's web view does: an in-memory profile's
// IndexedDB commits cost half as much and would flatter every write.
// Beside them, the native floor: the same rows through the same views in native SQLite with the same
// sync core (bench/native-floor).
// The whole run takes --rounds rounds (3 unless told): each round resets the devstack to the large
// seed before each engine and runs Chromium on a fresh profile, then the window on a fresh home, so
// that a change of the machine's load reaches both. The table gives, per figure and engine, the
// median and the worst round, and the window against Chromium from the medians and from the worst
// rounds, with the load at the start and end of every round. A round takes about 12 minutes on a
// quiet machine (the window's drain of 1,000 edits is most of it), so the full run about 35.
//
// Options: --sync-only measures only sign-in → hasSynced with its phases, --rounds N times (once
// unless told; a fresh profile or home each round); --engine chromium|host runs one engine (the
// window alone only with --sync-only).
import { cpus } from 'node:os';
import { readFileSync } from 'node:fs';
import { parseArgs } from 'node:util';
import type { Page as BrowserPage } from 'playwright-core';
import { waitForHooks, waitForSynced } from '../../e2e/lib/app';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import type { SignInPhases } from '../../web/testing/e2e-sign-in-phases';
import type { VaultChainTimes } from '../../web/testing/e2e-vault-bench';
import type { Agent } from '../../e2e/lib/agent';
import { withBenchHost } from '../../e2e/lib/bench-host';
import { waitForAcceptedWrites } from './drain-wait.mts';
import { openPersistentApp, signIn, startStack, type Stack } from '../../e2e/lib/stack';
import { NativeFloor, type TableRows } from '../native-floor/floor.mts';
import { median, spread, type Spread } from '../rounds.mts';

const EDITS = 1_000;
const ROUNDS = 50;
const ECHO_ROUNDS = 1_000;
// Each save runs the vault file's key derivation (scrypt) anew: a handful gives a fair median.
const VAULT_SAVES = 5;

type Page = {
  signInAndSync: () => Promise<{ totalMs: number; phases: SignInPhases }>;
  localCopy: () => Promise<{ rowCount: number; insertMs: number }>;
  requestAndCommit: (count: number) => Promise<{ requestMs: number; commitMs: number }>;
  edits: (count: number) => Promise<number>;
  roundTrips: (rounds: number) => Promise<RoundTrips>;
  editCost: (count: number) => Promise<EditCost>;
  startDrainProbe: () => Promise<unknown>;
  stopDrainProbe: () => Promise<DrainUse>;
  databaseSize: () => Promise<DatabaseSize>;
  vaultChain: ((count: number) => Promise<VaultChainTimes>) | null;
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
  phases: SignInPhases;
  vault: { setsMs: number; saveMs: number } | null;
};

type Floor = { coreVersion: string; insertMs: number; editMs: number };

const each = (use: LockUse, count: number) =>
  `${(use.reads / count).toFixed(2)} reads of ${(use.readMs / Math.max(use.reads, 1)).toFixed(1)} ms, ` +
  `${(use.writes / count).toFixed(2)} writes of ${(use.writeMs / Math.max(use.writes, 1)).toFixed(1)} ms`;

async function measure(name: string, stack: Stack, page: Page): Promise<Figures> {
  const { totalMs: syncMs, phases } = await page.signInAndSync();
  console.log(`${name}: sign-in → hasSynced ${syncMs} ms; as the page saw it, in ms from the sign-in call:\n  ${describePhases(phases)}`);
  const size = await page.databaseSize();
  console.log(`${name}: database file after the first download ${(size.bytes / 1024 ** 2).toFixed(1)} MiB in ${size.pageSize}-byte pages; sync core ${size.coreVersion}`);
  let vault: Figures['vault'] = null;
  if (page.vaultChain) {
    const chain = await page.vaultChain(VAULT_SAVES);
    vault = { setsMs: median(chain.setsMs), saveMs: median(chain.saveMs) };
    console.log(`${name}: vault chain ×${VAULT_SAVES}: two records set ${chain.setsMs.map(Math.round).join(', ')} ms; save ${chain.saveMs.map(Math.round).join(', ')} ms`);
  }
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
  const firstAt = await waitForAcceptedWrites(stack, EDITS, back, 900_000);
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
    phases,
    vault,
  };
  console.log(`sign-in to hasSynced ${syncMs} ms; local insert ${Math.round(local.insertMs)} ms; edit ${figures.editMs.toFixed(1)} ms; drain ${figures.drainMs.toFixed(1)} ms each`);
  return figures;
}

function describePhases(p: SignInPhases): string {
  const calls = p.calls.map((call) => `${call.path} ${call.start}–${call.end}`).join(', ');
  return [
    `API calls: ${calls}`,
    `sync socket opened ${p.socketOpened ?? '—'}; first data line ${p.firstDataLine ?? '—'}; last line ${p.lastLine ?? '—'} of ${p.lines} (${(p.bytes / 1024 ** 2).toFixed(1)} MiB); longest gaps ${p.longestGaps.join(', ')} ms`,
    `hasSynced ${p.hasSynced}${p.lastLine === null ? '' : `, ${p.hasSynced - p.lastLine} ms after the last line`}`,
  ].join('\n  ');
}

type Round = { chromium: Figures; host: Figures | null; floor: Floor; loadAtStart: string; loadAtEnd: string };

type Limit = { limit: number; text: string };

type Row = {
  label: string;
  /** The figure of one engine in one round, or null where the engine has none. */
  of: (f: Figures, floor: Floor) => number | null;
  show: (value: number) => string;
  absent?: string;
  chromium?: Limit;
  host?: Limit;
  /** The window against Chromium: their ratio (the default) or the window's excess over Chromium. */
  versus?: { by: 'ratio' | 'difference'; goal?: Limit } | null;
};

const met = (value: number, goal: Limit) => (value <= goal.limit ? 'met' : 'missed');

function cell(values: Spread | null, show: (value: number) => string, goal: Limit | undefined, absent: string): string {
  if (!values) return absent;
  const text = `${show(values.median)}; worst ${show(values.worst)}`;
  return goal ? `${text} (goal ${goal.text}: median ${met(values.median, goal)}, worst ${met(values.worst, goal)})` : text;
}

function versus(row: Row, chromium: Spread | null, host: Spread | null): string {
  if (!chromium || !host || row.versus === null) return '';
  const by = row.versus?.by ?? 'ratio';
  const compare = (h: number, c: number) => (by === 'ratio' ? h / c : h - c);
  const show = (value: number) => (by === 'ratio' ? `${value.toFixed(2)}×` : `${value >= 0 ? '+' : ''}${Math.round(value)} ms`);
  const fromMedians = compare(host.median, chromium.median);
  const fromWorst = compare(host.worst, chromium.worst);
  const goal = row.versus?.goal;
  const verdict = (value: number) => (goal ? ` (${met(value, goal)})` : '');
  return `medians ${show(fromMedians)}${verdict(fromMedians)}; worst ${show(fromWorst)}${verdict(fromWorst)}${goal ? `; goal ${goal.text}` : ''}`;
}

const ms = (value: number) => `${Math.round(value)} ms`;
const seconds = (value: number) => `${(value / 1000).toFixed(2)} s`;
const fixed = (digits: number) => (value: number) => value.toFixed(digits);
const perSecond = (msEach: number) => `${msEach.toFixed(1)} ms (${(1000 / msEach).toFixed(1)} /s)`;
const writesOf = (f: Figures) => f.drain.locks.writes / EDITS;

const ROWS: Row[] = [
  { label: 'sign-in → hasSynced', of: (f) => f.syncMs, show: seconds, chromium: { limit: 6000, text: '≤ 6 s' }, host: { limit: 8000, text: '≤ 8 s' }, versus: { by: 'ratio', goal: { limit: 1.5, text: '≤ 1.5×' } } },
  { label: 'sign-in → hasSynced / the native floor (the same rows through the views)', of: (f, floor) => f.syncMs / floor.insertMs, show: fixed(2), chromium: { limit: 2, text: '≤ 2' }, host: { limit: 2, text: '≤ 2' } },
  { label: "sign-in call → sync socket opened (the page's clock)", of: (f) => f.phases.socketOpened, show: ms, versus: { by: 'difference', goal: { limit: 500, text: '≤ +500 ms' } } },
  { label: 'sign-in call → first data line', of: (f) => f.phases.firstDataLine, show: ms, versus: { by: 'difference' } },
  { label: 'sign-in call → last line of the first download', of: (f) => f.phases.lastLine, show: ms, versus: { by: 'difference' } },
  { label: 'sign-in call → hasSynced', of: (f) => f.phases.hasSynced, show: ms, versus: { by: 'difference' } },
  { label: 'sync socket opened → hasSynced', of: (f) => (f.phases.socketOpened === null ? null : f.phases.hasSynced - f.phases.socketOpened), show: ms, versus: { by: 'ratio' } },
  { label: `one vault save (median of ${VAULT_SAVES})`, of: (f) => f.vault?.saveMs ?? null, show: ms, absent: 'not in Chromium', versus: null },
  { label: 'the two records set before it', of: (f) => f.vault?.setsMs ?? null, show: (v) => `${v.toFixed(1)} ms`, absent: 'not in Chromium', versus: null },
  { label: 'download / the same rows inserted locally in one transaction', of: (f) => f.syncMs / f.insertMs, show: fixed(2), chromium: { limit: 1.5, text: '≤ 1.5' }, host: { limit: 1.5, text: '≤ 1.5' }, versus: null },
  { label: "one edit under the screens / the engine's strict IndexedDB commit round trip", of: (f) => f.cost.screens.msEach / f.trips.commitMs, show: fixed(2), chromium: { limit: 3, text: '≤ 3' }, host: { limit: 3, text: '≤ 3' }, versus: null },
  { label: 'database file after the first download', of: (f) => f.size.bytes, show: (v) => `${(v / 1024 ** 2).toFixed(1)} MiB`, versus: null },
  { label: `one offline single-row edit, written and committed (${EDITS} in a row)`, of: (f) => f.editMs, show: perSecond, versus: { by: 'ratio', goal: { limit: 1.5, text: '≤ 1.5×' } } },
  { label: `${EDITS} queued edits drained after reconnecting, per edit`, of: (f) => f.drainMs, show: perSecond, versus: { by: 'ratio', goal: { limit: 1.5, text: '≤ 1.5×' } } },
  { label: 'the drain / one write request + one local commit', of: (f) => f.drainMs / f.floorMs, show: fixed(2), chromium: { limit: 2, text: '≤ 2' }, host: { limit: 2, text: '≤ 2' }, versus: null },
  { label: 'one trivial statement (SELECT 1) through the library, round trip', of: (f) => f.trips.statementMs, show: (v) => `${v.toFixed(3)} ms`, versus: { by: 'ratio', goal: { limit: 2, text: '≤ 2×' } } },
  { label: 'bare echo over a MessageChannel port', of: (f) => f.trips.portMs, show: (v) => `${v.toFixed(3)} ms`, versus: null },
  { label: "bare echo over a worker's own postMessage", of: (f) => f.trips.workerMs, show: (v) => `${v.toFixed(3)} ms`, versus: null },
  { label: 'the same with a Web Lock taken and given back in the worker', of: (f) => f.trips.workerLockMs, show: (v) => `${v.toFixed(3)} ms`, versus: null },
  { label: 'the same with one strict IndexedDB commit of 4 KiB', of: (f) => f.trips.commitMs, show: (v) => `${v.toFixed(2)} ms`, versus: { by: 'ratio' } },
  { label: 'a SQL loop of 300,000 steps in the database worker (SQLite alone)', of: (f) => f.trips.sqlLoopMs, show: (v) => `${v.toFixed(1)} ms`, versus: { by: 'ratio' } },
  { label: `one edit (${COST_EDITS} in a row) under the screens' live queries`, of: (f) => f.cost.screens.msEach, show: (v) => `${v.toFixed(1)} ms`, versus: { by: 'ratio' } },
  { label: 'the same edit on a copy that nothing watches', of: (f) => f.cost.alone.msEach, show: (v) => `${v.toFixed(1)} ms`, versus: { by: 'ratio' } },
  { label: 'drain: database writes per drained edit', of: writesOf, show: fixed(2), versus: { by: 'ratio' } },
  { label: 'drain: the mean of those writes', of: (f) => f.drain.locks.writeMs / Math.max(f.drain.locks.writes, 1), show: (v) => `${v.toFixed(1)} ms`, versus: { by: 'ratio' } },
];

function printTable(list: Round[], loadAtStart: string): void {
  const floors = { insert: spread(list.map((r) => r.floor.insertMs))!, edit: spread(list.map((r) => r.floor.editMs))! };
  const core = list[0]!.floor.coreVersion;
  const matched = list.every((r) => r.floor.coreVersion === r.chromium.size.coreVersion && (!r.host || r.floor.coreVersion === r.host.size.coreVersion));
  console.log(`\nnative floor: sync core ${core}${matched ? ", the same as the browser's" : " — NOT the browser's: the floor is not comparable"}`);
  console.log(`native floor: the downloaded rows inserted through the views in one transaction ${seconds(floors.insert.median)}, worst ${seconds(floors.insert.worst)}; one edit ${floors.edit.median.toFixed(2)} ms, worst ${floors.edit.worst.toFixed(2)} ms`);
  const withHostFigures = list.filter((r) => r.host !== null);
  console.log(`\n| figure (${list[0]!.chromium.rows} rows; median and worst of ${list.length} round${list.length > 1 ? 's' : ''}) | Chromium | window | window / Chromium |`);
  console.log('|---|---|---|---|');
  for (const row of ROWS) {
    const values = (pick: (r: Round) => Figures | null) =>
      spread(list.flatMap((r) => {
        const f = pick(r);
        const value = f ? row.of(f, r.floor) : null;
        return value === null ? [] : [value];
      }));
    const chromium = values((r) => r.chromium);
    const host = values((r) => r.host);
    const hostCell = withHostFigures.length === 0 ? 'not measured' : cell(host, row.show, row.host, 'not measured');
    console.log(`| ${[row.label, cell(chromium, row.show, row.chromium, row.absent ?? 'not measured'), hostCell, versus(row, chromium, host)].join(' | ')} |`);
  }
  console.log(`\nload: at the start of the run ${loadAtStart}`);
  list.forEach((r, i) => console.log(`load: round ${i + 1} at its start ${r.loadAtStart}, at its end ${r.loadAtEnd}`));
}

const until = async (probe: () => Promise<boolean>) => {
  while (!(await probe())) await new Promise((resolve) => setTimeout(resolve, 100));
};

const { values: options } = parseArgs({
  options: {
    'sync-only': { type: 'boolean', default: false },
    rounds: { type: 'string' },
    engine: { type: 'string', default: 'both' },
  },
  strict: true,
});
const rounds = Number(options.rounds ?? (options['sync-only'] ? 1 : 3));
if (!Number.isInteger(rounds) || rounds < 1) throw new Error('--rounds must be a whole number, at least 1');
if (!['both', 'chromium', 'host'].includes(options.engine)) throw new Error('--engine must be both, chromium or host');
// The full run's table compares the host with Chromium, so only the sync figure runs the host alone.
if (options.engine === 'host' && !options['sync-only']) throw new Error('--engine host needs --sync-only');
const withChromium = options.engine !== 'host';
const withHost = options.engine !== 'chromium';
const load = () => readFileSync('/proc/loadavg', 'utf8').trim();

const summary = (name: string, list: number[]) =>
  list.length > 0 && console.log(`${name}: sign-in → hasSynced median ${median(list)} ms, worst ${Math.max(...list)} ms, of ${list.join(', ')}`);

async function chromiumSignIn(page: BrowserPage): Promise<{ totalMs: number; phases: SignInPhases }> {
  // Asked before the click: the page starts watching for the first download as soon as someone is signed in.
  const phases = page.evaluate((limit: number) => (window as any).norvaneE2E.signInPhases(limit), 900_000) as Promise<SignInPhases>;
  void phases.catch(() => undefined); // a failed sign-in below is the error to report
  const started = Date.now();
  await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
  await waitForSynced(page, 900_000);
  return { totalMs: Date.now() - started, phases: await phases };
}

async function hostSignIn(agent: Agent): Promise<{ totalMs: number; phases: SignInPhases }> {
  const started = Date.now();
  await agent.send('signIn', DEMO_OWNER);
  const phases = await agent.send<SignInPhases>('signInPhases', { count: 900_000 }, 900_000);
  await until(async () => (await agent.send<{ hasSynced: boolean }>('status')).hasSynced);
  return { totalMs: Date.now() - started, phases };
}

async function syncRounds(stack: Stack): Promise<void> {
  const chromium: number[] = [];
  const host: number[] = [];
  for (let round = 1; round <= rounds; round++) {
    if (withChromium) {
      const app = await openPersistentApp(stack);
      try {
        await waitForHooks(app.page);
        const { totalMs, phases } = await chromiumSignIn(app.page);
        app.assertNoPageErrors();
        chromium.push(totalMs);
        console.log(`Chromium round ${round}: sign-in → hasSynced ${totalMs} ms (load ${load()}); in ms from the sign-in call:\n  ${describePhases(phases)}`);
      } finally {
        await app.dispose();
      }
    }
    if (withHost && process.env.DISPLAY) {
      const { totalMs, phases } = await withBenchHost(stack.backendUrl, 'bench-host', hostSignIn);
      host.push(totalMs);
      console.log(`desktop host round ${round}: sign-in → hasSynced ${totalMs} ms (load ${load()}); in ms from the sign-in call:\n  ${describePhases(phases)}`);
    }
  }
  summary('Chromium', chromium);
  summary('desktop host', host);
}

/** One round of the whole run: Chromium, the native floor on Chromium's rows, then the window. */
async function wholeRound(stack: Stack, round: number): Promise<Round> {
  const loadAtStart = load();
  console.log(`\n=== round ${round} of ${rounds} (load ${loadAtStart})`);
  if (round > 1) await stack.control('reset', { seed: 'large' });
  const app = await openPersistentApp(stack);
  let chromium: Figures;
  let copied: TableRows[];
  try {
    await waitForHooks(app.page);
    chromium = await measure('Chromium', stack, {
      signInAndSync: () => chromiumSignIn(app.page),
      localCopy: () => app.page.evaluate(() => (window as any).norvaneE2E.benchLocalCopy()),
      requestAndCommit: (count) => app.page.evaluate((n) => (window as any).norvaneE2E.benchRequestAndCommit(n), count),
      edits: (count) => app.page.evaluate((n) => (window as any).norvaneE2E.benchEdits(n), count),
      roundTrips: (rounds) => app.page.evaluate((n) => (window as any).norvaneE2E.benchRoundTrips(n), rounds),
      editCost: (count) => app.page.evaluate((n) => (window as any).norvaneE2E.benchEditCost(n), count),
      startDrainProbe: () => app.page.evaluate(() => (window as any).norvaneE2E.startDrainProbe()),
      stopDrainProbe: () => app.page.evaluate(() => (window as any).norvaneE2E.stopDrainProbe()),
      databaseSize: () => app.page.evaluate(() => (window as any).norvaneE2E.databaseSize()),
      vaultChain: null,
    });
    copied = await app.page.evaluate(() => (window as any).norvaneE2E.benchAllRows());
    app.assertNoPageErrors();
  } finally {
    await app.dispose();
  }
  const native = new NativeFloor();
  let floor: Floor;
  try {
    floor = { coreVersion: native.coreVersion, insertMs: native.insertRows(copied), editMs: native.edits(COST_EDITS) };
  } finally {
    native.close();
  }

  let host: Figures | null = null;
  if (!withHost) {
    console.log('--engine chromium: the desktop host part is skipped');
  } else if (process.env.DISPLAY) {
    await stack.control('reset', { seed: 'large' });
    host = await withBenchHost(stack.backendUrl, 'bench-host', (agent) =>
      measure('desktop host (WebKitGTK)', stack, {
        signInAndSync: () => hostSignIn(agent),
        localCopy: () => agent.send('benchLocalCopy', {}, 900_000),
        requestAndCommit: (count) => agent.send('benchRequestAndCommit', { count }, 900_000),
        edits: (count) => agent.send<number>('benchEdits', { count }, 900_000),
        roundTrips: (rounds) => agent.send<RoundTrips>('benchRoundTrips', { count: rounds }, 900_000),
        editCost: (count) => agent.send<EditCost>('benchEditCost', { count }, 900_000),
        startDrainProbe: () => agent.send('startDrainProbe', {}),
        stopDrainProbe: () => agent.send<DrainUse>('stopDrainProbe', {}),
        databaseSize: () => agent.send<DatabaseSize>('databaseSize', {}, 120_000),
        vaultChain: (count) => agent.send<VaultChainTimes>('benchVaultSave', { count }, 600_000),
      }),
    );
  } else {
    console.log('no display: the desktop host part is skipped (run under xvfb-run)');
  }
  const loadAtEnd = load();
  console.log(`=== round ${round} done (load ${loadAtEnd})`);
  return { chromium, host, floor, loadAtStart, loadAtEnd };
}

const stack = await startStack({ seed: 'large' });
const loadAtStart = load();
console.log(`load at the start: ${loadAtStart} (${cpus().length} cores); ${rounds} round${rounds > 1 ? 's' : ''}`);
try {
  if (options['sync-only']) {
    await syncRounds(stack);
  } else {
    const list: Round[] = [];
    for (let round = 1; round <= rounds; round++) list.push(await wholeRound(stack, round));
    printTable(list, loadAtStart);
  }
  console.log(`load at the end: ${load()}`);
} finally {
  await stack.stop();
}
