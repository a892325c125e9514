// Memory benchmark: the proportional set size (PSS, /proc/<pid>/smaps_rollup) of every process of the
// desktop window (the host, WebKit's web process and network process, anything else under the host)
// and of headless Chromium running the same build on the same data (every Chromium process), side by
// side in one run, at these moments:
//   sign-in     the sign-in screen of a fresh profile, demo seed;
//   demo        signed in, synced and idle on the demo seed;
//   demo-tabs   after visiting every tab;
//   import      after a 100,000-row contacts import has gone up and its rows have come back;
//   large       a fresh profile synced and idle on the large seed;
//   large-tabs  after visiting every tab there.
// The web process is split where the platform tells: the page's JavaScript heap (Chromium, through
// the DevTools protocol; WebKitGTK does not report it), the database worker's WebAssembly memory (the
// worker itself answers) and the rest. Each reading is taken after the page has been left alone for
// --settle seconds, with the machine's load beside it.
// Every moment is measured in --rounds rounds (3 unless told), each round Chromium then the window,
// each on fresh profiles, so that a change of the machine's load reaches both; the last table gives
// per moment and engine the median and the worst round.
//   run.sh [--engine both|chromium|host] [--moments sign-in,demo,...] [--quick] [--settle S] [--detail] [--rounds N] [--collect]
// Visiting the tabs also prints how long a tab switch takes (click to drawn screen), median and worst.
// --quick measures sign-in and demo only; --detail also prints where the web process's memory lies
// (anonymous, file-backed and shared memory, and the mappings that hold the most); --collect reads
// every moment a second time after a JavaScript garbage collection forced through the engine's own
// call (Chromium: the DevTools protocol's, on the page; the window has no such call for the bench).
// A round of every moment takes about a quarter of an hour (the import most of it), the full run of
// three rounds about 45 minutes; --quick about 3 minutes a round.
import { readFile } from 'node:fs/promises';
import { readdir } from 'node:fs/promises';
import { cpus } from 'node:os';
import { readFileSync } from 'node:fs';
import { parseArgs } from 'node:util';
import type { Page } from 'playwright-core';
import { waitForHooks, waitForSynced } from '../../e2e/lib/app';
import { withBenchHost } from '../../e2e/lib/bench-host';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { descendants } from '../../e2e/lib/host';
import { openPersistentApp, signIn, startStack, type Stack } from '../../e2e/lib/stack';
import { TAB_KEYS } from '../../web/ui/shell/tabs';
import { spread, type Spread } from '../rounds.mts';

const MOMENTS = ['sign-in', 'demo', 'demo-tabs', 'import', 'large', 'large-tabs'] as const;
type Moment = (typeof MOMENTS)[number];
const MOMENT_NAMES: Record<Moment, string> = {
  'sign-in': 'demo data, sign-in screen',
  demo: 'demo data, synced, idle',
  'demo-tabs': `demo data, after visiting all ${TAB_KEYS.length} tabs`,
  import: 'demo data, after a 100,000-row import went up and came back',
  large: 'large seed, synced, idle',
  'large-tabs': `large seed, after all ${TAB_KEYS.length} tabs`,
};
const IMPORT_ROWS = 100_000;
// One repeat of the note keeps 100,000 rows (about 23 MB) within the import's 50 MB file bound.
const IMPORT_NOTE_REPEATS = 1;

type ProcessPss = { role: string; pid: number; pss: number };
type Reading = {
  processes: ProcessPss[];
  total: number;
  web: number;
  jsHeap: number | null;
  wasm: number | null;
  load: string;
  /** The same read again after a forced garbage collection (--collect), where the engine offers one. */
  collected: Reading | null;
};

// How an engine is driven: the moments come in the order of MOMENTS, each phase on a fresh profile.
type Driver = {
  processes: () => Promise<ProcessPss[]>;
  webProcess: string;
  jsHeap: () => Promise<number | null>;
  /** Forces a JavaScript garbage collection through the engine, or answers why it cannot. */
  collectGarbage: () => Promise<string | null>;
  wasm: () => Promise<number | null>;
  signInAndSync: () => Promise<void>;
  /** Milliseconds until the tab's screen is drawn. */
  visitTab: (tab: string) => Promise<number>;
  importAndWaitBack: () => Promise<{ rowsBack: number; ms: number }>;
};

