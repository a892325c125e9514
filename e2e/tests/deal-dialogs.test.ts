// The deal dialog with custom fields, the deal's detail panel (estimate lines, lost reason, notes
// and pins) and the team activity dialog, driven through the deals board.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { localRows } from '../lib/app';
import { openSignedIn, plain, sidebarEntry, until } from '../lib/shell';
import { startStack, type AppPage, type Stack } from '../lib/stack';
import { orgIdOf, uuid, waitForUpload, writtenOps } from '../lib/tasks';
import { dateValue, fillDate } from '../lib/date-field';

let stack: Stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

beforeEach(async () => {
  await stack.control('reset', { seed: 'empty' });
});

const PIPELINE = uuid(900);
const STAGES = [
  { id: uuid(901), name: 'Новая', type: 'OPEN', order: 0, probability: 0.1 },
  { id: uuid(902), name: 'Переговоры', type: 'OPEN', order: 1, probability: 0.5 },
  { id: uuid(903), name: 'Успех', type: 'WON', order: 2, probability: 1 },
  { id: uuid(904), name: 'Отказ', type: 'LOST', order: 3, probability: 0 },
];

type Op = { op: string; table: string; id: string; data?: Record<string, unknown> };

async function seed(table: string, rows: Record<string, unknown>[], organizationId: string): Promise<void> {
  await stack.control('rows', { table, rows, organizationId });
}

/** Signed in with a default pipeline of four stages, on the deals tab. */
async function openDeals(deals: Record<string, unknown>[] = []): Promise<AppPage> {
  const app = await openSignedIn(stack);
  const { page } = app;
  const org = await orgIdOf(page);
  await seed('Pipeline', [{ id: PIPELINE, name: 'Продажи', isDefault: 1, order: 0, createdAt: '2026-01-01T00:00:00.000Z' }], org);
  await seed('Stage', STAGES.map((stage) => ({ ...stage, color: '#64748b', pipelineId: PIPELINE })), org);
  if (deals.length > 0) {
    await seed('Deal', deals.map((deal) => ({ pipelineId: PIPELINE, createdAt: '2026-01-01T00:00:00.000Z', updatedAt: '2026-01-01T00:00:00.000Z', ...deal })), org);
  }
  await until('the stages and deals arrived', async () => {
    const [row] = await localRows<{ stages: number; deals: number }>(
      page,
      `SELECT (SELECT COUNT(*) FROM "Stage") AS stages, (SELECT COUNT(*) FROM "Deal") AS deals`,
    );
    return row.stages === STAGES.length && row.deals === deals.length;
  });
  await sidebarEntry(page, 'deals').click();
  await page.locator('[data-slot="deals-toolbar"]').waitFor();
  return app;
}

const dialogTitled = (page: Page, title: string) => page.getByRole('dialog').filter({ has: page.getByRole('heading', { name: title }) });

const card = (page: Page, title: string) =>
  page.locator('[data-slot="deal-card"]').filter({ has: page.locator('[data-slot="deal-title"]', { hasText: title }) });

async function choose(page: Page, trigger: ReturnType<Page['getByRole']>, option: string): Promise<void> {
  await trigger.click();
  await page.getByRole('option', { name: option, exact: true }).click();
}

const toast = (page: Page, text: string) => page.locator('[data-sonner-toast]', { hasText: text }).first();

async function backendRow(table: string, id: string): Promise<Record<string, unknown> | undefined> {
  return (await stack.rows(table)).find((row) => row.id === id);
}

async function opsFor(table: string): Promise<Op[][]> {
  return (await writtenOps(stack)).filter((ops) => ops.some((op) => op.table === table));
}

