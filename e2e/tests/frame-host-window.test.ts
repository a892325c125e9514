// The frame inside the desktop host's window under Xvfb: a Russian web view whatever the process's
// locale, recovery from a crashed web process with the offline queue intact, and the screens and
// dialogs at the window's default and minimum sizes in both themes.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { promisify } from 'node:util';
import { hostWindowId, shootWindow } from '../lib/host';
import { useHostWindowStack } from '../lib/host-window-stack';
import { repoRoot } from '../lib/stack';
import { until } from '../lib/wait';

const execFileAsync = promisify(execFile);

type DomState = { signInShown: boolean; tab: string | null; navigation: boolean; overlay: string | null };
type Box = { left: number; top: number; right: number; bottom: number; width: number; label: string };
type Layout = {
  window: { width: number; height: number };
  page: { scrollWidth: number; scrollHeight: number };
  main: (Box & { scrollWidth: number; clientWidth: number; scrollHeight: number; clientHeight: number }) | null;
  container: (Box & { scrollWidth: number; clientWidth: number }) | null;
  boxes: Box[];
};
type Rect = { x: number; y: number; width: number; height: number };
type TextLines = { label: string; lines: number; broken: string[] };
type Style = { label: string; value: string; cut: boolean };
type SyncStatus = { connected: boolean; hasSynced: boolean; queued: number };

const { agent, binary, newHome, hostLoaded, signInOnPage, control, login } = useHostWindowStack('frame-host');
const shots = join(repoRoot, 'e2e', '.shots');

// The process's own locale is English: the window must not follow it.
const ENGLISH = { LANG: 'en_US.UTF-8', LC_ALL: 'en_US.UTF-8', LANGUAGE: 'en_US' };

const dom = () => agent.send<DomState>('dom');
const loadedCount = () => agent.events.filter((event) => event.name === 'loaded').length;

/** The host, in a home folder of its own, with a signed-in, synchronised shell. */
async function startSignedIn(env: NodeJS.ProcessEnv = ENGLISH) {
  const host = await hostLoaded(await newHome(), env);
  try {
    await signInOnPage();
    await until('the synchronised shell', async () => {
      const status = await agent.send<SyncStatus>('status');
      return (await dom()).navigation && status.connected && status.hasSynced;
    });
  } catch (error) {
    await host.stop();
    throw error;
  }
  return host;
}

/** The host's web process: the WebKitWebProcess child of the host. */
async function webProcessOf(hostPid: number): Promise<number> {
  const { stdout } = await execFileAsync('ps', ['-o', 'pid=,comm=', '--ppid', String(hostPid)]);
  const line = stdout.split('\n').find((row) => /WebKitWebProces/.test(row));
  if (!line) throw new Error(`no web process among the host's children:\n${stdout}`);
  return Number(line.trim().split(/\s+/)[0]);
}

// The window repaints a moment after the page has laid out.
const settle = () => new Promise((resolve) => setTimeout(resolve, 1_500));

const click = (selector: string) => until(selector, async () => agent.send<boolean>('click', { selector }));

/**
 * The screens and dialogs that did not fit the window: each opens from the tab, then its controls
 * (within `container`, the main area when none) must lie inside it, with nothing scrolling sideways.
 */
type FitCase = {
  name: string;
  tab: string;
  open?: () => Promise<unknown>;
  /** Puts the screen back as the next case expects it. */
  close?: () => Promise<unknown>;
  container?: string;
  controls: string;
  required?: string[];
  check?: (layout: Layout) => Promise<void> | void;
};

/** The shown elements of a selector whose text takes more than one line. */
async function wrapped(selector: string): Promise<string[]> {
  const texts = await until(`${selector} shown`, async () => {
    const shown = await agent.send<TextLines[]>('textLines', { selector });
    return shown.length > 0 && shown;
  });
  return texts.filter((text) => text.lines > 1).map((text) => text.label);
}

/** The words of the shown elements of a selector that break inside although they fit a line. */
async function brokenWords(selector: string): Promise<string[]> {
  const texts = await until(`${selector} shown`, async () => {
    const shown = await agent.send<TextLines[]>('textLines', { selector });
    return shown.length > 0 && shown;
  });
  return texts.flatMap((text) => text.broken);
}

// Where the first deal card and the board stood before a card was selected.
let boardBefore: { board: number; card: number } | null = null;
const boardTops = async () => {
  const layout = await agent.send<Layout>('layout', { selector: '[data-slot="deal-board"], [data-slot="deal-card"]' });
  return { board: layout.boxes[0].top, card: layout.boxes[1].top };
};