const { values: options } = parseArgs({
  options: {
    engine: { type: 'string', default: 'both' },
    moments: { type: 'string' },
    quick: { type: 'boolean', default: false },
    settle: { type: 'string', default: '10' },
    detail: { type: 'boolean', default: false },
    rounds: { type: 'string', default: '3' },
    collect: { type: 'boolean', default: false },
  },
  strict: true,
});
if (!['both', 'chromium', 'host'].includes(options.engine)) throw new Error('--engine must be both, chromium or host');
const wanted = new Set<Moment>(
  options.quick ? ['sign-in', 'demo'] : options.moments ? (options.moments.split(',') as Moment[]) : [...MOMENTS],
);
for (const moment of wanted) if (!MOMENTS.includes(moment)) throw new Error(`unknown moment ${moment}; known: ${MOMENTS.join(', ')}`);
const settleMs = Number(options.settle) * 1000;
if (!Number.isFinite(settleMs) || settleMs < 0) throw new Error('--settle must be a number of seconds');
const rounds = Number(options.rounds);
if (!Number.isInteger(rounds) || rounds < 1) throw new Error('--rounds must be a whole number, at least 1');
// What a collection frees reaches the process's figures once the engine has given the pages back.
const AFTER_COLLECTION_MS = 3_000;

const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const mib = (bytes: number | null) => (bytes === null ? '—' : `${Math.round(bytes / 1024 ** 2)}`);
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function pssOf(pid: number): Promise<number | null> {
  const rollup = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8').catch(() => null);
  const kib = rollup && /^Pss:\s+(\d+) kB/m.exec(rollup);
  return kib ? Number(kib[1]) * 1024 : null;
}

async function withPss(list: { role: string; pid: number }[]): Promise<ProcessPss[]> {
  const read = await Promise.all(list.map(async (p) => ({ ...p, pss: await pssOf(p.pid) })));
  return read.filter((p): p is ProcessPss => p.pss !== null);
}

/** The host and every process under it, named by their role. */
async function hostProcesses(hostPid: number): Promise<ProcessPss[]> {
  const roles: Record<string, string> = { WebKitWebProces: 'web process', WebKitNetworkPr: 'network process' };
  const list = [{ role: 'host', pid: hostPid }];
  for (const pid of await descendants(hostPid)) {
    const name = (await readFile(`/proc/${pid}/comm`, 'utf8').catch(() => '')).trim();
    list.push({ role: roles[name] ?? name, pid });
  }
  return withPss(list);
}

// Chromium's child processes rewrite their command line into one text with spaces.
const commandLine = async (pid: number) => (await readFile(`/proc/${pid}/cmdline`, 'utf8').catch(() => '')).split(/[\0 ]/);

/** Every process of the Chromium that runs on `profile`: the browser and everything under it. */
async function chromiumProcesses(profile: string): Promise<ProcessPss[]> {
  let browser: number | null = null;
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const args = await commandLine(Number(name));
    if (args.includes(`--user-data-dir=${profile}`) && !args.some((a) => a.startsWith('--type='))) browser = Number(name);
  }
  if (browser === null) throw new Error(`no Chromium runs on ${profile}`);
  const list = [{ role: 'browser', pid: browser }];
  for (const pid of await descendants(browser)) {
    const args = await commandLine(pid);
    const type = args.find((a) => a.startsWith('--type='))?.slice(7) ?? 'other';
    const sub = args.find((a) => a.startsWith('--utility-sub-type='))?.slice(19);
    list.push({ role: sub ? `${type} ${sub.replace(/\.mojom\..*/, '')}` : type, pid });
  }
  return withPss(list);
}

