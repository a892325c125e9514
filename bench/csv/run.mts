// CSV exchange figures in headless Chromium against the devstack, on the contacts tab:
//  1. reading a 50,000-row file: from the file input's change to the painted line
//     "Файл: … · строк: 50000" (decode, parse and automatic mapping), with the longest task meanwhile;
//     and from the change to the painted refusal of a file over 50 MB and of a 20,000-column header;
//  2. importing 100,000 contacts locally: from the click on "Импортировать" to the success toast
//     (records built, mapped and written in one transaction; the upload comes after);
//  3. 20,000 and 100,000 contacts written with the import's own insert and page cache, each on a
//     fresh file, in Chromium and in the desktop host's window (under xvfb-run), beside the native
//     floor: the same statements through the same views in native SQLite (bench/native-floor).
import { readFileSync } from 'node:fs';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { cpus, tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { withBenchHost } from '../../e2e/lib/bench-host';
import { NativeFloor } from '../native-floor/floor.mts';
import { dialogTitled, goToTab } from '../../e2e/lib/records';
import { openSignedIn, until } from '../../e2e/lib/shell';
import { startStack } from '../../e2e/lib/stack';
import { localRows } from '../../e2e/lib/app';

const RUNS = 5;
const PARSE_ROWS = 50_000;
const IMPORT_ROWS = 100_000;
const IMPORT_SIZES = [20_000, 100_000];

const perRow = (ms: number, rows: number) => `${((ms * 1000) / rows).toFixed(0)} µs a row (${(ms / 1000).toFixed(1)} s)`;
const load = () => readFileSync('/proc/loadavg', 'utf8').trim();

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value: number) => `${value.toFixed(0)} ms`;
const spread = (values: number[]) => `${ms(median(values))} (min ${ms(Math.min(...values))}, max ${ms(Math.max(...values))})`;

function contactsFile(rows: number, tag: string): Buffer {
  const lines = Array.from({ length: rows }, (_, i) => `Имя ${tag}${i},Фамилия ${i},c${tag}${i}@mail.example,+7 900 ${String(i).padStart(7, '0')},Менеджер`);
  return Buffer.from(`\ufeffИмя,Фамилия,Email,Телефон,Должность\n${lines.join('\n')}\n`);
}

/** Milliseconds from the file input's change, or from a click, until `text` is painted; and the longest task meanwhile. */
async function timeUntilText(page: Page, text: string, on: 'change' | 'click', act: () => Promise<void>): Promise<{ ms: number; longest: number }> {
  const measured = page.evaluate(
    ({ text, on }) =>
      new Promise<{ ms: number; longest: number }>((resolve) => {
        let started = 0;
        let longest = 0;
        const tasks = new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) if (started > 0 && entry.startTime >= started) longest = Math.max(longest, entry.duration);
        });
        tasks.observe({ type: 'longtask' });
        document.addEventListener(on, (event) => (started = event.timeStamp), { capture: true, once: true });
        const observer = new MutationObserver(() => {
          if (started === 0 || !(document.body.textContent ?? '').includes(text)) return;
          observer.disconnect();
          requestAnimationFrame(() => {
            const ms = performance.now() - started;
            setTimeout(() => {
              tasks.disconnect();
              resolve({ ms, longest });
            }, 100);
          });
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true });
      }),
    { text, on },
  );
  await act();
  return measured;
}

