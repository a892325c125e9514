// Timesheets, task templates, the calendar and the workload tab against the devstack.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { localRows } from '../lib/app';
import { backendRows, localDate, openTab, orgIdOf, seedRows, texts, userIdOf, uuid, waitForUpload } from '../lib/production';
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

const AT = '2026-01-01T00:00:00.000Z';
const EXECUTOR = { email: 'executor@demo.norvane.test', password: 'demo1234' };
const dialogTitled = (page: Page, title: string) => page.getByRole('dialog').filter({ has: page.getByRole('heading', { name: title }) });
const task = (n: number, fields: Record<string, unknown> = {}) => ({
  id: uuid(n),
  title: `Задача ${n}`,
  status: 'TODO',
  priority: 'MEDIUM',
  createdAt: `2026-01-01T00:00:${String(n).padStart(2, '0')}.000Z`,
  updatedAt: AT,
  ...fields,
});
const isoDaysAgo = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();

describe('timesheets', () => {
  it('sums periods, groups by day and project, exports CSV, and adds and edits entries', async () => {
    const app = await openTab(stack, 'timesheets', { timezoneId: 'America/Bogota' });
    const { page } = app;
    const userId = await userIdOf(page);
    await seedRows(stack, page, 'Project', [{ id: uuid(1), name: 'Сайт', status: 'ACTIVE', createdAt: AT, updatedAt: AT }]);
    await seedRows(stack, page, 'Task', [task(10, { title: 'Вёрстка', projectId: uuid(1) }), task(11, { title: 'Звонок' })]);
    const log = (n: number, fields: Record<string, unknown>) => ({ id: uuid(n), durationSeconds: 3600, isManual: 0, userId, createdAt: AT, updatedAt: AT, ...fields });
    await seedRows(stack, page, 'TimeLog', [
      log(20, { taskId: uuid(10), startedAt: isoDaysAgo(1), durationSeconds: 3 * 3600, description: 'шапка' }),
      log(21, { taskId: uuid(11), startedAt: isoDaysAgo(2), durationSeconds: 20 }),
      log(22, { taskId: uuid(10), startedAt: isoDaysAgo(10), durationSeconds: 1800 }),
      log(23, { taskId: uuid(11), startedAt: isoDaysAgo(40), durationSeconds: 7200 }),
      log(24, { taskId: null, startedAt: 'когда-то', createdAt: null, durationSeconds: 600 }),
    ]);
    const total = () => page.locator('[data-slot="timesheet-total"]').textContent();
    await until('the 7-day total', async () => (await total()) === 'Итого: 3 ч 10 мин');
    const headings = await texts(page, '[data-slot="timesheet-day-title"]');
    // An unreadable start shows under "Без даты", counted in every period; day names are capitalised.
    assert.equal(headings.length, 3);
    assert.deepEqual(headings.filter((heading) => heading === 'Без даты'), ['Без даты']);
    for (const heading of headings.filter((h) => h !== 'Без даты')) assert.match(heading, /^[А-Я][а-я], \d+ [А-Я][а-я]+$/);
    assert.ok((await texts(page, '[data-slot="timesheet-entry-task"]')).includes('— без задачи —'));
    assert.equal(await page.locator('[data-slot="timesheet-entry-details"]').first().textContent(), 'Сайт · шапка');

    await page.getByRole('button', { name: '30 дней', exact: true }).click();
    await until('the 30-day total', async () => (await total()) === 'Итого: 3 ч 40 мин');
    const download = page.waitForEvent('download');
    await page.getByRole('button', { name: 'CSV', exact: true }).click();
    const file = await download;
    assert.equal(file.suggestedFilename(), 'timesheets-30.csv');
    const lines = (await readFile((await file.path())!, 'utf8')).split('\n');
    assert.equal(lines[0], '\ufeffДата,Задача,Проект,Часы,Описание');
    assert.equal(lines.length, 5);
    // In query order: the unreadable start sorts first, as stored text.
    assert.equal(lines[1], 'когда-то,,,0.17,');
    assert.equal(lines[2], `${isoDaysAgo(1).slice(0, 10)},Вёрстка,Сайт,3.00,шапка`);
    assert.equal(lines[4], `${isoDaysAgo(10).slice(0, 10)},Вёрстка,Сайт,0.50,`);

    await page.getByRole('button', { name: 'Всё', exact: true }).click();
    await until('the whole total', async () => (await total()) === 'Итого: 5 ч 40 мин');
    await page.getByRole('button', { name: 'По проектам', exact: true }).click();
    await until('the project groups', async () => (await texts(page, '[data-slot="timesheet-project-name"]')).join('|') === 'Сайт|Без проекта');
    assert.deepEqual(await texts(page, '[data-slot="timesheet-project-total"]'), ['3 ч 30 мин · 62%', '2 ч 10 мин · 38%']);

    // A description edit keeps the stored 20 seconds.
    await page.getByRole('button', { name: 'По дням', exact: true }).click();
    await page.locator(`[data-entry-id="${uuid(21)}"]`).getByRole('button', { name: 'Изменить запись', exact: true }).click();
    const edit = dialogTitled(page, 'Изменить запись времени');
    assert.equal(await edit.locator('#tl-min').inputValue(), '0');
    await edit.locator('#tl-desc').fill('созвон с клиентом');
    await edit.getByRole('button', { name: 'Сохранить', exact: true }).click();
    await until('the edited entry', async () => (await backendRows(stack, 'TimeLog')).get(uuid(21))?.description === 'созвон с клиентом');
    assert.equal((await backendRows(stack, 'TimeLog')).get(uuid(21))?.durationSeconds, 20);

    await page.getByRole('button', { name: 'Запись', exact: true }).click();
    const add = dialogTitled(page, 'Новая запись времени');
    assert.equal(await dateValue(add.locator('#al-date')), await localDate(page), 'the date starts at the local today');
    await add.getByRole('combobox', { name: 'Задача' }).click();
    await page.getByRole('option', { name: 'Звонок' }).click();
    await add.locator('#al-min').fill('0');
    assert.equal(await add.getByRole('button', { name: 'Добавить', exact: true }).isDisabled(), true);
    await add.locator('#al-min').fill('90');
    await fillDate(add.locator('#al-date'), '');
    assert.equal(await add.getByRole('button', { name: 'Добавить', exact: true }).isDisabled(), true, 'an empty date is refused');
    await fillDate(add.locator('#al-date'), '2026-03-08');
    await add.locator('#al-desc').fill('  отчёт  ');
    await add.getByRole('button', { name: 'Добавить', exact: true }).click();
    await add.waitFor({ state: 'hidden' });
    const added = await until('the new entry upload', async () =>
      [...(await backendRows(stack, 'TimeLog')).values()].find((row) => row.startedAt === '2026-03-08T12:00:00.000Z'),
    );
    assert.equal(added.durationSeconds, 5400);
    assert.equal(added.isManual, 1);
    assert.equal(added.description, 'отчёт');
    assert.equal(added.taskId, uuid(11));
    assert.equal(added.userId, userId);
    assert.equal(added.createdAt, added.updatedAt);

    await page.locator(`[data-entry-id="${uuid(22)}"]`).getByRole('button', { name: 'Удалить запись', exact: true }).click();
    await until('the deleted entry', async () => !(await backendRows(stack, 'TimeLog')).has(uuid(22)));
    app.assertNoPageErrors();
    await app.context.close();
  });
});

