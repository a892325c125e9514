// The projects tab: create and search, the list with selection, bulk delete and the tasks panel,
// the board with drag and drop and the status select, the edit dialog, "from deal" and open requests.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { localRows } from '../lib/app';
import { backendRows, localDate, openTab, seedRows, texts, uuid, waitForUpload } from '../lib/production';
import { currentTab, until } from '../lib/shell';
import { startStack, type Stack } from '../lib/stack';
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

const project = (n: number, fields: Record<string, unknown> = {}) => ({
  id: uuid(n),
  name: `Проект ${String(n).padStart(3, '0')}`,
  status: 'ACTIVE',
  progress: 0,
  budget: 0,
  budgetCurrency: 'RUB',
  budgetOriginal: 0,
  createdAt: `2026-01-01T00:00:00.${String(n % 1000).padStart(3, '0')}Z`,
  updatedAt: '2026-01-01T00:00:00.000Z',
  ...fields,
});

const names = (page: Page) => texts(page, '[data-slot="project-row"] [data-slot="project-name"]');
const row = (page: Page, name: string) => page.locator('[data-slot="project-row"]').filter({ has: page.locator('[data-slot="project-name"]', { hasText: name }) });
const card = (page: Page, name: string) => page.locator('[data-slot="project-card"]').filter({ hasText: name });
const column = (page: Page, code: string) => page.locator(`[data-slot="project-board-column"][data-code="${code}"]`);
const dialogTitled = (page: Page, title: string) => page.getByRole('dialog').filter({ has: page.getByRole('heading', { name: title }) });