/** The web process's PSS by kind and by mapping (anonymous mappings together), largest first. */
async function mappings(pid: number): Promise<string> {
  const rollup = (await readFile(`/proc/${pid}/smaps_rollup`, 'utf8').catch(() => '')).split('\n');
  const kinds = rollup.filter((line) => /^Pss_(Anon|File|Shmem):/.test(line)).map((line) => line.replace(/\s+/g, ' ').replace(/ kB$/, ' KiB'));
  const byName = new Map<string, number>();
  const anonymous: { size: number; pss: number }[] = [];
  let name = '';
  let size = 0;
  for (const line of (await readFile(`/proc/${pid}/smaps`, 'utf8').catch(() => '')).split('\n')) {
    const head = /^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (head) {
      name = head[3] || '[anonymous]';
      size = parseInt(head[2]!, 16) - parseInt(head[1]!, 16);
    }
    const pss = /^Pss:\s+(\d+) kB/.exec(line);
    if (!pss) continue;
    byName.set(name, (byName.get(name) ?? 0) + Number(pss[1]) * 1024);
    if (name === '[anonymous]') anonymous.push({ size, pss: Number(pss[1]) * 1024 });
  }
  const top = [...byName].sort((a, b) => b[1] - a[1]).slice(0, 8).map(([n, bytes]) => `${n.split('/').pop()} ${mib(bytes)}`);
  // Anonymous mappings by the size they reserve: the engine's heaps and caches reserve ranges of their own sizes.
  const bySize = new Map<string, number>();
  for (const m of anonymous) {
    const bucket = m.size >= 1024 ** 3 ? `≥1 GiB` : m.size >= 64 * 1024 ** 2 ? '64 MiB–1 GiB' : m.size >= 4 * 1024 ** 2 ? '4–64 MiB' : m.size >= 1024 ** 2 ? '1–4 MiB' : '<1 MiB';
    bySize.set(bucket, (bySize.get(bucket) ?? 0) + m.pss);
  }
  const largest = [...anonymous].sort((a, b) => b.pss - a.pss).slice(0, 6).map((m) => `${mib(m.pss)} of ${mib(m.size)}`);
  return `${kinds.join(', ')}; ${top.join(', ')}\n    anonymous by mapping size: ${[...bySize].map(([b, v]) => `${b} ${mib(v)}`).join(', ')}; largest (MiB resident of reserved): ${largest.join(', ')}`;
}

async function readNow(driver: Driver): Promise<Reading> {
  const [processes, jsHeap, wasm] = [await driver.processes(), await driver.jsHeap(), await driver.wasm().catch(() => null)];
  const web = processes.filter((p) => p.role === driver.webProcess).reduce((sum, p) => sum + p.pss, 0);
  if (options.detail)
    for (const p of processes.filter((p) => p.role === driver.webProcess)) console.log(`  ${driver.webProcess} ${p.pid}: ${await mappings(p.pid)}`);
  return { processes, total: processes.reduce((sum, p) => sum + p.pss, 0), web, jsHeap, wasm, load: load(), collected: null };
}

async function reading(driver: Driver): Promise<Reading> {
  await pause(settleMs);
  const first = await readNow(driver);
  if (!options.collect) return first;
  const refused = await driver.collectGarbage();
  if (refused !== null) return first;
  await pause(AFTER_COLLECTION_MS);
  return { ...first, collected: await readNow(driver) };
}

function describe(engine: string, moment: Moment, r: Reading): void {
  const byRole = new Map<string, number>();
  for (const p of r.processes) byRole.set(p.role, (byRole.get(p.role) ?? 0) + p.pss);
  const parts = [...byRole].map(([role, pss]) => `${role} ${mib(pss)}`).join(', ');
  const rest = r.web - (r.jsHeap ?? 0) - (r.wasm ?? 0);
  console.log(`${engine}, ${MOMENT_NAMES[moment]}: ${mib(r.total)} MiB in ${r.processes.length} processes (${parts}); web process: JS heap ${mib(r.jsHeap)}, WebAssembly ${mib(r.wasm)}, rest ${mib(rest)}; load ${r.load}`);
  if (r.collected) describe(`${engine} after a forced collection`, moment, r.collected);
}