const dialogClosed = () => until('the dialog closed', async () => (await agent.send<number>('countSelector', { selector: '[role="dialog"]' })) === 0);

/**
 * An edit or create dialog, opened at its longest (every field, the demo's custom deal fields): its
 * footer sticks inside the window while the fields scroll under it.
 */
function dialogFooterCase(title: string, tab: string, opener: string, slot: string, save: string, around: { before?: string; after?: string } = {}): FitCase {
  const dialog = `[data-slot="${slot}"]`;
  return {
    name: `the footer of "${title}"`,
    tab,
    open: async () => {
      if (around.before) await click(around.before);
      await click(opener);
      await until(`"${title}" filled`, async () => (await agent.send<string | null>('text', { selector: `${dialog} h2` })) === title && (await agent.send<number>('countSelector', { selector: `${dialog} [data-slot="edit-dialog-fields"]` })) === 1);
    },
    close: async () => {
      await click(`${dialog} [data-slot="dialog-close"]`);
      await dialogClosed();
      if (around.after) await click(around.after);
    },
    container: dialog,
    controls: '[data-slot="dialog-footer"] button',
    required: ['Отмена', save],
    check: (layout) => {
      const { height } = layout.window;
      assert.ok(layout.container!.top >= 0 && layout.container!.bottom <= height, `"${title}" lies inside the window (${layout.container!.top} to ${layout.container!.bottom})`);
      assert.deepEqual(layout.boxes.filter((box) => box.top < 0 || box.bottom > height).map((box) => box.label), [], `"${title}": the footer's buttons inside the window`);
      assert.ok(layout.boxes.every((box) => box.bottom <= layout.container!.bottom), `"${title}": the footer's buttons inside the dialog`);
    },
  };
}

// A contact whose every text is longer than its column at the window's minimum size.
const LONG_CONTACT = {
  id: '00000000-0000-4000-8000-000000004401',
  firstName: 'Аделаида-Александра',
  lastName: 'Вознесенская-Преображенская',
  email: 'adelaida-aleksandra.voznesenskaya-preobrazhenskaya@severo-zapadnaya-torgovaya.example',
  phone: '+7 (812) 555-01-02 доб. 12345',
  position: 'Заместитель генерального директора по развитию региональных продаж',
  companyId: '00000000-0000-4000-8000-000000004402',
};
const LONG_COMPANY = { id: LONG_CONTACT.companyId, name: 'Общество с ограниченной ответственностью «Северо-Западная торговая компания»' };
const LONG_NAME = `${LONG_CONTACT.firstName} ${LONG_CONTACT.lastName}`;

async function seedLongContact(): Promise<void> {
  const session = await login();
  const at = '2026-01-01T00:00:00.000Z';
  const organizationId = session.user.organizationId;
  await control('rows', { table: 'Company', organizationId, rows: [{ ...LONG_COMPANY, createdAt: at, updatedAt: at }] });
  await control('rows', { table: 'Contact', organizationId, rows: [{ ...LONG_CONTACT, createdAt: at, updatedAt: at }] });
}