describe('deal dialog and custom fields', () => {
  it('defines fields, fills them in a new deal and stores their JSON; creation is one upload and closes in a WON stage', async () => {
    const app = await openDeals();
    const { page } = app;

    await page.getByRole('button', { name: 'Поля', exact: true }).click();
    const fields = dialogTitled(page, 'Кастомные поля сделок');
    await fields.getByText('Пока нет полей.').waitFor();
    const addField = async (label: string, type: string, options?: string) => {
      await fields.getByLabel('Название').fill(label);
      if (type !== 'Текст') await choose(page, fields.getByRole('combobox', { name: 'Тип' }), type);
      if (options) await fields.getByLabel('Варианты (через запятую)').fill(options);
      await fields.getByRole('button', { name: 'Добавить' }).click();
      await until(`the field ${label}`, async () => (await fields.locator('[data-slot="custom-field-row"]', { hasText: label }).count()) === 1);
    };
    await addField('Источник лида', 'Текст');
    await addField('Сегмент', 'Список', 'Малый, Средний , ,Крупный');
    await addField('Подписан NDA', 'Чекбокс');
    await addField('Мест', 'Число');
    await addField('Удалить меня', 'Текст');
    await fields.getByRole('heading', { name: 'Поля (5)' }).waitFor();
    assert.equal(
      plain(await fields.locator('[data-slot="custom-field-row"]', { hasText: 'Сегмент' }).textContent()).replace(/field_[0-9a-z]{4}/, 'KEY'),
      'СегментСписок: Малый, Средний, КрупныйKEY',
    );
    await fields.locator('[data-slot="custom-field-row"]', { hasText: 'Удалить меня' }).getByRole('button', { name: 'Удалить поле' }).click();
    await fields.getByRole('heading', { name: 'Поля (4)' }).waitFor();
    await toast(page, 'Поле удалено').waitFor();
    const defs = await until('the definitions reached the backend', async () => {
      const rows = (await stack.rows('CustomFieldDef')).sort((a, b) => Number(a.order) - Number(b.order));
      return rows.length === 4 ? rows : null;
    });
    assert.deepEqual(defs.map((row) => [row.label, row.type, row.options, row.order, row.entity]), [
      ['Источник лида', 'TEXT', null, 0, 'DEAL'],
      ['Сегмент', 'SELECT', 'Малый, Средний , ,Крупный', 1, 'DEAL'],
      ['Подписан NDA', 'CHECKBOX', null, 2, 'DEAL'],
      ['Мест', 'NUMBER', null, 3, 'DEAL'],
    ]);
    const key = (label: string) => String(defs.find((row) => row.label === label)?.fieldKey);
    assert.match(key('Источник лида'), /^field_[0-9a-z]{4}$/);
    await page.keyboard.press('Escape');

    await page.getByRole('button', { name: 'Новая сделка', exact: true }).click();
    const create = dialogTitled(page, 'Новая сделка');
    await create.getByLabel('Название').fill('Поставка станков');
    await create.getByLabel('Бюджет').fill('12 тыс');
    await create.getByRole('button', { name: 'Создать' }).click();
    await toast(page, 'Бюджет: введите число').waitFor();
    assert.equal(await create.isVisible(), true, 'a budget that is no number keeps the dialog open');

    await create.getByLabel('Бюджет').fill('1 500,5');
    await choose(page, create.getByRole('combobox', { name: 'Валюта' }), 'USD');
    await fillDate(create.locator('#deal-expected-close'), '2025-03-05');
    await create.getByLabel('Источник лида').fill('Выставка');
    await choose(page, create.getByRole('combobox', { name: 'Сегмент' }), 'Средний');
    await create.getByLabel('Подписан NDA').check();
    await create.getByLabel('Мест').fill('0');
    await stack.control('writes/clear', {});
    await create.getByRole('button', { name: 'Создать' }).click();
    await toast(page, 'Сделка создана').waitFor();
    await create.waitFor({ state: 'detached' });

    const [created] = await waitForUpload(stack, (ops) => ops.some((batch) => batch.some((op) => op.table === 'Deal')), 'the new deal').then(() =>
      opsFor('Deal'),
    );
    assert.deepEqual(created.map((op) => `${op.op} ${op.table}`).sort(), ['PUT Deal', 'PUT DealActivity'], 'the deal and its entry go in one upload');
    const dealId = created.find((op) => op.table === 'Deal')!.id;
    const stored = await until('the deal at the backend', () => backendRow('Deal', dealId));
    assert.equal(
      stored.customFields,
      JSON.stringify({ [key('Источник лида')]: 'Выставка', [key('Сегмент')]: 'Средний', [key('Подписан NDA')]: true, [key('Мест')]: 0 }),
    );
    assert.deepEqual([stored.budget, stored.budgetCurrency, stored.expectedCloseAt, stored.stageId, stored.closedAt ?? null], [
      1500.5, 'USD', '2025-03-05T00:00:00.000Z', STAGES[0].id, null,
    ]);

    // Edit: the stored values come back; unticking and emptying drop their keys.
    await card(page, 'Поставка станков').getByRole('button', { name: 'Редактировать' }).click();
    const edit = dialogTitled(page, 'Редактировать сделку');
    await until('the stored deal in the form', async () => (await edit.getByLabel('Название').inputValue()) === 'Поставка станков');
    assert.equal(await edit.getByLabel('Источник лида').inputValue(), 'Выставка');
    assert.equal(await edit.getByLabel('Мест').inputValue(), '0');
    assert.equal(await edit.getByLabel('Подписан NDA').isChecked(), true);
    assert.equal(await dateValue(edit.locator('#deal-expected-close')), '2025-03-05');
    assert.equal(await edit.getByRole('combobox', { name: 'Стадия' }).count(), 0, 'an existing deal changes stage on the board');
    await edit.getByLabel('Подписан NDA').uncheck();
    await edit.getByLabel('Источник лида').fill('');
    await edit.getByLabel('Бюджет').fill('');
    await edit.getByRole('button', { name: 'Сохранить' }).click();
    await toast(page, 'Сделка обновлена').waitFor();
    await until('the edit at the backend', async () => {
      const row = await backendRow('Deal', dealId);
      return row?.customFields === JSON.stringify({ [key('Сегмент')]: 'Средний', [key('Мест')]: 0 }) && row.budget === null && row;
    });

    // Created into a WON stage, a deal is closed as a move there would close it.
    await page.getByRole('button', { name: 'Новая сделка', exact: true }).click();
    const createWon = dialogTitled(page, 'Новая сделка');
    await createWon.getByLabel('Название').fill('Сразу выиграна');
    await choose(page, createWon.getByRole('combobox', { name: 'Стадия' }), 'Успех');
    await createWon.getByRole('button', { name: 'Создать' }).click();
    await toast(page, 'Сделка создана').waitFor();
    const [won] = await until('the won deal locally', async () => {
      const rows = await localRows<{ wonAt: string | null; closedAt: string | null; stageChangedAt: string }>(
        page,
        `SELECT wonAt, closedAt, stageChangedAt FROM "Deal" WHERE title = 'Сразу выиграна'`,
      );
      return rows.length === 1 ? rows : null;
    });
    assert.ok(won.closedAt && won.wonAt === won.closedAt && won.closedAt === won.stageChangedAt);
    await page.getByRole('button', { name: 'Закрытые' }).click();
    await card(page, 'Сразу выиграна').waitFor();
    app.assertNoPageErrors();
    await app.context.close();
  });
});

