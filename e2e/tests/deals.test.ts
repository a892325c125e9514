// The deals board (columns, summary, drag and drop, quick moves, bulk actions, filters, open requests,
// CSV exchange) and the pipelines tab with the stage editor.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { localRows } from '../lib/app';
import { deleteRows } from '../lib/records';
import { STAGES, columnTitles, dealCard, dealColumn, dealsScreen, dragCard, openDeals, seedDeals, seedPipeline } from '../lib/deals';
import { plain, sidebarEntry, until } from '../lib/shell';
import { startStack, type Stack } from '../lib/stack';
import { userIdOf, uuid, waitForUpload, writtenOps } from '../lib/tasks';

let stack: Stack;

before(async () => {
  stack = await startStack({ seed: 'empty' });
});

after(async () => {
  await stack?.stop();
});

beforeEach(async () => {
  await stack.control('reset', { seed: 'empty' });
});

const dialogTitled = (page: Page, title: string) => page.getByRole('dialog').filter({ has: page.getByRole('heading', { name: title }) });

const summary = async (page: Page) => plain(await page.locator('[data-slot="deals-summary"]').textContent());
const columnText = async (page: Page, stageId: string, slot: string) => plain(await dealColumn(page, stageId).locator(`[data-slot="${slot}"]`).textContent());

async function backendDeal(id: string): Promise<Record<string, unknown> | undefined> {
  return (await stack.rows('Deal')).find((row) => row.id === id);
}

const daysAgo = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();

