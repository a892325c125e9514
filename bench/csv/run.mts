// CSV exchange figures in headless Chromium against the devstack, on the contacts tab:
//  1. reading a 50,000-row file: from the file input's change to the painted line
//     "Файл: … · строк: 50000" (decode, parse and automatic mapping), with the longest task meanwhile;
//  2. importing 100,000 contacts locally: from the click on "Импортировать" to the success toast
//     (records built, mapped and written in one transaction; the upload comes after).
import type { Page } from 'playwright-core';
import { dialogTitled, goToTab } from '../../e2e/lib/records';
import { openSignedIn, until } from '../../e2e/lib/shell';
import { startStack } from '../../e2e/lib/stack';
import { localRows } from '../../e2e/lib/app';

const RUNS = 5;
const PARSE_ROWS = 50_000;
const IMPORT_ROWS = 100_000;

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

  console.error(`importing ${IMPORT_ROWS} contacts…`);
  await page.getByRole('button', { name: 'Импорт' }).click();
  await input.setInputFiles({ name: 'import.csv', mimeType: 'text/csv', buffer: contactsFile(IMPORT_ROWS, 'i') });
  await dialog.getByText(`Файл: import.csv · строк: ${IMPORT_ROWS}`).waitFor({ timeout: 120_000 });
  const imported = await timeUntilText(page, `Импортировано: ${IMPORT_ROWS}`, 'click', () => dialog.getByRole('button', { name: 'Импортировать' }).click());
  await until('the contacts stored locally', async () => (await localRows<{ n: number }>(page, 'SELECT COUNT(*) AS n FROM "Contact"'))[0].n >= IMPORT_ROWS, 120_000);

  console.log(`CSV exchange (Chromium, contacts tab, ${RUNS} runs, medians)`);
  console.log(`  read a ${PARSE_ROWS}-row file (${(parseFile.length / 1024 ** 2).toFixed(1)} MiB) to its painted row count: ${spread(reading)}`);
  console.log(`    longest task meanwhile: ${spread(longest)}`);
  console.log(`  import ${IMPORT_ROWS} contacts locally, click to the success toast: ${ms(imported.ms)} (longest task ${ms(imported.longest)})`);
  await app.context.close();
} finally {
  await stack.stop();
}