describe('task templates', () => {
  it('lets managers build templates and everyone apply them as one transaction', async () => {
    const app = await openTab(stack, 'templates');
    const { page } = app;
    await seedRows(stack, page, 'Project', [
      { id: uuid(1), name: 'Лендинг', status: null, createdAt: AT, updatedAt: AT },
      { id: uuid(2), name: 'Старый архив', status: 'ARCHIVED', createdAt: AT, updatedAt: AT },
    ]);
    await page.getByText('Шаблонов пока нет').waitFor();
    await page.getByRole('button', { name: 'Шаблон', exact: true }).click();
    await page.getByLabel('Название шаблона').fill('Запуск сайта');
    // Escape closes the create form as "Отмена" does, keeping the typed name.
    await page.getByLabel('Название шаблона').press('Escape');
    await page.getByLabel('Название шаблона').waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Шаблон', exact: true }).click();
    assert.equal(await page.getByLabel('Название шаблона').inputValue(), 'Запуск сайта');
    await page.getByLabel('Название шаблона').press('Enter');
    const card = page.locator('[data-slot="template-card"]').filter({ hasText: 'Запуск сайта' });
    await card.waitFor();
    assert.equal(await card.getByRole('button', { name: 'Применить', exact: true }).isDisabled(), true);
    assert.equal(await card.getByRole('button', { name: 'Применить', exact: true }).getAttribute('title'), 'Сначала добавьте пункты');

    await card.locator('button[aria-expanded]').click();
    await card.getByText('Пунктов пока нет.').waitFor();
    const addItem = async (title: string, priority: string, hours: string) => {
      await card.getByLabel('Новый пункт').fill(title);
      if (priority !== 'Средний') {
        await card.getByRole('combobox', { name: 'Приоритет пункта' }).click();
        await page.getByRole('option', { name: priority }).click();
      }
      await card.getByLabel('Часы').fill(hours);
      await card.getByLabel('Новый пункт').press('Enter');
    };
    await addItem('Бриф', 'Высокий', '2');
    await until('the first item', async () => (await texts(page, '[data-slot="template-item-title"]')).length === 1);
    await addItem('Макет', 'Высокий', '4,5');
    await until('the second item', async () => (await texts(page, '[data-slot="template-item-title"]')).length === 2);
    await addItem('Вёрстка', 'Низкий', 'много');
    await page.getByText('Часы: введите число').waitFor();
    await card.getByLabel('Часы').fill('');
    await card.getByLabel('Новый пункт').press('Enter');
    await until('three items', async () => (await texts(page, '[data-slot="template-item-title"]')).join('|') === 'Бриф|Макет|Вёрстка');
    assert.deepEqual(await texts(page, '[data-slot="template-item-meta"]'), ['Высокий · 2 ч', 'Высокий · 4.5 ч', 'Низкий']);
    await until('the items uploaded', async () => (await stack.rows('TaskTemplateItem')).length === 3);
    assert.deepEqual((await stack.rows('TaskTemplateItem')).map((item) => item.order).sort(), [0, 1, 2]);
    await app.context.close();

    // Without the manager role: no create, no delete, no add row; applying still works.
    const executor = await openTab(stack, 'templates', { account: EXECUTOR });
    const other = executor.page;
    const theirCard = other.locator('[data-slot="template-card"]').filter({ hasText: 'Запуск сайта' });
    await theirCard.waitFor();
    assert.equal(await other.getByRole('button', { name: 'Шаблон', exact: true }).count(), 0);
    assert.equal(await theirCard.getByRole('button', { name: 'Удалить шаблон', exact: true }).count(), 0);
    await theirCard.locator('button[aria-expanded]').click();
    await until('the items', async () => (await texts(other, '[data-slot="template-item-title"]')).length === 3);
    assert.equal(await other.getByLabel('Новый пункт').count(), 0);
    assert.equal(await other.getByRole('button', { name: 'Удалить пункт', exact: true }).count(), 0);

    await stack.control('writes/clear', {});
    await theirCard.getByRole('button', { name: 'Применить', exact: true }).click();
    const dialog = dialogTitled(other, 'Применить шаблон');
    await dialog.getByText('«Запуск сайта» развернётся в 3 задач выбранного проекта.').waitFor();
    assert.equal(await dialog.getByRole('button', { name: 'Применить', exact: true }).isDisabled(), true);
    await dialog.getByRole('combobox', { name: 'Проект' }).click();
    assert.deepEqual(await texts(other, '[role="option"]'), ['Лендинг'], 'archived projects are not offered; one without a status is');
    await other.getByRole('option', { name: 'Лендинг' }).click();
    await dialog.getByRole('button', { name: 'Применить', exact: true }).dblclick();
    await dialog.waitFor({ state: 'hidden' });
    const ops = await waitForUpload(stack, (all) => all.flat().filter((op) => op.table === 'Task').length >= 3, 'the applied tasks');
    const taskOps = ops.filter((tx) => tx.some((op) => op.table === 'Task'));
    assert.equal(taskOps.length, 1, 'one transaction, and the double click applied once');
    assert.deepEqual(taskOps[0].map((op) => [op.op, op.data?.title, op.data?.priority, op.data?.estimateHours ?? null, op.data?.projectId, op.data?.status]), [
      ['PUT', 'Бриф', 'HIGH', 2, uuid(1), 'TODO'],
      ['PUT', 'Макет', 'HIGH', 4.5, uuid(1), 'TODO'],
      ['PUT', 'Вёрстка', 'LOW', null, uuid(1), 'TODO'],
    ]);
    assert.equal(new Set(taskOps[0].map((op) => op.data?.createdAt)).size, 1, 'one timestamp');

    // The dialog remembers the project; archived meanwhile on another device, it gets no tasks.
    await theirCard.getByRole('button', { name: 'Применить', exact: true }).click();
    await dialog.getByText('«Запуск сайта» развернётся в 3 задач выбранного проекта.').waitFor();
    await stack.control('rows', {
      table: 'Project',
      organizationId: await orgIdOf(other),
      rows: [{ id: uuid(1), name: 'Лендинг', status: 'ARCHIVED', createdAt: AT, updatedAt: AT }],
    });
    await until('the project archived here', async () =>
      (await localRows<{ status: string }>(other, `SELECT status FROM "Project" WHERE id = ?`, [uuid(1)]))[0]?.status === 'ARCHIVED');
    await dialog.getByRole('button', { name: 'Применить', exact: true }).click();
    await until('the refusal', async () => (await executor.toasts()).includes('Проект в архиве — задачи не созданы|'));
    assert.equal((await localRows<{ n: number }>(other, `SELECT COUNT(*) AS n FROM "Task"`))[0].n, 3, 'no task created');
    assert.equal(await dialog.isVisible(), true, 'the dialog stays open');
    executor.assertNoPageErrors();
    await executor.context.close();
  });
});