const FIT_CASES: FitCase[] = [
  {
    name: 'the deals toolbar',
    tab: 'deals',
    container: '[data-slot="deals-toolbar"]',
    controls: 'button, input',
    required: ['Экспорт в CSV', 'Кастомные поля', 'Новая сделка'],
    // Two rows at most: the rows are 28 to 36 px high with an 8 px gap.
    check: (layout) => assert.ok(layout.container!.bottom - layout.container!.top <= 84, `the toolbar is ${layout.container!.bottom - layout.container!.top} px high`),
  },
  {
    name: 'an expanded deal card with its estimate row',
    tab: 'deals',
    open: async () => {
      await click('[data-slot="deal-card"] [data-slot="deal-title"]');
      await until('the estimate row', async () => (await agent.send<number>('countSelector', { selector: '[data-slot="deal-card"][data-expanded] [data-slot="deal-estimate"] input' })) > 0);
    },
    close: () => click('[data-slot="deal-card"][data-expanded] [data-slot="deal-title"]'),
    container: '[data-slot="deal-card"][data-expanded]',
    controls: 'button, input, select',
    required: ['Создать проект из сделки', 'Позиция…', 'Цена', 'Добавить'],
    check: async () => {
      const name = await agent.send<Layout>('layout', { container: '[data-slot="deal-estimate"]', selector: 'input[placeholder="Позиция…"]' });
      assert.ok(name.boxes[0].width >= 120, `the estimate's name field is ${name.boxes[0].width} px wide`);
    },
  },
  {
    name: 'the custom deal fields dialog',
    tab: 'deals',
    open: () => click('button[title="Кастомные поля"]'),
    close: async () => {
      await click('[data-slot="custom-fields-dialog"] [data-slot="dialog-close"]');
      await until('the dialog closed', async () => (await agent.send<number>('countSelector', { selector: '[role="dialog"]' })) === 0);
    },
    container: '[data-slot="custom-fields-dialog"]',
    controls: 'button, input, [role="combobox"], [data-slot="badge"]',
    required: ['Тип', 'Удалить поле'],
  },
  { name: 'the contacts list', tab: 'contacts', controls: 'main button, main input', required: ['Импорт из CSV', 'Экспорт в CSV', 'Создать сделку', 'Удалить'] },
  {
    name: 'the contacts list with a name and a company of ordinary length',
    tab: 'contacts',
    controls: 'main button, main input',
    required: ['Мария Петрова', 'Создать сделку'],
    check: async () => {
      const texts = await agent.send<Style[]>('styles', { selector: '[data-slot="contact-name"] > span, [data-slot="contact-row"] [data-slot="badge"] > span', key: 'text-overflow' });
      const ordinary = texts.filter((text) => ['Мария Петрова', 'ООО «Ромашка»'].includes(text.label));
      assert.deepEqual([...new Set(ordinary.map((text) => text.label))].sort(), ['Мария Петрова', 'ООО «Ромашка»'].sort(), 'the demo contact and its company are listed');
      assert.deepEqual(ordinary.filter((text) => text.cut).map((text) => text.label), [], 'shown whole');
    },
  },
  {
    name: 'the contacts list with long values',
    tab: 'contacts',
    // Waits for the seeded row, and so the window is shot with it.
    open: () => until('the long contact', async () => (await agent.send<number>('countSelector', { selector: `[data-contact-id="${LONG_CONTACT.id}"]` })) === 1),
    container: 'main [data-slot="table-container"]',
    controls: 'button, input, a',
    required: [LONG_NAME, LONG_CONTACT.email, 'Создать сделку'],
    check: async (layout) => {
      const wide = layout.window.width >= 1024;
      // Every column the screen shows from its breakpoint stays; long texts are cut instead.
      const heads = await agent.send<Layout>('layout', { selector: 'main th' });
      const expected = wide ? ['Имя', 'Должность', 'Email', 'Телефон', 'Компания'] : ['Имя', 'Должность', 'Email', 'Компания'];
      assert.deepEqual(heads.boxes.map((box) => box.label).filter((label) => label !== ''), expected);
      const row = `[data-contact-id="${LONG_CONTACT.id}"] [data-slot="contact-row"]`;
      const texts = [
        `${row} [data-slot="contact-name"] > span`,
        `${row} [data-slot="contact-position"]`,
        `${row} [data-slot="contact-email"]`,
        ...(wide ? [`${row} [data-slot="contact-phone"] > span`] : []),
        `${row} [data-slot="badge"] > span`,
      ].join(', ');
      const styles = await agent.send<Style[]>('styles', { selector: texts, key: 'text-overflow' });
      assert.equal(styles.length, wide ? 5 : 4);
      assert.deepEqual(styles.filter((style) => style.value !== 'ellipsis' || !style.cut).map((style) => style.label), [], 'each long text is cut with an ellipsis');
      assert.deepEqual(await wrapped(texts), [], 'on one line');
      const titles = await agent.send<Layout>('layout', { selector: `${row} [title]` });
      for (const text of [LONG_NAME, LONG_CONTACT.position, LONG_CONTACT.email]) assert.ok(titles.boxes.some((box) => box.label === text), `the whole text in a title: ${text}`);
    },
  },
  dialogFooterCase('Новая сделка', 'deals', '[data-slot="deals-toolbar"] > div:last-child > button:last-child', 'deal-edit-dialog', 'Создать'),
  dialogFooterCase('Редактировать сделку', 'deals', '[data-slot="deal-card"] button[aria-label="Редактировать"]', 'deal-edit-dialog', 'Сохранить'),
  dialogFooterCase('Редактировать задачу', 'tasks', 'main button[aria-label="Редактировать"]', 'task-edit-dialog', 'Сохранить', {
    before: 'button[aria-label="Список"]',
    after: 'button[aria-label="Доска"]',
  }),
  dialogFooterCase('Новый контакт', 'contacts', '[data-slot="contact-buttons"] > button:first-child', 'contact-edit-dialog', 'Создать'),
  dialogFooterCase('Редактировать контакт', 'contacts', 'main [data-contact-id] button[aria-label="Редактировать"]', 'contact-edit-dialog', 'Сохранить'),
  dialogFooterCase('Редактировать проект', 'projects', 'main button[aria-label="Редактировать"]', 'project-edit-dialog', 'Сохранить'),
  dialogFooterCase('Редактировать лид', 'leads', 'main button[aria-label="Редактировать"]', 'lead-edit-dialog', 'Сохранить'),
  dialogFooterCase('Редактировать компанию', 'companies', 'main button[aria-label="Редактировать"]', 'company-edit-dialog', 'Сохранить'),
  {
    name: 'the team list',
    tab: 'team',
    controls: 'main button, main [data-slot="team-money"]',
    required: ['Редактировать', '3 000 000 RUB'],
    check: async () => {
      const money = await agent.send<Layout>('layout', { selector: '[data-slot="team-money"]' });
      assert.deepEqual(money.boxes.filter((box) => box.bottom - box.top > 24).map((box) => box.label), [], 'money stays on one line');
    },
  },
  {
    name: 'the deal card titles',
    tab: 'deals',
    // The board scrolls sideways at the smaller size: its first column is held.
    container: '[data-slot="deal-board"] > :first-child',
    controls: '[data-slot="deal-title"]',
    required: ['Пилот для МедЛайна'],
    check: async () => assert.deepEqual(await brokenWords('[data-slot="deal-title-text"]'), [], 'titles break between words'),
  },
  {
    name: 'the deals selection bar over the board',
    tab: 'deals',
    open: async () => {
      boardBefore = await boardTops();
      await click('[data-slot="deal-card"] input[aria-label="Выбрать сделку"]');
      await until('the selection bar', async () => (await agent.send<number>('countSelector', { selector: '[data-slot="deal-selection-bar"]' })) === 1);
    },
    close: async () => {
      await click('[data-slot="deal-selection-bar"] button:last-child');
      await until('no selection bar', async () => (await agent.send<number>('countSelector', { selector: '[data-slot="deal-selection-bar"]' })) === 0);
    },
    container: '[data-slot="deal-selection-bar"]',
    controls: 'button, select',
    required: ['Переместить на стадию', 'Экспорт', 'Удалить', 'Снять'],
    check: async (layout) => {
      assert.deepEqual(await boardTops(), boardBefore, 'neither the board nor the card under the pointer moved');
      assert.ok(layout.container!.bottom <= layout.window.height, `the bar lies inside the window (${layout.container!.bottom})`);
    },
  },
  {
    name: 'the lead status selects',
    tab: 'leads',
    controls: 'main [aria-label="Статус лида"]',
    required: ['Статус лида'],
    check: async () => {
      const values = await agent.send<Style[]>('styles', { selector: 'main [aria-label="Статус лида"] > span', key: 'text-overflow' });
      assert.ok(values.length > 0);
      assert.deepEqual(values.filter((value) => value.value !== 'ellipsis').map((value) => value.label), [], 'every status is cut with an ellipsis');
      assert.deepEqual(await wrapped('main [aria-label="Статус лида"] > span'), [], 'on one line');
    },
  },
  {
    name: 'the company phones',
    tab: 'companies',
    controls: 'main button',
    check: async (layout) => {
      // The phone column is shown from 1024 px on.
      if (layout.window.width >= 1024) assert.deepEqual(await wrapped('[data-slot="company-phone"]'), [], 'phones stay on one line');
      assert.deepEqual(await wrapped('[data-slot="palette-hotkey"], button[aria-label="Командная палитра"]'), [], 'the palette chip stays on one line');
    },
  },
  {
    name: 'the contact e-mails',
    tab: 'contacts',
    controls: 'main button',
    check: async () => {
      const shown = await agent.send<TextLines[]>('textLines', { selector: '[data-slot="contact-email"]' });
      assert.deepEqual(shown.filter((text) => text.lines > 1).map((text) => text.label), [], 'e-mails stay on one line');
    },
  },
  {
    name: 'the catalog codes and prices',
    tab: 'catalog',
    controls: 'main button, main input',
    check: async () => assert.deepEqual(await wrapped('[data-slot="catalog-sku"], [data-slot="catalog-price"]'), [], 'codes and prices stay on one line'),
  },
  {
    name: 'the dashboard figures',
    tab: 'dashboard',
    controls: '[data-slot="dashboard-stat-card"]',
    check: async () => {
      const cards = await until('the stat cards', async () => {
        const layout = await agent.send<Layout>('layout', { selector: '[data-slot="dashboard-stat-card"]' });
        return layout.boxes.length === 4 && layout;
      });
      const values = await agent.send<Layout>('layout', { selector: '[data-slot="stat-value"]' });
      assert.equal(values.boxes.length, cards.boxes.length);
      // The cards' padding is 16 px: a figure keeps clear of the edge.
      const touching = values.boxes.filter((value, index) => value.right > cards.boxes[index].right - 15.5).map((value) => value.label);
      assert.deepEqual(touching, [], 'every figure stays inside its card');
    },
  },
  {
    name: 'the first column of the tasks board',
    tab: 'tasks',
    container: '[data-slot="board-column-scroll"]',
    controls: '[data-slot="board-card"], button',
    required: ['Удалить'],
    check: async () => assert.deepEqual(await brokenWords('[data-slot="board-card-title"]'), [], 'titles break between words'),
  },
];