describe('detail panel', () => {
  const LOST_DEAL = uuid(1);

  it('keeps estimate lines, the lost reason and pinned notes, each reaching the backend', async () => {
    const app = await openDeals([
      { id: LOST_DEAL, title: 'Сорвалась', stageId: STAGES[3].id, closedAt: '2026-01-02T00:00:00.000Z', budgetCurrency: 'USD', lostReason: 'Цена' },
    ]);
    const { page } = app;
    await page.getByRole('button', { name: 'Закрытые' }).click();
    await card(page, 'Сорвалась').locator('[data-slot="deal-title"]').click();
    const panel = card(page, 'Сорвалась').locator('[data-slot="deal-detail-panel"]');
    await panel.waitFor();

    // Estimate: quantity rounds half up, the price reads a comma and group spaces, the total is always RUB.
    const estimate = panel.locator('[data-slot="deal-estimate"]');
    await estimate.getByPlaceholder('Позиция…').fill('Монтаж');
    await estimate.getByLabel('Кол-во').fill('2.5');
    await estimate.getByLabel('Цена').fill('1 000,5');
    await estimate.getByRole('button', { name: '+' }).click();
    await until('the inputs reset', async () => (await estimate.getByLabel('Кол-во').inputValue()) === '1');
    await estimate.getByPlaceholder('Позиция…').fill('Доставка');
    await estimate.getByLabel('Цена').fill('500');
    await estimate.getByRole('button', { name: '+' }).click();
    await until('the estimate total', async () => plain(await estimate.locator('h4').textContent()) === 'Смета · итого 3 502 RUB');
    assert.deepEqual((await estimate.locator('[data-slot="deal-estimate-line"]').allTextContents()).map(plain), ['Монтаж3 × 1 001', 'Доставка1 × 500']);
    const items = await until('the lines at the backend', async () => {
      const rows = (await stack.rows('DealItem')).filter((row) => row.dealId === LOST_DEAL);
      return rows.length === 2 ? rows.sort((a, b) => Number(a.order) - Number(b.order)) : null;
    });
    assert.deepEqual(items.map((row) => [row.name, row.quantity, row.price, row.order]), [
      ['Монтаж', 3, 1000.5, 0],
      ['Доставка', 1, 500, 1],
    ]);
    await estimate.locator('[data-slot="deal-estimate-line"]', { hasText: 'Доставка' }).getByRole('button', { name: 'Удалить позицию' }).click();
    await until('the line deleted at the backend', async () => (await stack.rows('DealItem')).length === 1);

    // Lost reason: the stored one fills the input; a chip saves its text, an emptied input saves NULL.
    const reason = panel.locator('[data-slot="lost-reason"]');
    assert.equal(await reason.getByPlaceholder('Своя причина…').inputValue(), 'Цена');
    await reason.getByRole('button', { name: 'Ушли к конкуренту' }).click();
    await until('the chip reason at the backend', async () => (await backendRow('Deal', LOST_DEAL))?.lostReason === 'Ушли к конкуренту');
    assert.equal(await reason.getByPlaceholder('Своя причина…').inputValue(), 'Ушли к конкуренту');
    await reason.getByPlaceholder('Своя причина…').fill('  ');
    await reason.getByPlaceholder('Своя причина…').press('Enter');
    await until('the emptied reason at the backend', async () => (await backendRow('Deal', LOST_DEAL))?.lostReason === null);

    // Notes: Enter adds, the author is the user's name; a pin puts the entry first; a note can be deleted.
    const feed = panel.locator('[data-slot="deal-feed"]');
    await feed.getByText('Событий пока нет.').waitFor();
    await feed.getByPlaceholder('Заметка по сделке…').fill('Первая заметка');
    await feed.getByPlaceholder('Заметка по сделке…').press('Enter');
    await feed.getByPlaceholder('Заметка по сделке…').fill('Вторая заметка');
    await feed.getByRole('button', { name: 'Добавить' }).click();
    const entries = feed.locator('[data-slot="deal-feed-entry"]');
    await until('two notes', async () => (await entries.count()) === 2);
    const author = await page.evaluate(() => (window as any).norvaneE2E.getUser().name as string);
    const lines = async () => (await entries.locator('p:first-child').allTextContents()).join('|');
    assert.equal(await lines(), `${author}: Вторая заметка|${author}: Первая заметка`);
    await entries.filter({ hasText: 'Первая заметка' }).getByRole('button', { name: 'Закрепить' }).click();
    await until('the pinned note first', async () => (await lines()) === `📌 ${author}: Первая заметка|${author}: Вторая заметка`);
    const notes = await until('the notes at the backend', async () => {
      const rows = (await stack.rows('DealActivity')).filter((row) => row.dealId === LOST_DEAL);
      return rows.length === 2 && rows.some((row) => row.isPinned === 1) ? rows : null;
    });
    assert.deepEqual(notes.map((row) => [row.type, row.message, row.isPinned]).sort(), [
      ['NOTE', 'Вторая заметка', 0],
      ['NOTE', 'Первая заметка', 1],
    ]);
    await entries.filter({ hasText: 'Вторая заметка' }).getByRole('button', { name: 'Удалить заметку' }).click();
    await until('the note deleted at the backend', async () => (await stack.rows('DealActivity')).length === 1);

    // Reopened, the deal's lost-reason box goes away.
    await card(page, 'Сорвалась').getByRole('button', { name: 'В работу' }).click();
    await page.getByRole('button', { name: 'Активные' }).click();
    const title = card(page, 'Сорвалась').locator('[data-slot="deal-title"]');
    await title.waitFor();
    // The board keeps the expanded card across views.
    if ((await title.getAttribute('aria-expanded')) !== 'true') await title.click();
    await card(page, 'Сорвалась').locator('[data-slot="deal-feed"]').waitFor();
    assert.equal(await card(page, 'Сорвалась').locator('[data-slot="lost-reason"]').count(), 0);
    app.assertNoPageErrors();
    await app.context.close();
  });
});