describe('calendar', () => {
  it('places deadlines on local days, crowds a day, filters by toggles and opens a task', async () => {
    const app = await openTab(stack, 'calendar', { timezoneId: 'Europe/Moscow' });
    const { page } = app;
    const userId = await userIdOf(page);
    const [year, month] = (await localDate(page)).split('-').map(Number);
    const day = (d: number, hours = 10) => page.evaluate(([y, m, dd, h]) => new Date(y, m - 1, dd, h).toISOString(), [year, month, d, hours]);
    const crowded = await day(15);
    await seedRows(stack, page, 'Task', [
      ...[1, 2, 3, 4, 5].map((n) => task(n, { title: `Срок ${n}`, dueDate: crowded, priority: n === 1 ? 'URGENT' : 'MEDIUM' })),
      task(6, { title: 'Моя', dueDate: await day(20), assigneeIds: JSON.stringify([userId]) }),
      task(7, { title: 'Готовая', dueDate: await day(20, 0), status: 'DONE', assigneeIds: JSON.stringify([`${userId}0`]) }),
      task(8, { title: 'Подзадача', dueDate: await day(21), parentId: uuid(6) }),
    ]);
    const key = (d: number) => `${year}-${String(month).padStart(2, '0')}-${String(d).padStart(2, '0')}`;
    const cell = (d: number) => page.locator(`[data-slot="calendar-day"][data-day="${key(d)}"]`).first();
    await until('the crowded day', async () => (await cell(15).locator('[data-slot="calendar-task"]').count()) === 3);
    assert.equal(await cell(15).locator('[data-slot="calendar-day-count"]').textContent(), '5');
    assert.equal(await cell(15).locator('[data-slot="calendar-day-more"]').textContent(), '+2 ещё');
    assert.equal(await cell(15).locator('[data-slot="calendar-task"]').first().getAttribute('title'), 'Срок 1 · Срочно');
    assert.match((await cell(15).locator('[data-slot="calendar-task-dot"]').first().getAttribute('class')) ?? '', /bg-rose-500/);
    assert.deepEqual(await texts(page, `[data-day="${key(20)}"] [data-slot="calendar-task"]`), ['Моя']);

    await page.getByRole('button', { name: 'Скрыть готовые', exact: true }).click();
    await until('the done task', async () => (await texts(page, `[data-day="${key(20)}"] [data-slot="calendar-task"]`)).join('|') === 'Готовая|Моя');
    await page.getByRole('button', { name: 'Мои', exact: true }).click();
    await until('only mine', async () => (await page.locator('[data-slot="calendar-task"]').count()) === 1);
    await page.getByRole('button', { name: 'Мои', exact: true }).click();

    const label = () => page.locator('[data-slot="calendar-month"]').textContent();
    const shown = await label();
    await page.getByRole('button', { name: 'Следующий месяц', exact: true }).click();
    await until('the next month', async () => (await label()) !== shown);
    await page.getByRole('button', { name: 'Предыдущий месяц', exact: true }).click();
    await page.getByRole('button', { name: 'Предыдущий месяц', exact: true }).click();
    await page.getByRole('button', { name: 'Сегодня', exact: true }).click();
    await until('back to this month', async () => (await label()) === shown);
    assert.equal(await page.locator('[data-slot="calendar-day"]').count(), 42);
    assert.equal(await page.locator('[data-slot="calendar-day-number"][data-today]').count(), 1);

    await page.locator('[data-slot="calendar-task"]', { hasText: 'Подзадача' }).click();
    await until('the tasks tab', async () => (await currentTab(page)) === 'tasks');
    await page.locator('[data-slot="task-row"][data-task-id="' + uuid(6) + '"] [data-slot="task-detail-panel"], [data-task-id="' + uuid(6) + '"] [aria-expanded="true"]').first().waitFor();
    app.assertNoPageErrors();
    await app.context.close();
  });
});