/** A dialog's date field, reached from its tab. */
type DateCase = { name: string; tab: string; opener: string; slot: string; field: string; title: string };

const DATE_CASES: DateCase[] = [
  { name: 'the task deadline', tab: 'tasks', opener: 'main button[aria-label="Редактировать"]', slot: 'task-edit-dialog', field: '#task-due', title: 'Редактировать задачу' },
  { name: 'the project deadline', tab: 'projects', opener: 'main button[aria-label="Редактировать"]', slot: 'project-edit-dialog', field: '#pr-due', title: 'Редактировать проект' },
  // The last field above the custom ones: at 900 × 600 the dialog scrolls down to it.
  {
    name: 'the expected close of a deal',
    tab: 'deals',
    opener: '[data-slot="deal-card"] button[aria-label="Редактировать"]',
    slot: 'deal-edit-dialog',
    field: '#deal-expected-close',
    title: 'Редактировать сделку',
  },
];

// The theme's ring and primary colour, as the engine computes them.
const RING = { dark: 'rgb(200, 169, 92)', light: 'rgb(156, 122, 54)' } as const;

const overlaps = (a: Box, b: Box) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

async function showTab(tab: string): Promise<void> {
  await click(`nav button[data-tab="${tab}"]`);
  await until(`the ${tab} tab`, async () => (await dom()).tab === tab);
}