describe('team activity', () => {
  it('lists entries of every deal and opens the chosen deal in its view', async () => {
    const WON = uuid(2);
    const GONE = uuid(3);
    const app = await openDeals([
      { id: WON, title: 'Выигранная', stageId: STAGES[2].id, closedAt: '2026-01-02T00:00:00.000Z', wonAt: '2026-01-02T00:00:00.000Z' },
    ]);
    const { page } = app;
    const org = await orgIdOf(page);
    await seed('DealActivity', [
      { id: uuid(10), type: 'WON', message: 'Сделка выиграна', authorName: 'Олег', dealId: WON, isPinned: 0, createdAt: '2026-01-02T00:00:00.000Z' },
      { id: uuid(11), type: 'NOTE', message: 'старое', authorName: null, dealId: GONE, isPinned: 0, createdAt: '2026-01-01T00:00:00.000Z' },
    ], org);
    await until('the entries arrived', async () => (await localRows(page, `SELECT id FROM "DealActivity"`)).length === 2);

    await page.getByRole('button', { name: 'Активность', exact: true }).click();
    const dialog = dialogTitled(page, 'Активность команды');
    const entries = dialog.locator('[data-slot="team-activity-entry"]');
    await until('both entries', async () => (await entries.count()) === 2);
    const texts = (await entries.allTextContents()).map((text) => text.replace(/\d\d\.\d\d, \d\d:\d\d/, 'TIME'));
    assert.deepEqual(texts, ['ВыиграннаяTIMEВыиграна: Сделка выиграна · Олег', '— сделка удалена —TIMEЗаметка: старое']);

    await entries.first().click();
    await dialog.waitFor({ state: 'detached' });
    await until('the closed view', async () => (await page.getByRole('button', { name: 'Закрытые' }).getAttribute('aria-pressed')) === 'true');
    await card(page, 'Выигранная').locator('[data-slot="deal-detail-panel"]').waitFor();
    app.assertNoPageErrors();
    await app.context.close();
  });
});