/** Takes the wanted moments of one engine: the demo phase, then the large seed on a fresh profile. */
async function measureEngine(
  name: string,
  stack: Stack,
  open: (phase: 'demo' | 'large', body: (driver: Driver) => Promise<void>) => Promise<void>,
): Promise<Map<Moment, Reading>> {
  const readings = new Map<Moment, Reading>();
  const take = async (driver: Driver, moment: Moment) => {
    const r = await reading(driver);
    readings.set(moment, r);
    describe(name, moment, r);
  };
  const visitAll = async (driver: Driver) => {
    const times: number[] = [];
    for (const tab of TAB_KEYS) times.push(await driver.visitTab(tab));
    times.sort((a, b) => a - b);
    console.log(`${name}: tab switch, click to drawn screen: median ${Math.round(times[times.length >> 1]!)} ms, worst ${Math.round(times.at(-1)!)} ms of ${times.length} (load ${load()})`);
  };
  if (['sign-in', 'demo', 'demo-tabs', 'import'].some((m) => wanted.has(m as Moment))) {
    await stack.control('reset', { seed: 'demo' });
    await open('demo', async (driver) => {
      if (wanted.has('sign-in')) await take(driver, 'sign-in');
      await driver.signInAndSync();
      if (wanted.has('demo')) await take(driver, 'demo');
      if (wanted.has('demo-tabs')) {
        await visitAll(driver);
        await take(driver, 'demo-tabs');
      }
      if (wanted.has('import')) {
        const { rowsBack, ms } = await driver.importAndWaitBack();
        console.log(`${name}: ${IMPORT_ROWS} contacts imported, uploaded and back (${rowsBack} back) in ${(ms / 1000).toFixed(1)} s`);
        await take(driver, 'import');
      }
    });
  }
  if (wanted.has('large') || wanted.has('large-tabs')) {
    await stack.control('reset', { seed: 'large' });
    await open('large', async (driver) => {
      const started = Date.now();
      await driver.signInAndSync();
      console.log(`${name}: large seed, sign-in → hasSynced ${Date.now() - started} ms (load ${load()})`);
      if (wanted.has('large')) await take(driver, 'large');
      if (wanted.has('large-tabs')) {
        await visitAll(driver);
        await take(driver, 'large-tabs');
      }
    });
  }
  return readings;
}

async function chromiumEngine(stack: Stack): Promise<Map<Moment, Reading>> {
  return measureEngine('Chromium', stack, async (_phase, body) => {
    const app = await openPersistentApp(stack);
    try {
      const { page } = app;
      await waitForHooks(page);
      await page.getByLabel('Почта').waitFor();
      const cdp = await app.context.newCDPSession(page);
      await body({
        processes: () => chromiumProcesses(app.profile),
        webProcess: 'renderer',
        jsHeap: async () => ((await cdp.send('Runtime.getHeapUsage')) as { totalSize: number }).totalSize,
        collectGarbage: async () => {
          await cdp.send('HeapProfiler.collectGarbage');
          return null;
        },
        wasm: () => page.evaluate(() => (window as any).norvaneE2E.workerWasmBytes()),
        signInAndSync: async () => {
          await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
          await waitForSynced(page, 900_000);
        },
        visitTab: (tab) => visitTabInPage(page, tab),
        importAndWaitBack: async () => {
          await page.evaluate('window.__name = (f) => f');
          const result = await page.evaluate(
            ({ rows, repeats }) => (window as any).norvaneE2E.benchUsableImport(rows, 'm', false, repeats),
            { rows: IMPORT_ROWS, repeats: IMPORT_NOTE_REPEATS },
          );
          return { rowsBack: result.rowsBack, ms: result.phases.rowsBack - result.phases.clicked };
        },
      });
      app.assertNoPageErrors();
    } finally {
      await app.dispose();
    }
  });
}

async function visitTabInPage(page: Page, tab: string): Promise<number> {
  await page.evaluate('window.__name = (f) => f');
  const ms = await page.evaluate((tab) => (window as any).norvaneE2E.benchTabSwitch(tab) as Promise<number>, tab);
  await pause(1_500);
  return ms;
}

