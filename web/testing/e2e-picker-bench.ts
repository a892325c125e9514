// Benchmark steps for a record picker over a whole table, run inside the page, so the Chromium
// benchmark and the desktop host's test agent time the same code: the contacts tab's new-contact
// dialog and its "Компания" picker.
import type { LocalDatabase } from '../data/database-registry';
import { nextFrame, waitForSelector } from './e2e-board-bench';

const LIMIT_MS = 120_000;
const DIALOG = '[role="dialog"][data-slot="contact-edit-dialog"]';
const TRIGGER = `${DIALOG} [role="combobox"][aria-label="Компания"]`;
const OPTION = '[data-slot="record-picker-content"] [role="option"]';
const FIELD = '[data-slot="record-picker-content"] input';

export type PickerFigures = {
  companies: number;
  /** From the click on "Новый контакт" to the painted dialog with its picker. */
  dialogMs: number;
  /** From a click on the picker at once after that to its list painted with companies (their query included). */
  firstOpenMs: number;
  /** From a second click on the picker, the companies at hand, to its painted list. */
  openMs: number;
  /** From typing the name of the last company to the painted list holding only it. */
  searchMs: number;
  /** Option rows in the page while the whole table is listed. */
  drawnRows: number;
};

const pressEscape = (target: Element) => target.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
// The list holds a company once a row past the none choice is drawn.
const filled = () => document.querySelectorAll(OPTION).length > 1;

/** The time since `start`, also left in the page's timeline as "picker <step>" for a profile. */
function took(step: string, start: number): number {
  performance.measure(`picker ${step}`, { start });
  return performance.now() - start;
}

async function waitUntil(check: () => boolean): Promise<void> {
  const deadline = performance.now() + LIMIT_MS;
  while (!check()) {
    if (performance.now() > deadline) throw new Error('the picker did not get there');
    await nextFrame();
  }
}

/** From a click on the picker to its list painted with companies. */
async function openPicker(trigger: HTMLElement, step: string): Promise<number> {
  const start = performance.now();
  trigger.click();
  await waitUntil(filled);
  await nextFrame();
  return took(step, start);
}

/** Closes the picker and waits until that is painted, so the next step does not pay for the close. */
async function closePicker(): Promise<void> {
  const field = document.querySelector(FIELD);
  if (field) pressEscape(field);
  await waitUntil(() => document.querySelector(OPTION) === null);
  await nextFrame();
}

/**
 * One round on the contacts tab (open there): dialog, picker twice, search, then both closed again.
 * `css`, a style sheet for this round only, lets the desktop window, which has no profiler, show
 * what a way of painting costs it.
 */
export async function benchPickerOpen(database: LocalDatabase, css = ''): Promise<PickerFigures> {
  const sheet = document.createElement('style');
  sheet.textContent = css;
  document.head.append(sheet);
  try {
    return await pickerRound(database);
  } finally {
    sheet.remove();
  }
}

async function pickerRound(database: LocalDatabase): Promise<PickerFigures> {
  const { n: companies } = await database.get<{ n: number }>('SELECT COUNT(*) AS n FROM "Company"');
  const last = await database.get<{ name: string }>('SELECT name FROM "Company" ORDER BY name COLLATE NOCASE DESC LIMIT 1');
  const create = [...document.querySelectorAll<HTMLButtonElement>('main button')].find((button) => button.textContent?.trim() === 'Новый контакт');
  if (!create) throw new Error('no "Новый контакт" button: open the contacts tab first');

  let start = performance.now();
  create.click();
  await waitForSelector(TRIGGER, LIMIT_MS);
  await nextFrame();
  const dialogMs = took('dialog', start);

  const trigger = document.querySelector<HTMLButtonElement>(TRIGGER);
  if (!trigger) throw new Error('no picker in the dialog');
  const firstOpenMs = await openPicker(trigger, 'first open');
  await closePicker();
  const openMs = await openPicker(trigger, 'open again');
  const drawnRows = document.querySelectorAll(OPTION).length;

  const field = document.querySelector<HTMLInputElement>(FIELD);
  if (!field) throw new Error('no search field in the picker');
  start = performance.now();
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set?.call(field, last.name);
  field.dispatchEvent(new Event('input', { bubbles: true }));
  await waitUntil(() => {
    const shown = document.querySelectorAll(OPTION);
    return shown.length > 0 && [...shown].every((option) => option.textContent?.includes(last.name));
  });
  await nextFrame();
  const searchMs = took('search', start);

  await closePicker();
  const dialog = document.querySelector(DIALOG);
  if (dialog) pressEscape(dialog);
  await waitUntil(() => document.querySelector(DIALOG) === null);
  return { companies, dialogMs, firstOpenMs, openMs, searchMs, drawnRows };
}