async function checkFit(fit: FitCase, width: number, theme: string): Promise<void> {
  const where = `${fit.name} at ${width} px (${theme})`;
  const labelsOf = (layout: Layout) => layout.boxes.map((box) => box.label.replace(/[\u00a0\u202f]/g, ' '));
  const layout = await until(`${where} drawn with ${(fit.required ?? []).join(', ')}`, async () => {
    const current = await agent.send<Layout>('layout', { selector: fit.controls, container: fit.container });
    const labels = labelsOf(current);
    return (!fit.container || current.container) && (fit.required ?? []).every((label) => labels.includes(label)) && current;
  });
  const area = layout.container ?? layout.main!;
  assert.equal(layout.page.scrollWidth, width, `${where}: the page does not scroll sideways`);
  assert.equal(layout.main!.scrollWidth, layout.main!.clientWidth, `${where}: the main area does not scroll sideways`);
  if (layout.container) {
    assert.equal(layout.container.scrollWidth, layout.container.clientWidth, `${where}: it does not scroll sideways`);
    assert.ok(layout.container.left >= 0 && layout.container.right <= width, `${where}: it lies inside the window`);
  }
  assert.deepEqual(
    layout.boxes.filter((box) => box.left < area.left - 0.5 || box.right > area.right + 0.5).map((box) => box.label),
    [],
    `${where}: every control inside`,
  );
  await fit.check?.(layout);
}

async function resizeWindow(width: number, height: number): Promise<Layout> {
  const id = await hostWindowId();
  assert.ok(id, 'the host window');
  await execFileAsync('xdotool', ['windowsize', id, String(width), String(height)]);
  return until(`the window at ${width} × ${height}`, async () => {
    const layout = await agent.send<Layout>('layout', { selector: 'main' });
    return layout.window.width === width && layout.window.height === height && layout;
  });
}