describe('projects list', () => {
  it('creates a project, searches, and deletes 120 selected projects as one transaction', async () => {
    const app = await openTab(stack, 'projects');
    const { page } = app;
    await page.getByText('Проектов пока нет').waitFor();
    await page.getByLabel('Новый проект…').fill('  Сайт «Вектор»  ');
    await page.getByLabel('Новый проект…').press('Enter');
    await until('the new project in the list', async () => (await names(page)).join('|') === 'Сайт «Вектор»');
    assert.equal(await page.getByLabel('Новый проект…').inputValue(), '');
    const created = await until('the upload of the new project', async () => [...(await backendRows(stack, 'Project')).values()][0]);
    assert.equal(created.name, 'Сайт «Вектор»');
    assert.equal(created.status, 'ACTIVE');
    assert.equal(created.budgetCurrency, 'RUB');
    assert.equal(created.createdAt, created.updatedAt);

    await seedRows(stack, page, 'Project', Array.from({ length: 121 }, (_, i) => project(i + 1)));
    await page.getByLabel('Поиск проектов…').fill('ПРОЕКТ 1');
    await until('the search', async () => (await names(page)).length === 22);
    await page.getByLabel('Поиск проектов…').fill('проект');
    await until('the batch', async () => (await names(page)).length === 121);
    await page.getByLabel('Выбрать все проекты').check();
    await page.getByLabel('Выбрать проект «Проект 121»').uncheck();
    await page.getByText('Выбрано: 120').waitFor();

    await stack.control('writes/clear', {});
    await page.getByRole('button', { name: 'Удалить', exact: true }).click();
    const confirm = dialogTitled(page, 'Удалить проекты (120)?');
    await confirm.getByText('Выбранные проекты и связанные с ними задачи будут удалены. Действие необратимо.').waitFor();
    await confirm.getByRole('button', { name: 'Удалить' }).click();
    const ops = await waitForUpload(stack, (all) => all.flat().length >= 120, 'the bulk delete upload');
    assert.equal(ops.length, 1, 'one transaction');
    assert.ok(ops[0].every((op) => op.op === 'DELETE' && op.table === 'Project'));
    await until('the backend kept two projects', async () => (await stack.rows('Project')).length === 2);
    await page.getByText('Выбрать все').waitFor();
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('shows a project\'s tasks, adds one, and jumps to the deal it was made from', async () => {
    const app = await openTab(stack, 'projects');
    const { page } = app;
    await seedRows(stack, page, 'Deal', [{ id: uuid(900), title: 'Поставка серверов', createdAt: '2026-01-01T00:00:00.000Z', updatedAt: '2026-01-01T00:00:00.000Z' }]);
    await seedRows(stack, page, 'Project', [project(1, { dealId: uuid(900) }), project(2)]);
    await seedRows(stack, page, 'Task', [
      { id: uuid(11), title: 'Готовая', status: 'DONE', priority: 'MEDIUM', projectId: uuid(1), createdAt: '2026-01-01T00:00:00.000Z', updatedAt: '2026-01-01T00:00:00.000Z' },
      { id: uuid(12), title: 'Подзадача', status: 'TODO', priority: 'MEDIUM', projectId: uuid(1), parentId: uuid(11), createdAt: '2026-01-02T00:00:00.000Z', updatedAt: '2026-01-02T00:00:00.000Z' },
    ]);
    await until('the task count', async () => (await row(page, 'Проект 001').locator('[data-slot="project-task-count"]').textContent()) === '2 задач');

    await row(page, 'Проект 001').locator('[data-slot="project-name"]').click();
    const panel = page.locator('[data-slot="project-tasks-panel"]');
    await until('the panel tasks, newest first', async () => (await texts(page, '[data-slot="project-task"]')).join('|') === 'Подзадача|Готовая');
    assert.match((await panel.locator('[data-slot="project-task"]').nth(1).locator('span').last().getAttribute('class')) ?? '', /line-through/);
    await stack.control('writes/clear', {});
    await panel.getByLabel('Новая задача в проект…').fill('Согласовать макет');
    await panel.getByLabel('Новая задача в проект…').press('Enter');
    const ops = await waitForUpload(stack, (all) => all.flat().some((op) => op.table === 'Task'), 'the new task upload');
    const put = ops.flat().find((op) => op.table === 'Task')!;
    assert.equal(put.data?.projectId, uuid(1));
    assert.equal(put.data?.status, 'TODO');
    await until('the panel shows it', async () => (await texts(page, '[data-slot="project-task"]'))[0] === 'Согласовать макет');

    // One project expanded at a time.
    await row(page, 'Проект 002').locator('[data-slot="project-name"]').click();
    await page.getByText('В проекте пока нет задач.').waitFor();
    assert.equal(await page.locator('[data-slot="project-tasks-panel"]').count(), 1);

    const badge = row(page, 'Проект 001').locator('[data-slot="project-deal-badge"]');
    assert.equal(await badge.getAttribute('title'), 'Из сделки: Поставка серверов');
    assert.equal(await row(page, 'Проект 002').locator('[data-slot="project-deal-badge"]').count(), 0);
    await badge.click();
    await until('the deals tab', async () => (await currentTab(page)) === 'deals');
    app.assertNoPageErrors();
    await app.context.close();
  });

  for (const zone of ['Europe/Moscow', 'America/Bogota']) {
    it(`keeps the chosen deadline through the edit dialog and marks overdue by the local date in ${zone}`, async () => {
      const app = await openTab(stack, 'projects', { timezoneId: zone });
      const { page } = app;
      const today = await localDate(page);
      const yesterday = await localDate(page, -1);
      await seedRows(stack, page, 'Company', [{ id: uuid(700), name: 'ООО Ромашка', createdAt: '2026-01-01T00:00:00.000Z', updatedAt: '2026-01-01T00:00:00.000Z' }]);
      await seedRows(stack, page, 'Project', [
        project(1, { dueDate: `${today}T00:00:00.000Z` }),
        project(2, { dueDate: `${yesterday}T00:00:00.000Z` }),
        project(3, { dueDate: `${yesterday}T00:00:00.000Z`, status: 'COMPLETED' }),
        project(4, { status: null, budget: 1500 }),
      ]);
      const overdue = async (name: string) => (await row(page, name).locator('[data-slot="project-overdue"]').count()) === 1;
      await until('the overdue mark', async () => overdue('Проект 002'));
      assert.deepEqual([await overdue('Проект 001'), await overdue('Проект 003')], [false, false], 'due today, or completed');
      assert.equal(await row(page, 'Проект 004').locator('[data-slot="project-status"]').textContent(), 'Активен');

      await row(page, 'Проект 004').getByRole('button', { name: 'Редактировать' }).click();
      const dialog = dialogTitled(page, 'Редактировать проект');
      await until('the dialog filled', async () => (await dialog.locator('#pr-budget').inputValue()) === '1500');
      await fillDate(dialog.locator('#pr-due'), '2026-03-29');
      await dialog.locator('#pr-budget').fill('12,5 руб');
      await dialog.getByRole('button', { name: 'Сохранить' }).click();
      await page.getByText('Бюджет: введите число').waitFor();
      assert.equal(await dialog.isVisible(), true, 'a budget that is no number is refused, the dialog stays');

      await dialog.locator('#pr-budget').fill('1 234,5');
      await dialog.getByRole('combobox', { name: 'Компания' }).click();
      await page.getByRole('option', { name: 'ООО Ромашка' }).click();
      await stack.control('writes/clear', {});
      await dialog.locator('#pr-name').press('Control+Enter');
      await dialog.waitFor({ state: 'hidden' });
      const saved = await until('the saved project', async () => {
        const stored = (await backendRows(stack, 'Project')).get(uuid(4));
        return stored?.dueDate === '2026-03-29T00:00:00.000Z' && stored;
      });
      assert.equal(saved.budget, 1234.5);
      assert.equal(saved.budgetOriginal, 1234.5);
      assert.equal(saved.companyId, uuid(700));
      assert.equal(saved.status, null, 'an untouched status is not written; an absent one reads as active');

      await row(page, 'Проект 004').getByRole('button', { name: 'Редактировать' }).click();
      await until('the stored date shown again', async () => (await dateValue(dialog.locator('#pr-due'))) === '2026-03-29');
      await fillDate(dialog.locator('#pr-due'), '');
      await dialog.getByRole('button', { name: 'Сохранить' }).click();
      await until('the cleared deadline', async () => (await backendRows(stack, 'Project')).get(uuid(4))?.dueDate === null);
      app.assertNoPageErrors();
      await app.context.close();
    });
  }
});

describe('projects board', () => {
  it('moves a card by drag and drop and by its status select, and keeps the layout per device', async () => {
    const app = await openTab(stack, 'projects');
    const { page } = app;
    await seedRows(stack, page, 'Project', [project(1, { status: null }), project(2, { status: 'ON_HOLD', progress: 40 }), project(3, { status: 'LEGACY' })]);
    await page.getByRole('button', { name: 'Доска' }).click();
    assert.equal(await page.evaluate(() => localStorage.getItem('norvane.projects.layout')), 'board');
    await column(page, 'ACTIVE').locator('[data-slot="project-card"]').first().waitFor();
    assert.deepEqual(await texts(page, '[data-slot="project-column-count"]'), ['1', '1', '0', '0']);
    assert.equal(await page.locator('[data-slot="project-card"]').filter({ hasText: 'Проект 003' }).count(), 0, 'an unknown status has no column');
    assert.match((await card(page, 'Проект 002').textContent()) ?? '', /40%/);

    await stack.control('writes/clear', {});
    // A drop on its own column writes nothing.
    await card(page, 'Проект 001').dragTo(column(page, 'ACTIVE'));
    await card(page, 'Проект 001').dragTo(column(page, 'COMPLETED'));
    await column(page, 'COMPLETED').locator('[data-slot="project-card"]').filter({ hasText: 'Проект 001' }).waitFor();
    const ops = await waitForUpload(stack, (all) => all.length >= 1, 'the drop upload');
    assert.deepEqual(ops.flat().map((op) => [op.op, op.id, op.data?.status]), [['PATCH', uuid(1), 'COMPLETED']]);

    await card(page, 'Проект 002').getByLabel('Статус проекта').selectOption('ARCHIVED');
    await column(page, 'ARCHIVED').locator('[data-slot="project-card"]').filter({ hasText: 'Проект 002' }).waitFor();
    await until('the status upload', async () => (await backendRows(stack, 'Project')).get(uuid(2))?.status === 'ARCHIVED');

    // An open request (here from the palette) shows the list with the project expanded; the stored layout stays.
    await page.keyboard.press('Control+k');
    const palette = page.getByRole('dialog', { name: 'Командная палитра' });
    await palette.getByRole('textbox').fill('Проект 002');
    await palette.getByRole('option').filter({ hasText: 'Проект 002' }).first().click();
    await palette.waitFor({ state: 'detached' });
    await row(page, 'Проект 002').locator('[data-slot="project-tasks-panel"]').waitFor();
    assert.equal(await page.locator('[data-slot="project-board"]').count(), 0);
    assert.equal(await page.evaluate(() => localStorage.getItem('norvane.projects.layout')), 'board');

    app.assertNoPageErrors();
    await app.context.close();
  });
});
