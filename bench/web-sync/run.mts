// Sync benchmark against the devstack's large seed, in headless Chromium and in the desktop host:
//  1. time from sign-in to hasSynced in a fresh database, against the same rows inserted locally
//     in one transaction in the same page (ratio);
//  2. 1,000 offline single-row edits, each written and committed on its own;
//  3. those edits drained after reconnecting, against one write request plus one local commit
//     measured in the same page;
//  4. the round trip of one trivial statement through the sync library, beside a bare echo over a
//     MessageChannel port and over a worker's own postMessage, and that postMessage with a Web
//     Lock taken and given back in the worker (as the database worker does for every lease).
// Ends with one table of both engines and the goal beside each figure.
import { waitForHooks, waitForSynced } from '../../e2e/lib/app';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { withBenchHost } from '../../e2e/lib/bench-host';
import { openApp, signIn, startStack, type Stack } from '../../e2e/lib/stack';

const EDITS = 1_000;
const ROUNDS = 50;
const ECHO_ROUNDS = 1_000;

type Page = {
  signInAndSync: () => Promise<number>;
  localCopy: () => Promise<{ rowCount: number; insertMs: number }>;
  requestAndCommit: (count: number) => Promise<{ requestMs: number; commitMs: number }>;
  edits: (count: number) => Promise<number>;
  roundTrips: (rounds: number) => Promise<RoundTrips>;
};

type RoundTrips = { statementMs: number; portMs: number; workerMs: number; workerLockMs: number };

type Figures = {
  rows: number;
  syncMs: number;
  insertMs: number;
  editMs: number;
  drainMs: number;
  floorMs: number;
  trips: RoundTrips;
};

async function measure(name: string, stack: Stack, page: Page): Promise<Figures> {
  const syncMs = await page.signInAndSync();
  const trips = await page.roundTrips(ECHO_ROUNDS);
  console.log(`${name}: round trips (${ECHO_ROUNDS} each): SELECT 1 ${trips.statementMs.toFixed(3)} ms; port echo ${trips.portMs.toFixed(3)} ms; worker echo ${trips.workerMs.toFixed(3)} ms; worker echo with a Web Lock ${trips.workerLockMs.toFixed(3)} ms`);
  const local = await page.localCopy();
  // With the stream cut, the floor's own write does not come back down and re-run the screen's queries.
  await stack.control('sync', { cut: true });
  const floor = await page.requestAndCommit(ROUNDS);
  await stack.control('backend', { down: true });
  await stack.control('writes/clear', {});
  const editMs = await page.edits(EDITS);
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
  console.log(`== ${name}`);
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
  };
  console.log(`sign-in to hasSynced ${syncMs} ms; local insert ${Math.round(local.insertMs)} ms; edit ${figures.editMs.toFixed(1)} ms; drain ${figures.drainMs.toFixed(1)} ms each`);
  return figures;
}

const perSecond = (msEach: number) => `${(1000 / msEach).toFixed(1)} /s`;
const ratio = (value: number, goal: number) => `${value.toFixed(2)} (goal ≤ ${goal}${value <= goal ? ', met' : ', missed'})`;

function printTable(chromium: Figures, host: Figures | null): void {
  const column = (figures: Figures | null, cell: (f: Figures) => string) => (figures ? cell(figures) : 'not measured');
  const rows: [string, string, string, string][] = [
    [
      `one offline single-row edit, written and committed (${EDITS} in a row)`,
      column(chromium, (f) => `${f.editMs.toFixed(1)} ms (${perSecond(f.editMs)})`),
      column(host, (f) => `${f.editMs.toFixed(1)} ms (${perSecond(f.editMs)})`),
      host ? `host / Chromium ${ratio(host.editMs / chromium.editMs, 1.5)}` : '',
    ],
    [
      `${EDITS} queued edits drained after reconnecting`,
      column(chromium, (f) => `${perSecond(f.drainMs)}; ${ratio(f.drainMs / f.floorMs, 1.5)} of request + commit`),
      column(host, (f) => `${perSecond(f.drainMs)}; ${ratio(f.drainMs / f.floorMs, 1.5)} of request + commit`),
      host ? `host / Chromium ${ratio(host.drainMs / chromium.drainMs, 1.5)}` : '',
    ],
    [
      'sign-in → hasSynced',
      column(chromium, (f) => `${(f.syncMs / 1000).toFixed(1)} s`),
      column(host, (f) => `${(f.syncMs / 1000).toFixed(1)} s`),
      host ? `host / Chromium ${ratio(host.syncMs / chromium.syncMs, 1.3)}` : '',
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
  ];
  console.log(`\n| figure (${chromium.rows} rows) | Chromium | host | goal |`);
  console.log('|---|---|---|---|');
  for (const row of rows) console.log(`| ${row.join(' | ')} |`);
}

const until = async (probe: () => Promise<boolean>) => {
  while (!(await probe())) await new Promise((resolve) => setTimeout(resolve, 100));
};

const stack = await startStack({ seed: 'large' });
try {
  const app = await openApp(stack);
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
  });
  app.assertNoPageErrors();
  await app.context.close();

  let host: Figures | null = null;
  if (process.env.DISPLAY) {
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
      }),
    );
  } else {
    console.log('no display: the desktop host part is skipped (run under xvfb-run)');
  }
  printTable(chromium, host);
} finally {
  await stack.stop();
}