const stack = await startStack({ seed: 'empty' });
console.log(`load at the start: ${load()} (${cpus().length} cores)`);
try {
  const app = await openSignedIn(stack);
  const { page } = app;
  // tsx keeps function names with a helper that the page does not have.
  await page.evaluate('window.__name = (f) => f');
  await goToTab(page, 'contacts');
  const dialog = dialogTitled(page, 'Импорт контактов из CSV');
  const input = dialog.locator('input[type="file"]');

  const reading: number[] = [];
  const longest: number[] = [];
  const parseFile = contactsFile(PARSE_ROWS, 'p');
  for (let run = 0; run < RUNS; run += 1) {
    console.error(`reading ${PARSE_ROWS} rows, run ${run + 1}…`);
    await page.getByRole('button', { name: 'Импорт' }).click();
    const figure = await timeUntilText(page, `Файл: parse.csv · строк: ${PARSE_ROWS}`, 'change', () =>
      input.setInputFiles({ name: 'parse.csv', mimeType: 'text/csv', buffer: parseFile }),
    );
    reading.push(figure.ms);
    longest.push(figure.longest);
    await dialog.getByRole('button', { name: 'Отмена' }).click();
    await dialog.waitFor({ state: 'detached' });
  }

  const oversized: number[] = [];
  const wide: number[] = [];
  const folder = await mkdtemp(join(tmpdir(), 'norvane-bench-csv-'));
  try {
    const big = join(folder, 'big.csv');
    await writeFile(big, Buffer.alloc(50 * 1024 * 1024 + 1, 'a'));
    const wideFile = Buffer.from(`${Array.from({ length: 20_000 }, (_, i) => `Поле ${i}`).join(',')}\nИван\n`);
    for (let run = 0; run < RUNS; run += 1) {
      console.error(`refusing an oversized file and a wide header, run ${run + 1}…`);
      await page.getByRole('button', { name: 'Импорт' }).click();
      oversized.push((await timeUntilText(page, 'Файл больше 50 МБ', 'change', () => input.setInputFiles(big))).ms);
      wide.push((await timeUntilText(page, 'В заголовке больше 200 колонок', 'change', () => input.setInputFiles({ name: 'wide.csv', mimeType: 'text/csv', buffer: wideFile }))).ms);
      await dialog.getByRole('button', { name: 'Отмена' }).click();
      await dialog.waitFor({ state: 'detached' });
      // The toasts go before the next run looks for their texts.
      await until('the toasts gone', async () => (await page.locator('[data-sonner-toast]').count()) === 0, 30_000);
    }
  } finally {
    await rm(folder, { recursive: true, force: true });
  }

  console.error(`importing ${IMPORT_ROWS} contacts…`);
  await page.getByRole('button', { name: 'Импорт' }).click();
  await input.setInputFiles({ name: 'import.csv', mimeType: 'text/csv', buffer: contactsFile(IMPORT_ROWS, 'i') });
  await dialog.getByText(`Файл: import.csv · строк: ${IMPORT_ROWS}`).waitFor({ timeout: 120_000 });
  const imported = await timeUntilText(page, `Импортировано: ${IMPORT_ROWS}`, 'click', () => dialog.getByRole('button', { name: 'Импортировать' }).click());
  await until('the contacts stored locally', async () => (await localRows<{ n: number }>(page, 'SELECT COUNT(*) AS n FROM "Contact"'))[0].n >= IMPORT_ROWS, 120_000);

  console.log(`CSV exchange (Chromium, contacts tab, ${RUNS} runs, medians)`);
  console.log(`  read a ${PARSE_ROWS}-row file (${(parseFile.length / 1024 ** 2).toFixed(1)} MiB) to its painted row count: ${spread(reading)}`);
  console.log(`    longest task meanwhile: ${spread(longest)}`);
  console.log(`  refuse a file over 50 MB, change to the painted toast: ${spread(oversized)}`);
  console.log(`  refuse a 20,000-column header, change to the painted toast: ${spread(wide)}`);
  console.log(`  import ${IMPORT_ROWS} contacts locally, click to the success toast: ${ms(imported.ms)} (longest task ${ms(imported.longest)})`);

  const chromium: number[] = [];
  for (const size of IMPORT_SIZES) {
    console.error(`Chromium: writing ${size} imported contacts…`);
    const { created, ms: took } = await page.evaluate(({ size }) => (window as any).norvaneE2E.benchImportContacts(size, `c${size}`), { size });
    if (created !== size) throw new Error(`Chromium: ${created} of ${size} contacts written`);
    chromium.push(took);
  }
  await app.context.close();

  let host: number[] | null = null;
  if (process.env.DISPLAY) {
    host = await withBenchHost(stack.backendUrl, 'bench-csv-host', async (agent) => {
      const figures: number[] = [];
      for (const size of IMPORT_SIZES) {
        console.error(`desktop host: writing ${size} imported contacts…`);
        const { created, ms: took } = await agent.send<{ created: number; ms: number }>('benchImportContacts', { count: size, key: `h${size}` }, 900_000);
        if (created !== size) throw new Error(`desktop host: ${created} of ${size} contacts written`);
        figures.push(took);
      }
      return figures;
    });
  } else {
    console.log('no display: the desktop host part is skipped (run under xvfb-run)');
  }

  const native = new NativeFloor();
  const floor: number[] = [];
  try {
    for (const size of IMPORT_SIZES) floor.push(await native.importContacts(size, `n${size}`));
    console.log(`\nnative floor: sync core ${native.coreVersion}`);
  } finally {
    native.close();
  }
  const goals: Record<number, [number, number]> = { 100_000: [15, 20] };
  console.log(`\n| contacts imported locally | Chromium | host | native floor | goal |`);
  console.log('|---|---|---|---|---|');
  IMPORT_SIZES.forEach((size, i) => {
    const [chromiumGoal, hostGoal] = goals[size] ?? [0, 0];
    const met = (took: number, limit: number) => (limit ? (took / 1000 <= limit ? ', met' : ', missed') : '');
    const goalText = chromiumGoal ? `≤ ${chromiumGoal} s in Chromium${met(chromium[i]!, chromiumGoal)}, ≤ ${hostGoal} s in the window${host ? met(host[i]!, hostGoal) : ''}` : '';
    const ratioText = host ? `; host / Chromium ${(host[i]! / chromium[i]!).toFixed(2)} (goal ≤ 1.5)` : '';
    console.log(`| ${size} | ${perRow(chromium[i]!, size)} | ${host ? perRow(host[i]!, size) : 'not measured'} | ${perRow(floor[i]!, size)} | ${goalText}${ratioText} |`);
  });
  console.log(`load at the end: ${load()}`);
} finally {
  await stack.stop();
}