describe('workload', () => {
  it('adds up hours per person with colours, parents not counted twice, unassigned last', async () => {
    const app = await openTab(stack, 'workload');
    const { page } = app;
    await page.getByText('Открытых задач нет').waitFor();
    const anna = await userIdOf(page);
    const organizationId = (await stack.rows('User')).find((user) => user.id === anna)!.organizationId;
    const boris = (await stack.rows('User')).find((user) => user.email === 'manager@demo.norvane.test' && user.organizationId === organizationId)!.id as string;
    await seedRows(stack, page, 'Project', [{ id: uuid(1), name: 'Сайт', status: 'ACTIVE', createdAt: AT, updatedAt: AT }]);
    await seedRows(stack, page, 'Task', [
      task(1, { title: 'Эпик', estimateHours: 20, assigneeIds: JSON.stringify([anna]) }),
      task(2, { title: 'Часть 1', estimateHours: 17, parentId: uuid(1), assigneeIds: JSON.stringify([anna]), projectId: uuid(1), dueDate: '2026-12-14T09:00:00.000Z' }),
      task(3, { title: 'Часть 2', estimateHours: 17, parentId: uuid(1), assigneeIds: JSON.stringify([anna, boris]), status: null }),
      task(4, { title: 'Большая', estimateHours: 27, assigneeIds: JSON.stringify([boris]) }),
      task(5, { title: 'Без оценки', assigneeIds: JSON.stringify([boris]) }),
      task(6, { title: 'Ничья', estimateHours: 100 }),
      task(7, { title: 'Сделано', estimateHours: 50, status: 'DONE', assigneeIds: JSON.stringify([anna]) }),
      task(8, { title: 'Ушедший', estimateHours: 1, assigneeIds: '["gone-user"]' }),
    ]);
    await until('four cards', async () => (await page.locator('[data-slot="workload-card"]').count()) === 4);
    assert.deepEqual(await texts(page, '[data-slot="workload-name"]'), ['Елена Морозова', 'Анна Соколова', 'Бывший сотрудник', 'Без исполнителя']);
    assert.deepEqual(await texts(page, '[data-slot="workload-hours"]'), ['44 ч', '34 ч', '1 ч', '100 ч']);
    assert.deepEqual(await texts(page, '[data-slot="workload-summary"]'), ['3 задач · 110%', '3 задач · 85%', '1 задач · 3%', '1 задач · 250%']);
    const bars = page.locator('[data-slot="workload-bar"]');
    assert.match((await bars.nth(0).getAttribute('class')) ?? '', /bg-rose-500/);
    assert.equal(await bars.nth(0).evaluate((el) => (el as HTMLElement).style.width), '100%');
    assert.match((await bars.nth(1).getAttribute('class')) ?? '', /bg-amber-500/);
    assert.equal(await bars.nth(1).evaluate((el) => (el as HTMLElement).style.width), '85%');
    assert.match((await bars.nth(2).getAttribute('class')) ?? '', /bg-emerald-500/);
    assert.equal(await page.locator('[data-slot="workload-card"]').nth(0).locator('[data-slot="workload-unestimated"]').textContent(), 'без оценки: 1');

    const anneCard = page.locator('[data-slot="workload-card"]').nth(1);
    await anneCard.locator('button[aria-expanded]').click();
    assert.deepEqual(await texts(page, '[data-slot="workload-task-meta"]'), ['Личное · К выполнению · Средний', 'Личное · — · Средний', 'Сайт · К выполнению · Средний']);
    assert.deepEqual(await texts(page, '[data-slot="workload-task-estimate"]'), ['20 ч', '17 ч', '17 ч · 14 дек.']);
    await anneCard.locator('[data-slot="workload-task"]').last().click();
    await until('the tasks tab', async () => (await currentTab(page)) === 'tasks');
    app.assertNoPageErrors();
    await app.context.close();
  });
});