async function hostEngine(stack: Stack): Promise<Map<Moment, Reading>> {
  return measureEngine('desktop window', stack, (phase, body) =>
    withBenchHost(stack.backendUrl, `bench-memory-${phase}`, async (agent, host) => {
      await agent.send('waitForSelector', { selector: '#login-email', count: 60_000 }, 90_000);
      await body({
        processes: () => hostProcesses(host.child.pid!),
        webProcess: 'web process',
        jsHeap: async () => null,
        collectGarbage: async () => NO_COLLECTION_IN_WINDOW,
        wasm: () => agent.send<number | null>('workerWasmBytes', {}, 120_000),
        signInAndSync: async () => {
          await agent.send('signIn', DEMO_OWNER);
          for (;;) {
            if ((await agent.send<{ hasSynced: boolean }>('status')).hasSynced) break;
            await pause(100);
          }
          await agent.send('waitForSelector', { selector: 'nav[aria-label="Разделы"]', count: 60_000 }, 90_000);
        },
        visitTab: async (tab) => {
          const ms = await agent.send<number>('benchTabSwitch', { key: tab }, 90_000);
          await pause(1_500);
          return ms;
        },
        importAndWaitBack: async () => {
          const result = await agent.send<{ rowsBack: number; phases: { clicked: number; rowsBack: number } }>(
            'benchUsableImport',
            { count: IMPORT_ROWS, key: 'm', noteRepeats: IMPORT_NOTE_REPEATS },
            2_400_000,
          );
          return { rowsBack: result.rowsBack, ms: result.phases.rowsBack - result.phases.clicked };
        },
      });
    }),
  );
}

type Round = { chromium: Map<Moment, Reading> | null; host: Map<Moment, Reading> | null };

function printRound(round: number, { chromium, host }: Round): void {
  console.log(`\nround ${round}:`);
  console.log('| moment | desktop window | host | web process (JS heap / WebAssembly / rest) | network process | Chromium | Chromium renderer (JS heap / WebAssembly / rest) | window ÷ Chromium | load (window; Chromium) |');
  console.log('|---|---|---|---|---|---|---|---|---|');
  const role = (r: Reading, name: string) => r.processes.filter((p) => p.role === name).reduce((sum, p) => sum + p.pss, 0);
  const split = (r: Reading) => `${mib(r.web)} (${mib(r.jsHeap)} / ${mib(r.wasm)} / ${mib(r.web - (r.jsHeap ?? 0) - (r.wasm ?? 0))})`;
  for (const moment of MOMENTS) {
    if (!wanted.has(moment)) continue;
    const h = host?.get(moment) ?? null;
    const c = chromium?.get(moment) ?? null;
    const cells = [
      MOMENT_NAMES[moment],
      h ? `${mib(h.total)} MiB` : '—',
      h ? mib(role(h, 'host')) : '—',
      h ? split(h) : '—',
      h ? mib(role(h, 'network process')) : '—',
      c ? `${mib(c.total)} MiB` : '—',
      c ? split(c) : '—',
      h && c ? `${(h.total / c.total).toFixed(2)} (goal ≤ 1.3${h.total / c.total <= 1.3 ? ', met' : ', missed'})` : '—',
      `${h?.load ?? '—'}; ${c?.load ?? '—'}`,
    ];
    console.log(`| ${cells.join(' | ')} |`);
  }
}

const NO_COLLECTION_IN_WINDOW =
  'not measured in the window: this WebKitGTK (libwebkit2gtk-4.1 2.50) exports no call that forces a collection ' +
  '(webkit_web_context_garbage_collect_javascript_objects is gone), and the page cannot reach JSC\'s own';

const spreadText = (s: Spread | null) => (s ? `${mib(s.median)}; worst ${mib(s.worst)}` : '—');
const verdict = (ratio: number) => `${ratio.toFixed(2)} (${ratio <= 1.3 ? 'met' : 'missed'})`;