describe('the desktop window', () => {
  it('speaks Russian whatever the locale of the process', async () => {
    const host = await startSignedIn();
    try {
      const locale = await agent.send<Record<string, unknown>>('locale');
      assert.deepEqual(
        { ...locale, number: String(locale.number).replace(/\u00a0/g, ' ') },
        { language: 'ru-RU', languages: ['ru-RU'], dateLocale: 'ru-RU', numberLocale: 'ru-RU', number: '1 234 567,5', date: '10.05.2026' },
      );
    } finally {
      await host.stop();
    }
  });

  it('shows whole board columns at 1280 × 820 and the whole list at 900 × 600', async () => {
    const host = await startSignedIn();
    try {
      await agent.send('setLocalStorage', { key: 'norvane.tasks.layout', value: 'board' });
      await until('the tasks tab', async () => agent.send<boolean>('click', { selector: 'nav button[data-tab="tasks"]' }));
      await resizeWindow(1280, 820);
      const board = await until('the board', async () => {
        const layout = await agent.send<Layout>('layout', { selector: '[data-slot="task-board"], [data-slot="board-column"]' });
        return layout.boxes.length === 5 && layout;
      });
      await settle();
      await shootWindow(binary(), join(shots, 'host-board-1280x820.png'));
      const [area, ...columns] = board.boxes;
      assert.ok(area.bottom <= board.window.height, `the board and its scrollbar end inside the window (${area.bottom})`);
      for (const column of columns) assert.ok(column.left >= area.left && column.right <= area.right + 0.5 && column.bottom <= area.bottom, column.label);
      assert.equal(board.main!.scrollHeight, board.main!.clientHeight, 'the main area does not scroll');

      await until('the list', async () => agent.send<boolean>('click', { selector: 'button[aria-label="Список"]' }));
      await resizeWindow(900, 600);
      const list = await until('the list drawn', async () => {
        const layout = await agent.send<Layout>('layout', { selector: 'main button, main input, main [role="combobox"], main select' });
        return layout.boxes.some((box) => box.label === 'Выбрать все задачи') && layout;
      });
      await settle();
      await shootWindow(binary(), join(shots, 'host-list-900x600.png'));
      assert.equal(list.main!.scrollWidth, list.main!.clientWidth, 'the main area does not scroll sideways');
      assert.equal(list.page.scrollWidth, 900);
      assert.deepEqual(
        list.boxes.filter((box) => box.right > list.main!.right).map((box) => box.label),
        [],
        'every control inside the main area',
      );
    } finally {
      await host.stop();
    }
  });

  it('fits every screen and dialog of the table into the window at 1280 × 820 and 900 × 600, in both themes', async () => {
    await seedLongContact();
    const host = await startSignedIn();
    try {
      await agent.send('setLocalStorage', { key: 'norvane.tasks.layout', value: 'board' });
      for (const theme of ['dark', 'light']) {
        if ((await dom()).theme !== theme) await agent.send('click', { selector: 'button[aria-label="Переключить тему"]' });
        await until(`the ${theme} theme`, async () => (await dom()).theme === theme);
        for (const [width, height] of [[1280, 820], [900, 600]]) {
          await resizeWindow(width, height);
          for (const fit of FIT_CASES) {
            await showTab(fit.tab);
            await fit.open?.();
            await checkFit(fit, width, theme);
            if (fit.open) {
              await settle();
              await shootWindow(binary(), join(shots, `host-fit-${fit.tab}-${FIT_CASES.indexOf(fit)}-${width}-${theme}.png`));
            }
            await fit.close?.();
          }
          await settle();
          await shootWindow(binary(), join(shots, `host-fit-tasks-${width}-${theme}.png`));
        }
      }
      assert.deepEqual(agent.pageErrors, []);
    } finally {
      await host.stop();
    }
  });

  it('steers the date calendar by keyboard and keeps it inside the window and clear of the footer, at both sizes in both themes', async () => {
    const host = await startSignedIn();
    try {
      const id = await hostWindowId();
      assert.ok(id, 'the host window');
      const key = (...keys: string[]) => execFileAsync('xdotool', ['key', '--window', id, ...keys]);
      const style = async (selector: string, name: string) => (await agent.send<Style[]>('styles', { selector, key: name }))[0]?.value;
      for (const theme of ['dark', 'light'] as const) {
        if ((await dom()).theme !== theme) await agent.send('click', { selector: 'button[aria-label="Переключить тему"]' });
        await until(`the ${theme} theme`, async () => (await dom()).theme === theme);
        for (const [width, height] of [[1280, 820], [900, 600]]) {
          await resizeWindow(width, height);
          for (const date of DATE_CASES) {
            const where = `${date.name} at ${width} × ${height} (${theme})`;
            const dialog = `[data-slot="${date.slot}"]`;
            await showTab(date.tab);
            await click(date.opener);
            await until(`${where}: the filled form`, async () => (await agent.send<string | null>('text', { selector: `${dialog} h2` })) === date.title && (await agent.send<number>('countSelector', { selector: date.field })) === 1);

            // The field with the real pointer, a March date typed (six weeks: the tallest month), then
            // the calendar by keyboard: down opens it on that day, the arrows move the mark.
            // Typed again until it took: under load the form may still move under the pointer, or keys get lost.
            await until(`${where}: the typed date`, async () => {
              const rect = await agent.send<Rect | null>('rect', { selector: date.field });
              if (!rect) return false;
              await execFileAsync('xdotool', ['mousemove', '--window', id, String(Math.round(rect.x + 24)), String(Math.round(rect.y + rect.height / 2)), 'click', '1']);
              await key('ctrl+a');
              await execFileAsync('xdotool', ['type', '--window', id, '--delay', '60', '18.03.2026']);
              return (await agent.send<string | null>('value', { selector: date.field })) === '18.03.2026';
            });
            const markedDay = () => agent.send<string | null>('attribute', { selector: '[data-slot="date-calendar"] td[data-focused]', key: 'data-day' });
            // A key is sent again only when the mark has not moved for a while: one lost under load
            // is made up for, one merely slow is not doubled.
            const press = (name: string, day: string) =>
              until(`${where}: ${day} marked after ${name}`, async () => {
                const before = await markedDay();
                if (before === day) return true;
                await key(name);
                for (let wait = 0; wait < 15; wait += 1) {
                  const now = await markedDay();
                  if (now !== before) return now === day || null;
                  await new Promise((resolve) => setTimeout(resolve, 200));
                }
                return false;
              });
            await press('Down', '2026-03-18');
            await press('Right', '2026-03-19');
            await press('Down', '2026-03-26');

            const markedButton = '[data-slot="date-calendar"] td[data-focused] button';
            assert.equal(await agent.send<number>('countSelector', { selector: '[data-slot="date-calendar"] td[data-focused]' }), 1, `${where}: one day marked`);
            assert.equal(await style(markedButton, 'outline-style'), 'solid', `${where}: the marked day has the ring`);
            assert.equal(await style(markedButton, 'outline-color'), RING[theme], `${where}: in the theme's ring colour`);
            assert.equal(await style('[data-slot="date-calendar"] td[data-selected] button', 'background-color'), RING[theme], `${where}: the chosen day in the primary colour`);
            assert.equal(await style('[data-slot="date-calendar"] .rdp-button_next', 'color'), RING[theme], `${where}: the month arrows in the primary colour`);

            const calendar = (await agent.send<Layout>('layout', { selector: '[data-slot="date-calendar"]' })).boxes[0];
            const footer = (await agent.send<Layout>('layout', { selector: `${dialog} [data-slot="dialog-footer"]` })).boxes[0];
            assert.ok(calendar.left >= 0 && calendar.right <= width && calendar.top >= 0 && calendar.bottom <= height, `${where}: the calendar (${calendar.left}, ${calendar.top} to ${calendar.right}, ${calendar.bottom}) lies inside the window`);
            assert.ok(!overlaps(calendar, footer), `${where}: the calendar (${calendar.top} to ${calendar.bottom}) leaves the footer (${footer.top} to ${footer.bottom}) free`);
            assert.ok(footer.bottom <= height, `${where}: the footer inside the window`);
            await settle();
            await shootWindow(binary(), join(shots, `host-date-${date.tab}-${width}-${theme}.png`));

            // Enter takes the marked day, and the typing goes on in the field.
            const calendarOpen = async () => (await agent.send<number>('countSelector', { selector: '[data-slot="date-calendar"]' })) > 0;
            // A second Enter, should the first be lost, lands in the field, where it only settles the text.
            await until(`${where}: the calendar closed by Enter`, async () => {
              if (!(await calendarOpen())) return true;
              await key('Return');
              for (let wait = 0; wait < 15 && (await calendarOpen()); wait += 1) await new Promise((resolve) => setTimeout(resolve, 200));
              return !(await calendarOpen());
            });
            assert.equal(await agent.send<string | null>('value', { selector: date.field }), '26.03.2026', `${where}: the marked day taken`);
            await click(`${dialog} [data-slot="dialog-close"]`);
            await dialogClosed();
          }
        }
      }
      assert.deepEqual(agent.pageErrors, []);
    } finally {
      await host.stop();
    }
  });

  it('opens the date calendar and draws the file field in Russian under LANG=C.UTF-8', async () => {
    const host = await startSignedIn({ LANG: 'C.UTF-8', LC_ALL: '', LANGUAGE: '' });
    try {
      // GTK's dialogs run in the host's own process and WebKit's texts in its web process; both
      // follow the locale the host set for itself before the toolkit started, which the web process
      // inherited.
      const environment = (await readFile(`/proc/${await webProcessOf(host.child.pid!)}/environ`, 'utf8')).split('\0');
      assert.deepEqual(
        environment.filter((entry) => /^(LC_TIME|LC_MESSAGES|LANGUAGE|LC_ALL)=./.test(entry)).sort(),
        ['LANGUAGE=ru', 'LC_MESSAGES=ru_RU.UTF-8', 'LC_TIME=ru_RU.UTF-8'],
      );

      await showTab('tasks');
      await click('button[title="Импорт из CSV"]');
      const field = await until('the file field', async () => agent.send<string | null>('text', { selector: '[data-slot="file-input"]' }));
      assert.equal(field, 'Выбрать файлФайл не выбран');
      const input = await agent.send<Layout>('layout', { container: '[data-slot="file-input"]', selector: 'input[type="file"]' });
      assert.deepEqual(input.boxes.filter((box) => box.width > 1), [], "the engine's own file button is not shown");
      await agent.send('click', { selector: '[role="dialog"] [data-slot="dialog-close"]' });
      await until('the dialog closed', async () => (await agent.send<number>('countSelector', { selector: '[role="dialog"]' })) === 0);

      // The date field's calendar is the page's own, in Russian with Monday first, opened with the
      // real pointer; Escape closes the calendar first and the dialog only after it.
      await click('main button[aria-label="Редактировать"]');
      const opener = await until('the deadline field', async () => agent.send<Rect | null>('rect', { selector: '#task-due ~ [data-slot="date-field-button"]' }));
      const id = await hostWindowId();
      await execFileAsync('xdotool', ['mousemove', '--window', id!, String(Math.round(opener.x + opener.width / 2)), String(Math.round(opener.y + opener.height / 2)), 'click', '1']);
      const weekdays = await until('the calendar', async () => agent.send<string | null>('text', { selector: '[data-slot="date-calendar"] thead' }));
      assert.equal(weekdays, 'пнвтсрчтптсбвс');
      await settle();
      await shootWindow(binary(), join(shots, 'host-date-picker-C.UTF-8.png'));
      await execFileAsync('xdotool', ['key', '--window', id!, 'Escape']);
      await until('the calendar closed', async () => (await agent.send<number>('countSelector', { selector: '[data-slot="date-calendar"]' })) === 0);
      assert.equal(await agent.send<number>('countSelector', { selector: '[role="dialog"]' }), 1, 'the dialog stays open');
      await execFileAsync('xdotool', ['key', '--window', id!, 'Escape']);
      await until('the dialog closed', async () => (await agent.send<number>('countSelector', { selector: '[role="dialog"]' })) === 0);

      // A new deal's closing date starts empty.
      await showTab('deals');
      await click('[data-slot="deals-toolbar"] > div:last-child > button:last-child');
      await until('the empty closing date', async () => (await agent.send<number>('countSelector', { selector: '#deal-expected-close[data-empty]' })) === 1);
      assert.deepEqual(agent.pageErrors, []);
    } finally {
      await host.stop();
    }
  });

  it('reloads the signed-in shell after its web process is killed, keeping an offline edit queued until it is uploaded', async () => {
    const host = await startSignedIn();
    try {
      await control('sync', { cut: true });
      await control('backend', { down: true });
      await control('writes/clear', {});
      const taskId = await agent.send<string>('renameFirstTask', { value: 'Правка до сбоя' });
      await until('the edit queued', async () => (await agent.send<{ queued: number }>('syncStatus')).queued === 1);

      const loaded = loadedCount();
      process.kill(await webProcessOf(host.child.pid!), 'SIGKILL');
      await agent.waitForEvent('loaded', loaded + 1, 60_000);
      const state = await until('the shell again', async () => {
        const current = await dom().catch(() => null);
        return current?.navigation && current;
      });
      assert.equal(state.signInShown, false, 'still signed in');
      assert.equal(state.overlay, null);
      assert.match(host.output(), /web process crashed; reloading/);
      assert.equal((await agent.send<{ queued: number }>('syncStatus')).queued, 1, 'the edit is still queued');

      await control('backend', { down: false });
      await control('sync', { cut: false });
      await until('the edit uploaded', async () => {
        const writes = await control<{ status: number; body: { ops?: { id: string; data?: Record<string, unknown> }[] } }[]>('writes');
        return writes.some((w) => w.status === 200 && (w.body.ops ?? []).some((op) => op.id === taskId && op.data?.title === 'Правка до сбоя'));
      });
      await until('an empty queue', async () => (await agent.send<{ queued: number }>('syncStatus')).queued === 0);
      assert.deepEqual(agent.pageErrors, []);
    } catch (error) {
      throw new Error(`${(error as Error).message}\nhost output:\n${host.output()}`);
    } finally {
      await control('backend', { down: false });
      await control('sync', { cut: false });
      await host.stop();
    }
  });
});
