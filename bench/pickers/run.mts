// Record picker figures with a whole table of 50,000 companies on the device, in headless Chromium
// and, under an X display (xvfb-run), in the desktop host's window, on the contacts tab:
//  1. the new-contact dialog: from the click on "Новый контакт" to the painted dialog and its picker;
//  2. the "Компания" picker clicked at once: from the click to its list painted with companies, the
//     dialog's query of all companies included (goal: within 200 ms);
//  3. the picker opened again, the companies at hand: from the click to its painted list;
//  4. a search for one company's name: from the typed text to the painted list holding only it.
// Both engines run the same in-page steps (web/testing/e2e-picker-bench.ts). With --profile, one more
// Chromium round runs under the DevTools timeline and one under the sampling profiler, and the
// window, which has no profiler, runs its rounds in turns with ways of painting changed by a style
// sheet (the bars' blur kept under the dialog, no backdrop blur, no shadows, a list that cannot scroll).
import { loadavg } from 'node:os';
import { DEMO_OWNER } from '../../e2e/lib/demo';
import { withBenchHost } from '../../e2e/lib/bench-host';
import { goToTab } from '../../e2e/lib/records';
import { openSignedIn, until } from '../../e2e/lib/shell';
import { startStack } from '../../e2e/lib/stack';
import { orgIdOf } from '../../e2e/lib/tasks';
import { profileRounds } from './profile.mts';

const COMPANIES = 50_000;
const CHUNK = 10_000;
const RUNS = 7;
const STEP_MS = 180_000;
const CONTACTS_ENTRY = 'nav[aria-label="Разделы"] button[data-tab="contacts"]';
const NO_BLUR = 'backdrop-filter: none !important; -webkit-backdrop-filter: none !important;';
const BARS_BLUR = 'backdrop-filter: blur(12px) saturate(140%) !important; -webkit-backdrop-filter: blur(12px) saturate(140%) !important;';
const PAINT_VARIANTS: [string, string][] = [
  ['bars blurred under the dialog too', `.glass::before { ${BARS_BLUR} }`],
  ['no backdrop blur', `*, *::before { ${NO_BLUR} }`],
  ['no backdrop blur, no shadows', `*, *::before { ${NO_BLUR} box-shadow: none !important; }`],
  ['list not scrollable', '[data-slot="record-picker-content"] [role="listbox"] { overflow: hidden !important; }'],
];
const profiling = process.argv.includes('--profile');

type Round = { companies: number; dialogMs: number; firstOpenMs: number; openMs: number; searchMs: number; drawnRows: number };
type Figure = 'dialogMs' | 'firstOpenMs' | 'openMs' | 'searchMs';

const load = () => `machine load ${loadavg().map((value) => value.toFixed(1)).join(' ')}`;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value: number) => `${value.toFixed(0)} ms`;
const spread = (values: number[]) => `${ms(median(values))} (min ${ms(Math.min(...values))}, max ${ms(Math.max(...values))})`;

async function measure(round: () => Promise<Round>): Promise<Round[]> {
  const rounds: Round[] = [];
  for (let run = 0; run < RUNS; run += 1) rounds.push(await round());
  return rounds;
}

function report(engine: string, rounds: Round[], chromium?: Round[]): void {
  const pick = (list: Round[], key: Figure) => list.map((round) => round[key]);
  console.log(`record picker (${engine}, ${rounds[0].companies} companies, ${RUNS} runs, medians; ${load()})`);
  console.log(`  new-contact dialog, click to painted picker: ${spread(pick(rounds, 'dialogMs'))}`);
  console.log(`  "Компания" picker clicked at once, click to list painted with companies: ${spread(pick(rounds, 'firstOpenMs'))} (goal at most 200 ms)`);
  console.log(`  the picker opened again, click to painted list: ${spread(pick(rounds, 'openMs'))} (goal at most 200 ms); rows drawn: ${rounds[0].drawnRows}`);
  console.log(`  search for one company, typed to painted list: ${spread(pick(rounds, 'searchMs'))}`);
  if (!chromium) return;
  const ratio = (key: Figure) => (median(pick(rounds, key)) / median(pick(chromium, key))).toFixed(2);
  console.log(`  host / Chromium, dialog: ${ratio('dialogMs')}; first open: ${ratio('firstOpenMs')}; open again: ${ratio('openMs')}; search: ${ratio('searchMs')}`);
}

const stack = await startStack({ seed: 'demo' });
try {
  const app = await openSignedIn(stack);
  const { page } = app;
  // tsx keeps function names with a helper that the page does not have.
  await page.evaluate('window.__name = (f) => f');
  const organizationId = await orgIdOf(page);
  for (let from = 0; from < COMPANIES; from += CHUNK) {
    const rows = Array.from({ length: CHUNK }, (_, i) => ({ id: crypto.randomUUID(), name: `Бенч-компания ${String(from + i + 1).padStart(5, '0')}` }));
    await stack.control('rows', { table: 'Company', organizationId, rows });
  }
  const localCompanies = () =>
    page.evaluate(async (org) => {
      const row = await (window as any).norvaneE2E.getDatabase(org).get('SELECT COUNT(*) AS n FROM "Company"');
      return row.n as number;
    }, organizationId);
  const expected = ((await stack.control(`rows?table=Company&organizationId=${organizationId}`)) as unknown[]).length;
  await until('the companies downloaded', async () => (await localCompanies()) === expected, 600_000);
  await goToTab(page, 'contacts');
  const chromiumRound = () => page.evaluate(() => (window as any).norvaneE2E.benchPickerOpen() as Promise<Round>);
  const chromium = await measure(chromiumRound);
  report('Chromium', chromium);
  if (profiling) await profileRounds(page, chromiumRound);
  await app.context.close();

  if (process.env.DISPLAY) {
    await withBenchHost(stack.backendUrl, 'bench-pickers-host', async (agent) => {
      await agent.send('signIn', DEMO_OWNER);
      await until('the host downloaded the companies', async () => {
        const status = await agent.send<{ hasSynced: boolean; counts: Record<string, number> }>('syncStatus').catch(() => null);
        return status?.hasSynced === true && status.counts.Company === expected;
      }, 1_200_000);
      await until('the contacts entry', () => agent.send<boolean>('click', { selector: CONTACTS_ENTRY }), 60_000);
      await agent.send('waitForSelector', { selector: 'main [data-screen="contacts"]', count: STEP_MS }, STEP_MS + 5_000);
      const hostRound = (css = '') => agent.send<Round>('benchPickerOpen', { value: css }, STEP_MS);
      if (!profiling) {
        report('desktop host, WebKitGTK', await measure(hostRound), chromium);
        return;
      }
      // The variants take turns with the plain round, so a change of the machine's load meets them all alike.
      const variants: [string, string][] = [['as built', ''], ...PAINT_VARIANTS];
      const rounds = variants.map((): Round[] => []);
      for (let run = 0; run < RUNS; run += 1) for (const [index, [, css]] of variants.entries()) rounds[index].push(await hostRound(css));
      for (const [index, [name]] of variants.entries()) report(`desktop host, WebKitGTK, ${name}`, rounds[index], chromium);
    });
  } else console.log('no display: the desktop host part is skipped (run under xvfb-run)');
} finally {
  await stack.stop();
}