describe('board', () => {
  it('draws the columns and the money summary of both views', async () => {
    const app = await openDeals(stack);
    const { page } = app;
    await seedPipeline(stack, page, 'p-main', STAGES);
    await seedPipeline(stack, page, 'p-side', [{ id: 's-side', name: 'Пилот', type: 'OPEN', order: 0, probability: 0.9 }], {
      isDefault: 0, name: 'Партнёры', order: 1,
    });
    await seedDeals(stack, page, [
      { id: uuid(1), title: 'Станки', stageId: 's-new', budget: 100000 },
      { id: uuid(2), title: 'Лицензии', stageId: 's-talk', budget: 2000, budgetCurrency: 'USD' },
      { id: uuid(3), title: 'Сервис', stageId: 's-talk', budget: 50000, budgetCurrency: null },
      { id: uuid(4), title: 'Пилот партнёра', stageId: 's-side', pipelineId: 'p-side', budget: 10000 },
      { id: uuid(5), title: 'Победа', stageId: 's-won', budget: 7000, closedAt: daysAgo(1), wonAt: daysAgo(1) },
      { id: uuid(6), title: 'Неудача', stageId: 's-lost', budget: 3000, closedAt: daysAgo(1) },
    ]);
    await until('the open columns', async () => (await columnTitles(page, 's-talk')).length === 2);
    assert.deepEqual(await columnTitles(page, 's-new'), ['Станки']);
    assert.equal(await dealColumn(page, 's-won').count(), 0, 'closed stages are not columns of the open view');
    assert.equal(await columnText(page, 's-talk', 'deal-column-count'), '2');
    assert.equal(await columnText(page, 's-talk', 'deal-column-sum'), '50 000 RUB · 2 000 USD');
    // The other pipeline's deal counts in the summary at weight 0, but stands in no column.
    assert.equal(
      await summary(page),
      'Открытых: 4 · сумма 160 000 RUB · 2 000 USD · прогноз ≈ 35 000 RUB · 1 000 USD',
    );
    assert.equal(await dealCard(page, 'Пилот партнёра').count(), 0);
    assert.equal(plain(await dealCard(page, 'Станки').locator('[data-slot="deal-probability"]').textContent()), '10%');

    await page.getByRole('button', { name: 'Закрытые' }).click();
    await until('the closed columns', async () => (await columnTitles(page, 's-won')).join() === 'Победа');
    assert.deepEqual(await columnTitles(page, 's-lost'), ['Неудача']);
    assert.equal(await dealColumn(page, 's-new').count(), 0);
    assert.equal(await summary(page), 'Закрытых: 2 · сумма 10 000 RUB');
    assert.equal(plain(await dealCard(page, 'Победа').locator('[data-slot="deal-outcome"]').textContent()), 'Выиграна');
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('moves a card by drag and drop with its feed entry in one upload, then wins, loses and reopens it', async () => {
    const app = await openDeals(stack);
    const { page } = app;
    await seedPipeline(stack, page, 'p-main', STAGES);
    await seedDeals(stack, page, [{ id: uuid(1), title: 'Станки', stageId: 's-new', budget: 1000, lostReason: 'Цена' }]);
    await dealCard(page, 'Станки').waitFor();

    await stack.control('writes/clear', {});
    await dragCard(page, 'Станки', dealColumn(page, 's-talk'));
    const ops = await waitForUpload(stack, (o) => o.flat().some((op) => op.table === 'DealActivity'), 'the drop');
    assert.equal(ops.length, 1, 'the move and its entry are one transaction');
    const [patch, entry] = ops[0];
    assert.deepEqual([patch.op, patch.table, patch.id, patch.data?.stageId], ['PATCH', 'Deal', uuid(1), 's-talk']);
    assert.deepEqual([entry.op, entry.data?.type, entry.data?.message, entry.data?.authorName, entry.data?.dealId], [
      'PUT', 'STAGE_CHANGED', '→ Переговоры', 'Анна Соколова', uuid(1),
    ]);
    assert.deepEqual(await columnTitles(page, 's-talk'), ['Станки']);
    assert.ok((await app.toasts()).includes('→ Переговоры|'));

    // A drop on its own column writes nothing.
    await stack.control('writes/clear', {});
    await dragCard(page, 'Станки', dealColumn(page, 's-talk'));
    await dealCard(page, 'Станки').getByRole('button', { name: 'Выиграна' }).click();
    await until('won', async () => (await backendDeal(uuid(1)))?.wonAt);
    const afterWin = await writtenOps(stack);
    assert.equal(afterWin.length, 1, 'only the win was sent');
    assert.equal(await dealCard(page, 'Станки').count(), 0, 'the card leaves the open view');
    const won = await backendDeal(uuid(1));
    assert.equal(won?.closedAt, won?.wonAt);

    await page.getByRole('button', { name: 'Закрытые' }).click();
    await dealColumn(page, 's-won').locator('[data-slot="deal-card"]').first().waitFor();
    // In the closed view a card moves between the WON and LOST columns.
    await dragCard(page, 'Станки', dealColumn(page, 's-lost'));
    await until('lost', async () => (await backendDeal(uuid(1)))?.stageId === 's-lost');
    const lost = await backendDeal(uuid(1));
    assert.equal(lost?.wonAt, null);
    assert.ok(lost?.closedAt);

    await dealCard(page, 'Станки').getByRole('button', { name: 'В работу' }).click();
    await until('reopened', async () => (await backendDeal(uuid(1)))?.stageId === 's-new');
    const reopened = await backendDeal(uuid(1));
    assert.deepEqual([reopened?.wonAt, reopened?.closedAt, reopened?.lostReason], [null, null, 'Цена']);
    const feed = await localRows<{ type: string; message: string }>(page, 'SELECT type, message FROM "DealActivity" WHERE dealId = ? ORDER BY createdAt', [uuid(1)]);
    assert.deepEqual(feed.map((row) => `${row.type} ${row.message}`), [
      'STAGE_CHANGED → Переговоры', 'WON Сделка выиграна', 'LOST Сделка проиграна', 'STAGE_CHANGED → Новая',
    ]);
    assert.ok((await app.toasts()).includes('Сделка возвращена в работу|'));

    await page.getByRole('button', { name: 'Активные' }).click();
    await dealCard(page, 'Станки').getByRole('button', { name: 'Проиграна' }).click();
    await until('lost from the card', async () => (await backendDeal(uuid(1)))?.stageId === 's-lost');
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('moves and deletes 250 selected deals, each in one upload transaction', async () => {
    const app = await openDeals(stack);
    const { page } = app;
    await seedPipeline(stack, page, 'p-main', STAGES);
    const batch = Array.from({ length: 250 }, (_, i) => ({ id: uuid(i + 1), title: `Пакет ${String(i + 1).padStart(3, '0')}`, stageId: 's-new' }));
    await seedDeals(stack, page, [...batch, { id: uuid(900), title: 'Другая', stageId: 's-new' }]);
    await page.getByLabel('Поиск сделок…').fill('пакет');
    await until('the search', async () => plain(await dealColumn(page, 's-new').locator('[data-slot="deal-column-count"]').textContent()) === '250');

    // The column draws only the cards near the view: tick each drawn one, scroll it into view, repeat.
    const selectAll = async (stageId: string) => {
      await page.evaluate(async (id) => {
        const column = document.querySelector(`[data-slot="deal-column"][data-stage-id="${id}"]`)!;
        for (let round = 0; round < 2000; round += 1) {
          const box = column.querySelector<HTMLInputElement>('input[aria-label="Выбрать сделку"]:not(:checked)');
          if (!box) break;
          box.scrollIntoView({ block: 'center' });
          box.click();
          await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        }
      }, stageId);
      await page.getByText('Выбрано: 250').waitFor();
    };
    await selectAll('s-new');
    await page.getByLabel('Поиск сделок…').fill('');
    await page.getByText('Выбрано: 250').waitFor();

    await stack.control('writes/clear', {});
    await page.getByLabel('Переместить на стадию').selectOption('s-talk');
    const moveOps = await waitForUpload(stack, (ops) => ops.flat().length >= 500, 'the bulk move upload');
    assert.equal(moveOps.length, 1, 'one transaction');
    const patches = moveOps[0].filter((op) => op.table === 'Deal');
    assert.deepEqual(new Set(patches.map((op) => `${op.op} ${op.data?.stageId}`)), new Set(['PATCH s-talk']));
    assert.deepEqual(new Set(patches.map((op) => op.id)), new Set(batch.map((deal) => deal.id)));
    assert.equal(moveOps[0].filter((op) => op.table === 'DealActivity').length, 250);
    assert.ok((await app.toasts()).includes('Перемещено сделок: 250|'));
    assert.equal(await page.locator('[data-slot="deal-selection-bar"]').count(), 0, 'the selection is cleared');

    await page.getByLabel('Поиск сделок…').fill('пакет');
    await until('moved', async () => plain(await dealColumn(page, 's-talk').locator('[data-slot="deal-column-count"]').textContent()) === '250');
    await selectAll('s-talk');
    await stack.control('writes/clear', {});
    await page.locator('[data-slot="deal-selection-bar"]').getByRole('button', { name: 'Удалить' }).click();
    const deleteOps = await waitForUpload(stack, (ops) => ops.flat().length >= 250, 'the bulk delete upload');
    assert.equal(deleteOps.length, 1, 'one transaction');
    assert.ok(deleteOps[0].every((op) => op.op === 'DELETE' && op.table === 'Deal'));
    await until('the backend kept only the other deal', async () => (await stack.rows('Deal')).length === 1);
    assert.ok((await app.toasts()).includes('Удалено сделок: 250|'));
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('counts and moves only the selected deals that still exist', async () => {
    const app = await openDeals(stack);
    const { page } = app;
    await seedPipeline(stack, page, 'p-main', STAGES);
    await seedDeals(stack, page, [{ id: uuid(1), title: 'Первая', stageId: 's-new' }, { id: uuid(2), title: 'Вторая', stageId: 's-new' }]);
    for (const title of ['Первая', 'Вторая']) await dealCard(page, title).getByLabel('Выбрать сделку').check();
    await page.getByText('Выбрано: 2').waitFor();
    await deleteRows(stack, page, 'Deal', [uuid(2)]);
    await page.getByText('Выбрано: 1').waitFor();

    await stack.control('writes/clear', {});
    await page.getByLabel('Переместить на стадию').selectOption('s-talk');
    const ops = await waitForUpload(stack, (o) => o.flat().some((op) => op.table === 'DealActivity'), 'the bulk move');
    assert.deepEqual(ops.flat().map((op) => `${op.op} ${op.table} ${op.table === 'Deal' ? op.id : op.data?.dealId}`), [
      `PATCH Deal ${uuid(1)}`, `PUT DealActivity ${uuid(1)}`,
    ]);
    assert.ok((await app.toasts()).includes('Перемещено сделок: 1|'));
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('filters by search and chips, counting the chips over the whole view', async () => {
    const app = await openDeals(stack);
    const { page } = app;
    const me = await userIdOf(page);
    await seedPipeline(stack, page, 'p-main', STAGES);
    const organizationId = await page.evaluate(() => (window as any).norvaneE2E.getUser().organizationId as string);
    await stack.control('rows', { table: 'Company', organizationId, rows: [{ id: 'c-1', name: 'ООО Ромашка' }] });
    await stack.control('rows', { table: 'Contact', organizationId, rows: [{ id: 'ct-1', firstName: 'Пётр', lastName: 'Лютиков' }] });
    await seedDeals(stack, page, [
      { id: uuid(1), title: 'Застрявшая', stageId: 's-new', stageChangedAt: daysAgo(20), ownerId: me },
      { id: uuid(2), title: 'Просроченная', stageId: 's-new', expectedCloseAt: '2020-03-05T00:00:00.000Z' },
      { id: uuid(3), title: 'С компанией', stageId: 's-talk', companyId: 'c-1', contactId: 'ct-1', stageChangedAt: daysAgo(9.5) },
    ]);
    await until('three cards', async () => (await page.locator('[data-slot="deal-card"]').count()) === 3);
    assert.equal(plain(await dealCard(page, 'С компанией').locator('[data-slot="deal-idle"]').textContent()), '⏳ 9 дн');
    const close = dealCard(page, 'Просроченная').locator('[data-slot="deal-close-date"]');
    assert.equal(plain(await close.textContent()), '📅 05 мар.');
    assert.equal(await close.getAttribute('title'), 'Ожидаемая дата закрытия просрочена');

    await page.getByLabel('Поиск сделок…').fill('ромашка');
    await until('found by company', async () => (await page.locator('[data-slot="deal-card"]').count()) === 1);
    await page.getByLabel('Поиск сделок…').fill('лютиков');
    await until('not by contact', async () => (await page.locator('[data-slot="deal-card"]').count()) === 0);
    assert.equal(await summary(page), 'Открытых: 0 · сумма 0 RUB · прогноз ≈ 0 RUB');
    await page.getByLabel('Поиск сделок…').fill('');

    const overdue = page.locator('[data-slot="chip-overdue"]');
    const stuck = page.locator('[data-slot="chip-stuck"]');
    assert.equal(plain(await overdue.textContent()), '📅 Просрочено 1');
    assert.equal(plain(await stuck.textContent()), '⏳ Застрявшие 1');
    await overdue.click();
    await until('only overdue', async () => (await page.locator('[data-slot="deal-title"]').allTextContents()).join() === 'Просроченная');
    assert.equal(plain(await stuck.textContent()), '⏳ Застрявшие 1', 'counts stay over the whole view');
    await overdue.click();
    await stuck.click();
    await until('only stuck', async () => (await page.locator('[data-slot="deal-title"]').allTextContents()).join() === 'Застрявшая');
    await stuck.click();
    await page.locator('[data-slot="chip-mine"]').click();
    await until('only mine', async () => (await page.locator('[data-slot="deal-title"]').allTextContents()).join() === 'Застрявшая');
    await page.locator('[data-slot="chip-mine"]').click();

    // A chip's filter ends when the chip is hidden: in the closed view...
    await overdue.click();
    await until('only overdue', async () => (await page.locator('[data-slot="deal-title"]').allTextContents()).join() === 'Просроченная');
    await page.getByRole('button', { name: 'Закрытые' }).click();
    await until('the closed view', async () => (await dealsScreen(page).getAttribute('data-view')) === 'closed');
    assert.equal(await overdue.count(), 0, 'no overdue chip in the closed view');
    assert.equal(await stuck.count(), 0);
    await page.getByRole('button', { name: 'Активные' }).click();
    await until('every open deal again', async () => (await page.locator('[data-slot="deal-card"]').count()) === 3);
    assert.equal(await overdue.getAttribute('aria-pressed'), 'false', 'the chip comes back off');
    // ...and when its count drops to 0 after a drag.
    await stuck.click();
    await until('only stuck', async () => (await page.locator('[data-slot="deal-title"]').allTextContents()).join() === 'Застрявшая');
    await dragCard(page, 'Застрявшая', dealColumn(page, 's-talk'));
    await until('no stuck chip and every open deal', async () =>
      (await stuck.count()) === 0 && (await page.locator('[data-slot="deal-card"]').count()) === 3);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('opens a deal from the palette and from the team feed, switching the view', async () => {
    const app = await openDeals(stack);
    const { page } = app;
    await seedPipeline(stack, page, 'p-main', STAGES);
    await seedDeals(stack, page, [
      { id: uuid(1), title: 'Открытая сделка', stageId: 's-talk' },
      { id: uuid(2), title: 'Закрытая сделка', stageId: 's-won', closedAt: daysAgo(2), wonAt: daysAgo(2) },
    ]);
    const organizationId = await page.evaluate(() => (window as any).norvaneE2E.getUser().organizationId as string);
    await stack.control('rows', {
      table: 'DealActivity',
      organizationId,
      rows: [{ id: uuid(50), type: 'WON', message: 'Сделка выиграна', isPinned: 0, dealId: uuid(2), createdAt: daysAgo(2) }],
    });
    await until('the entry arrived', async () => (await localRows(page, 'SELECT id FROM "DealActivity"')).length === 1);

    await page.getByRole('button', { name: 'Активность' }).click();
    const feed = dialogTitled(page, 'Активность команды');
    await feed.getByRole('button').filter({ hasText: 'Закрытая сделка' }).click();
    await feed.waitFor({ state: 'detached' });
    await page.locator(`[data-slot="deal-card"][data-deal-id="${uuid(2)}"][data-expanded]`).waitFor();
    assert.equal(await dealsScreen(page).getAttribute('data-view'), 'closed');

    await page.keyboard.press('Control+k');
    const palette = page.getByRole('dialog', { name: 'Командная палитра' });
    await palette.getByRole('textbox').fill('Открытая');
    await palette.getByRole('option').filter({ hasText: 'Открытая сделка' }).first().click();
    await page.locator(`[data-slot="deal-card"][data-deal-id="${uuid(1)}"][data-expanded]`).waitFor();
    assert.equal(await dealsScreen(page).getAttribute('data-view'), 'open');
    assert.equal(await page.locator('[data-slot="deal-card"][data-expanded]').count(), 1, 'one card expanded at a time');
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('imports deals from CSV into the first stage and exports the shown deals', async () => {
    const app = await openDeals(stack);
    const { page } = app;
    await seedPipeline(stack, page, 'p-main', STAGES);
    await seedDeals(stack, page, [{ id: uuid(1), title: 'Старая', stageId: 's-talk', budget: 10 }]);
    await page.getByRole('button', { name: 'Импорт' }).click();
    let dialog = dialogTitled(page, 'Импорт сделок из CSV');
    const bad = 'Название;Бюджет\nПервая;abc\n';
    await dialog.locator('input[type="file"]').setInputFiles({ name: 'deals.csv', mimeType: 'text/csv', buffer: Buffer.from(bad) });
    await dialog.getByRole('button', { name: 'Импортировать' }).click();
    await until('the refusal', async () => (await app.toasts()).includes('Бюджет «abc» — не число (сделка «Первая»)|'));
    assert.equal((await stack.rows('Deal')).length, 1, 'nothing was written');
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });

    await page.getByRole('button', { name: 'Импорт' }).click();
    dialog = dialogTitled(page, 'Импорт сделок из CSV');
    const text = '\ufeffНазвание;Бюджет;Описание;Комментарий\nПервая;1 234,5;о первой;\nВторая;;;к второй\n;5;;\n';
    await dialog.locator('input[type="file"]').setInputFiles({ name: 'deals.csv', mimeType: 'text/csv', buffer: Buffer.from(text) });
    await dialog.getByRole('button', { name: 'Импортировать' }).click();
    await dialog.waitFor({ state: 'detached' });
    await until('both deals uploaded', async () => (await stack.rows('Deal')).length === 3);
    const rows = await stack.rows('Deal');
    const first = rows.find((row) => row.title === 'Первая');
    const second = rows.find((row) => row.title === 'Вторая');
    assert.deepEqual([first?.budget, first?.budgetCurrency, first?.description, first?.stageId, first?.pipelineId], [1234.5, 'RUB', 'о первой', 's-new', 'p-main']);
    assert.deepEqual([second?.budget, second?.comment, second?.closedAt], [null, 'к второй', null]);
    await until('both cards', async () => (await columnTitles(page, 's-new')).length === 2);

    await page.getByLabel('Поиск сделок…').fill('перв');
    await until('the filter', async () => (await page.locator('[data-slot="deal-card"]').count()) === 1);
    const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Экспорт' }).click()]);
    assert.equal(download.suggestedFilename(), 'deals.csv');
    const exported = await readFile((await download.path()) ?? '', 'utf8');
    assert.equal(exported, '\ufeffНазвание,Бюджет,Валюта,Компания,Ответственный,Стадия\nПервая,1234.5,RUB,,Анна Соколова,Новая');
    app.assertNoPageErrors();
    await app.context.close();
  });
});

describe('pipelines', () => {
  const pipelineRow = (page: Page, name: string) => page.locator('[data-slot="pipeline-row"]').filter({ has: page.locator('[data-slot="pipeline-name"]', { hasText: name }) });

  it('creates the first pipeline with its stage, makes another default and guards deletion', async () => {
    const app = await openDeals(stack);
    const { page } = app;
    await dealsScreen(page).getByText('Воронка ещё не синхронизирована').waitFor();
    await sidebarEntry(page, 'pipelines').click();
    await page.getByText('Воронок пока нет').waitFor();

    await page.getByRole('button', { name: 'Воронка' }).click();
    await page.getByPlaceholder('Название воронки').fill('Продажи');
    // Escape closes the create row as "Отмена" does, keeping the typed name.
    await page.getByPlaceholder('Название воронки').press('Escape');
    await page.getByPlaceholder('Название воронки').waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Воронка' }).click();
    assert.equal(await page.getByPlaceholder('Название воронки').inputValue(), 'Продажи');
    await page.getByPlaceholder('Название воронки').press('Enter');
    await pipelineRow(page, 'Продажи').waitFor();
    assert.equal(plain(await pipelineRow(page, 'Продажи').locator('[data-slot="pipeline-counts"]').textContent()), '1 стадий · 0 сделок');
    await pipelineRow(page, 'Продажи').getByText('по умолчанию').waitFor();
    await until('uploaded', async () => (await stack.rows('Stage')).length === 1);
    const [stage] = await stack.rows('Stage');
    assert.deepEqual([stage.name, stage.type, stage.order, stage.color], ['Новая', 'OPEN', 0, '#94a3b8']);
    const last = pipelineRow(page, 'Продажи').getByRole('button', { name: 'Удалить' });
    assert.equal(await last.getAttribute('title'), 'Последнюю воронку удалить нельзя');
    assert.ok(await last.isDisabled());

    await page.getByRole('button', { name: 'Воронка' }).click();
    await page.getByPlaceholder('Название воронки').fill('Партнёры');
    await page.getByRole('button', { name: 'Создать' }).click();
    await pipelineRow(page, 'Партнёры').waitFor();
    assert.equal(await pipelineRow(page, 'Партнёры').getByText('по умолчанию').count(), 0);

    // A deal in the first pipeline blocks its deletion.
    await seedDeals(stack, page, [{ id: uuid(1), title: 'Сделка', stageId: stage.id as string }], stage.pipelineId as string);
    const blocked = pipelineRow(page, 'Продажи').getByRole('button', { name: 'Удалить' });
    await until('blocked', async () => (await blocked.getAttribute('title')) === 'Сначала перенесите сделки');

    await stack.control('writes/clear', {});
    await pipelineRow(page, 'Партнёры').getByRole('button', { name: 'Сделать воронкой по умолчанию' }).click();
    await pipelineRow(page, 'Партнёры').getByText('по умолчанию').waitFor();
    const ops = await waitForUpload(stack, (o) => o.flat().filter((op) => op.table === 'Pipeline').length >= 2, 'make default');
    assert.equal(ops.length, 1, 'one transaction');
    assert.equal(await pipelineRow(page, 'Продажи').getByText('по умолчанию').count(), 0);
    assert.equal(await page.locator('[data-slot="pipeline-row"]').first().getAttribute('data-pipeline-id'), (await stack.rows('Pipeline')).find((p) => p.name === 'Партнёры')?.id);

    // Renaming to blanks keeps the editor open and writes nothing.
    await pipelineRow(page, 'Партнёры').getByRole('button', { name: 'Переименовать' }).click();
    await page.getByLabel('Название воронки').fill('   ');
    await page.getByLabel('Название воронки').press('Enter');
    assert.equal(await page.getByLabel('Название воронки').count(), 1);
    await page.getByLabel('Название воронки').fill('Партнёрские');
    await page.getByLabel('Название воронки').press('Enter');
    await pipelineRow(page, 'Партнёрские').waitFor();

    await pipelineRow(page, 'Партнёрские').getByRole('button', { name: 'Удалить' }).click();
    const confirm = dialogTitled(page, 'Удалить воронку?');
    await confirm.getByText('Вместе с ней удалятся её стадии. Действие необратимо.').waitFor();
    await confirm.getByRole('button', { name: 'Удалить' }).click();
    await until('deleted', async () => (await stack.rows('Pipeline')).length === 1);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('edits stages: add, rename with Escape and Enter, reorder and the type lock', async () => {
    const app = await openDeals(stack);
    const { page } = app;
    await seedPipeline(stack, page, 'p-main', STAGES.slice(0, 2));
    await seedDeals(stack, page, [{ id: uuid(1), title: 'Закрытая', stageId: 's-talk', closedAt: daysAgo(1) }]);
    await page.getByRole('button', { name: 'Колонки' }).click();
    const dialog = dialogTitled(page, 'Колонки доски сделок');
    const row = (id: string) => dialog.locator(`[data-slot="stage-row"][data-stage-id="${id}"]`);
    await row('s-talk').waitFor();

    // A stage holding only a closed deal is still locked.
    assert.ok(await row('s-talk').getByLabel('Тип колонки').isDisabled());
    assert.equal(await row('s-talk').getByLabel('Тип колонки').getAttribute('title'), 'Нельзя менять тип: в колонке есть сделки');
    assert.equal(await row('s-talk').getByRole('button', { name: 'Удалить колонку' }).getAttribute('title'), 'В колонке есть сделки');
    assert.ok(!(await row('s-new').getByLabel('Тип колонки').isDisabled()));

    const name = row('s-new').getByLabel('Название колонки');
    await name.fill('Черновик');
    await name.press('Escape');
    assert.equal(await name.inputValue(), 'Новая');
    await dialog.waitFor();
    await name.fill('  Первый контакт ');
    await name.press('Enter');
    await until('renamed', async () => (await stack.rows('Stage')).find((s) => s.id === 's-new')?.name === 'Первый контакт');

    await dialog.locator('#stage-name').fill('Согласование');
    await dialog.locator('#stage-name').press('Enter');
    await until('added', async () => (await stack.rows('Stage')).length === 3);
    const added = (await stack.rows('Stage')).find((s) => s.name === 'Согласование');
    assert.deepEqual([added?.order, added?.type, added?.pipelineId], [2, 'OPEN', 'p-main']);
    assert.ok(await row(added?.id as string).getByRole('button', { name: 'Ниже' }).isDisabled());

    await row('s-new').getByRole('button', { name: 'Ниже' }).click();
    await until('reordered', async () => {
      const stages = await stack.rows('Stage');
      return stages.find((s) => s.id === 's-new')?.order === 1 && stages.find((s) => s.id === 's-talk')?.order === 0;
    });
    const ids = await dialog.locator('[data-slot="stage-row"]').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-stage-id')));
    assert.deepEqual(ids, ['s-talk', 's-new', added?.id]);

    await row('s-new').getByLabel('Тип колонки').selectOption('WON');
    await until('typed', async () => (await stack.rows('Stage')).find((s) => s.id === 's-new')?.type === 'WON');
    await row(added?.id as string).getByRole('button', { name: 'Удалить колонку' }).click();
    await until('deleted', async () => (await stack.rows('Stage')).length === 2);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    assert.deepEqual(
      await dealsScreen(page).locator('[data-slot="deal-column"]').evaluateAll((cols) => cols.map((c) => c.getAttribute('data-stage-id'))),
      ['s-talk'],
    );
    app.assertNoPageErrors();
    await app.context.close();
  });
});