/** Per moment and engine the median and the worst of the rounds (the largest), and the window against Chromium from both. */
function printSummary(list: Round[]): void {
  const readings = (engine: 'chromium' | 'host', moment: Moment) => list.flatMap((r) => r[engine]?.get(moment) ?? []);
  const of = (engine: 'chromium' | 'host', moment: Moment, pick: (r: Reading) => number | null | undefined) =>
    spread(readings(engine, moment).flatMap((r) => pick(r) ?? []));
  const loads = (engine: 'chromium' | 'host', moment: Moment) => readings(engine, moment).map((r) => r.load.split(' ')[0]).join(', ') || '—';
  const ratios = (h: Spread | null, c: Spread | null) => (h && c ? `medians ${verdict(h.median / c.median)}; worst ${verdict(h.worst / c.worst)}` : '—');
  console.log(`\nmedian and worst of ${list.length} round${list.length > 1 ? 's' : ''}, MiB of PSS:`);
  console.log('| moment | desktop window | its web process | Chromium | its renderer | window ÷ Chromium (goal ≤ 1.3) | load at each reading (window; Chromium) |');
  console.log('|---|---|---|---|---|---|---|');
  for (const moment of MOMENTS) {
    if (!wanted.has(moment)) continue;
    const [hTotal, cTotal] = [of('host', moment, (r) => r.total), of('chromium', moment, (r) => r.total)];
    const cells = [
      MOMENT_NAMES[moment],
      spreadText(hTotal),
      spreadText(of('host', moment, (r) => r.web)),
      spreadText(cTotal),
      spreadText(of('chromium', moment, (r) => r.web)),
      ratios(hTotal, cTotal),
      `${loads('host', moment)}; ${loads('chromium', moment)}`,
    ];
    console.log(`| ${cells.join(' | ')} |`);
  }
  if (options.collect) {
    console.log(`\nafter a forced JavaScript garbage collection (read ${AFTER_COLLECTION_MS / 1000} s after it), MiB of PSS; the desktop window: ${NO_COLLECTION_IN_WINDOW}:`);
    console.log('| moment | Chromium | its renderer | its JS heap | freed by the collection (median) |');
    console.log('|---|---|---|---|---|');
    for (const moment of MOMENTS) {
      if (!wanted.has(moment)) continue;
      const freed = of('chromium', moment, (r) => (r.collected ? r.total - r.collected.total : null));
      const cells = [
        MOMENT_NAMES[moment],
        spreadText(of('chromium', moment, (r) => r.collected?.total)),
        spreadText(of('chromium', moment, (r) => r.collected?.web)),
        spreadText(of('chromium', moment, (r) => r.collected?.jsHeap)),
        freed ? mib(freed.median) : '—',
      ];
      console.log(`| ${cells.join(' | ')} |`);
    }
  }
  // The import's moment is a large job of its own, not the window at rest after signing in.
  const afterSignIn = (pick: (s: Spread) => number) =>
    (['demo', 'demo-tabs'] as const).flatMap((m) => {
      const s = of('host', m, (r) => r.total);
      return s ? [pick(s)] : [];
    });
  const [medians, worst] = [afterSignIn((s) => s.median), afterSignIn((s) => s.worst)];
  if (medians.length > 0) {
    const limit = 450 * 1024 ** 2;
    const [m, w] = [Math.max(...medians), Math.max(...worst)];
    console.log(`\ndesktop window on the demo data after signing in (synced, and after every tab): at most ${mib(m)} MiB in the median round, ${mib(w)} MiB in the worst (goal ≤ 450 MiB: median ${m <= limit ? 'met' : 'missed'}, worst ${w <= limit ? 'met' : 'missed'})`);
  }
}

const stack = await startStack({ seed: 'demo' });
console.log(`load at the start: ${load()} (${cpus().length} cores); moments: ${[...wanted].join(', ')}; settle ${settleMs / 1000} s`);
try {
  if (options.engine === 'chromium') console.log('--engine chromium: the desktop window is skipped');
  else if (!process.env.DISPLAY) console.log('no display: the desktop window is skipped (run under xvfb-run)');
  const withHost = options.engine !== 'chromium' && process.env.DISPLAY;
  const list: Round[] = [];
  for (let round = 1; round <= rounds; round++) {
    console.log(`\n=== round ${round} of ${rounds} (load ${load()})`);
    const chromium = options.engine !== 'host' ? await chromiumEngine(stack) : null;
    const host = withHost ? await hostEngine(stack) : null;
    list.push({ chromium, host });
    console.log(`=== round ${round} done (load ${load()})`);
  }
  list.forEach((r, i) => printRound(i + 1, r));
  printSummary(list);
  console.log(`load at the end: ${load()}`);
} finally {
  await stack.stop();
}
