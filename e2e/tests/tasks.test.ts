// The tasks tab: filters and the overdue rule, selection and bulk actions, the board with drag and drop
// and its column settings, the deadline menu, the task card, the edit dialog, CSV exchange and open requests.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { localRows } from '../lib/app';
import { reloadSignedIn, sidebarEntry, until } from '../lib/shell';
import { startStack, type Stack } from '../lib/stack';
import { openTasks, seedTasks, taskRow, uuid, visibleTitles, waitForUpload, writtenOps } from '../lib/tasks';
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

const ZONES = ['Europe/Moscow', 'America/Bogota'];

const dialogTitled = (page: Page, title: string) => page.getByRole('dialog').filter({ has: page.getByRole('heading', { name: title }) });

async function backendTask(id: string): Promise<Record<string, unknown> | undefined> {
  return (await stack.rows('Task')).find((row) => row.id === id);
}

/** Local midnight of a date in the page's zone, as stored. */
const localMidnight = (page: Page, date: string) =>
  page.evaluate((d) => {
    const [y, m, day] = d.split('-').map(Number);
    return new Date(y, m - 1, day).toISOString();
  }, date);

async function chooseOption(page: Page, trigger: ReturnType<Page['getByRole']>, name: string): Promise<void> {
  await trigger.click();
  await page.getByRole('option', { name, exact: true }).click();
}

describe('list', () => {
  it('selects across a search and sends bulk status and delete of 120 tasks as one transaction each', async () => {
    const app = await openTasks(stack);
    const { page } = app;
    const batch = Array.from({ length: 120 }, (_, i) => ({ id: uuid(i + 1), title: `Пакет ${String(i + 1).padStart(3, '0')}` }));
    await seedTasks(stack, page, [...batch, { id: uuid(500), title: 'Другая задача' }]);

    await page.getByLabel('Поиск задач…').fill('пакет');
    await until('the search', async () => (await visibleTitles(page)).length === 120);
    await page.getByLabel('Выбрать все задачи').check();
    await page.getByLabel('Поиск задач…').fill('');
    await until('the whole list', async () => (await visibleTitles(page)).length === 121);
    await page.getByText('Выбрано: 120').waitFor();
    assert.equal(await page.getByLabel('Выбрать все задачи').isChecked(), false, 'not every visible task is selected');

    await stack.control('writes/clear', {});
    await chooseOption(page, page.getByRole('combobox', { name: 'В статус' }), 'Готово');
    const statusOps = await waitForUpload(stack, (ops) => ops.flat().length >= 120, 'the bulk status upload');
    assert.equal(statusOps.length, 1, 'one transaction');
    assert.deepEqual(new Set(statusOps[0].map((op) => `${op.op} ${op.data?.status}`)), new Set(['PATCH DONE']));
    assert.deepEqual(new Set(statusOps[0].map((op) => op.id)), new Set(batch.map((task) => task.id)));
    await page.getByText('Выбрать все').waitFor();

    await page.getByLabel('Поиск задач…').fill('пакет');
    await page.getByLabel('Выбрать все задачи').check();
    await stack.control('writes/clear', {});
    await page.getByRole('button', { name: 'Удалить', exact: true }).first().click();
    const confirm = dialogTitled(page, 'Удалить задачи (120)?');
    await confirm.getByRole('button', { name: 'Удалить' }).click();
    const deleteOps = await waitForUpload(stack, (ops) => ops.flat().length >= 120, 'the bulk delete upload');
    assert.equal(deleteOps.length, 1, 'one transaction');
    assert.ok(deleteOps[0].every((op) => op.op === 'DELETE'));
    await until('the backend kept only the other task', async () => (await stack.rows('Task')).length === 1);
    app.assertNoPageErrors();
    await app.context.close();
  });

  for (const zone of ZONES) {
    it(`marks overdue by local midnight in ${zone}`, async () => {
      const app = await openTasks(stack, zone);
      const { page } = app;
      const bounds = await page.evaluate(() => {
        const midnight = new Date();
        midnight.setHours(0, 0, 0, 0);
        const noon = new Date(midnight);
        noon.setHours(12);
        return { midnight: midnight.toISOString(), before: new Date(midnight.getTime() - 1).toISOString(), noon: noon.toISOString() };
      });
      await seedTasks(stack, page, [
        { id: uuid(1), title: 'Сегодня в полночь', dueDate: bounds.midnight },
        { id: uuid(2), title: 'Вчера вечером', dueDate: bounds.before },
        { id: uuid(3), title: 'Сегодня в полдень', dueDate: bounds.noon },
        { id: uuid(4), title: 'Готово вчера', dueDate: bounds.before, status: 'DONE' },
        { id: uuid(5), title: 'Срок не разобрать', dueDate: 'когда-нибудь' },
        { id: uuid(6), title: null as unknown as string, status: null as unknown as string },
      ]);
      assert.equal(await taskRow(page, 'Вчера вечером').locator('[data-slot="task-deadline"]').getAttribute('title'), 'Просрочено');
      assert.equal(await taskRow(page, 'Сегодня в полночь').locator('[data-slot="task-deadline"]').getAttribute('title'), 'Дедлайн');
      await page.getByRole('button', { name: 'Просроченные' }).click();
      await until('only the overdue task', async () => (await visibleTitles(page)).join('|') === 'Вчера вечером');
      app.assertNoPageErrors();
      await app.context.close();
    });
  }
});

describe('board', () => {
  it('moves cards by drag and drop, shows the WIP limit and keeps column settings', async () => {
    const app = await openTasks(stack);
    const { page } = app;
    await seedTasks(stack, page, [
      { id: uuid(1), title: 'Карточка 1' },
      { id: uuid(2), title: 'Карточка 2' },
      { id: uuid(3), title: 'Карточка 3' },
    ]);
    await page.getByRole('button', { name: 'Доска' }).click();
    assert.equal(await page.evaluate(() => localStorage.getItem('norvane.tasks.layout')), 'board');
    const column = (code: string) => page.locator(`[data-slot="board-column"][data-code="${code}"]`);
    const count = (code: string) => column(code).locator('[data-slot="board-column-count"]');

    await page.getByRole('button', { name: 'Колонки' }).click();
    let dialog = dialogTitled(page, 'Колонки доски задач');
    await dialog.locator('[data-code="TODO"]').getByLabel('WIP-лимит').fill('2');
    await dialog.locator('[data-code="DONE"]').getByLabel('Подпись колонки').fill('Сделано');
    await dialog.getByRole('button', { name: 'Сохранить' }).click();
    await until('the limit', async () => (await count('TODO').textContent()) === '3/2');
    assert.equal(await count('TODO').getAttribute('title'), 'WIP-лимит: 2');
    assert.equal(await column('TODO').getAttribute('data-over-limit'), 'true');
    const stored = JSON.parse((await page.evaluate(() => localStorage.getItem('norvane.tasks.columns'))) ?? '[]');
    assert.deepEqual(stored[0], { code: 'TODO', label: 'К выполнению', color: '#94a3b8', hidden: false, limit: 2 });

    await stack.control('writes/clear', {});
    const card = (title: string) => page.locator('[data-slot="board-card"]').filter({ hasText: title });
    await card('Карточка 1').dragTo(column('IN_PROGRESS'));
    await waitForUpload(stack, (ops) => ops.flat().some((op) => op.id === uuid(1) && op.data?.status === 'IN_PROGRESS'), 'the drop');
    await until('the card in its column', async () => (await column('IN_PROGRESS').locator('[data-slot="board-card"]').count()) === 1);
    assert.equal(await count('TODO').textContent(), '2/2');
    assert.equal(await column('TODO').getAttribute('data-over-limit'), null);

    // Onto its own column: nothing is written.
    await stack.control('writes/clear', {});
    await card('Карточка 2').dragTo(column('TODO'));
    await page.waitForTimeout(1500);
    assert.deepEqual(await writtenOps(stack), []);

    // Reset then cancel keeps the settings; reset then save restores the defaults.
    await page.getByRole('button', { name: 'Колонки' }).click();
    dialog = dialogTitled(page, 'Колонки доски задач');
    await dialog.getByRole('button', { name: 'Сбросить' }).click();
    await dialog.getByRole('button', { name: 'Отмена' }).click();
    assert.equal(await count('TODO').textContent(), '2/2');
    await page.getByRole('button', { name: 'Колонки' }).click();
    await dialog.getByRole('button', { name: 'Сбросить' }).click();
    await dialog.getByRole('button', { name: 'Сохранить' }).click();
    await until('no limit', async () => (await count('TODO').textContent()) === '2');
    assert.equal(await column('DONE').locator('span.font-bold').textContent(), 'Готово');
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('a long column keeps its order when scrolled, keeps the focused card and takes drops', async () => {
    const app = await openTasks(stack);
    const { page } = app;
    const long = Array.from({ length: 400 }, (_, i) => ({
      id: uuid(1000 + i),
      title: `Длинная ${i}`,
      updatedAt: new Date(Date.UTC(2030, 0, 1) - i * 1000).toISOString(),
    }));
    await seedTasks(stack, page, long);
    await page.getByRole('button', { name: 'Доска' }).click();
    const column = (code: string) => page.locator(`[data-slot="board-column"][data-code="${code}"]`);
    const card = (i: number) => page.locator(`[data-slot="board-card"][data-task-id="${uuid(1000 + i)}"]`);
    // Each column scrolls its own cards.
    const scroller = column('TODO').locator('[data-slot="board-column-scroll"]');
    await until('the column count', async () => (await column('TODO').locator('[data-slot="board-column-count"]').textContent()) === '400');

    // The focused card's select stays in the page while the column scrolls far away from it.
    await card(0).getByLabel('Статус задачи').focus();
    await scroller.evaluate((el) => el.scrollTo(0, el.scrollHeight));
    await card(399).waitFor();
    assert.ok(await card(399).isVisible(), 'the last card is in view at the bottom');
    assert.equal(await page.evaluate(() => document.activeElement?.closest('[data-task-id]')?.getAttribute('data-task-id')), uuid(1000));

    // The cards drawn around the view are consecutive and in query order.
    const titles = (await column('TODO').locator('[data-slot="board-card"] span.font-bold').allTextContents()).filter((t) => t !== 'Длинная 0');
    const numbers = titles.map((t) => Number(t.replace('Длинная ', '')));
    assert.ok(numbers.length > 0 && numbers.at(-1) === 399, `drawn: ${titles.join(', ')}`);
    assert.deepEqual(numbers, numbers.map((_, i) => numbers[0] + i));

    // From the bottom of the scrolled column to another column, and back onto the long column.
    await stack.control('writes/clear', {});
    await card(399).dragTo(column('IN_PROGRESS'));
    await waitForUpload(stack, (ops) => ops.flat().some((op) => op.id === uuid(1399) && op.data?.status === 'IN_PROGRESS'), 'the drop');
    const count = (code: string) => column(code).locator('[data-slot="board-column-count"]');
    await until('the counts', async () => (await count('TODO').textContent()) === '399' && (await count('IN_PROGRESS').textContent()) === '1');
    await scroller.evaluate((el) => el.scrollTo(0, 0));
    await until('the card at the top of its new column', async () => (await column('IN_PROGRESS').locator('[data-slot="board-card"]').count()) === 1);
    // The column scrolls to its middle under the dragged card, which leaves the view.
    const from = (await card(399).boundingBox())!;
    await page.mouse.move(from.x + from.width / 2, from.y + 10);
    await page.mouse.down();
    await page.mouse.move(from.x + from.width / 2, from.y + 40, { steps: 4 });
    await scroller.evaluate((el) => el.scrollTo(0, el.scrollHeight / 2));
    const todo = (await column('TODO').boundingBox())!;
    await page.mouse.move(todo.x + todo.width / 2, page.viewportSize()!.height / 2, { steps: 8 });
    await page.mouse.up();
    await waitForUpload(stack, (ops) => ops.flat().some((op) => op.id === uuid(1399) && op.data?.status === 'TODO'), 'the drop back');
    await until('the count', async () => (await count('TODO').textContent()) === '400');

    // A drag given up far from its card still ends: the card is not left half transparent.
    await scroller.evaluate((el) => el.scrollTo(0, 0));
    const start = (await card(0).boundingBox())!;
    await page.mouse.move(start.x + start.width / 2, start.y + 10);
    await page.mouse.down();
    await page.mouse.move(start.x + start.width / 2, start.y + 40, { steps: 4 });
    await scroller.evaluate((el) => el.scrollTo(0, el.scrollHeight));
    await page.mouse.move(40, 300, { steps: 8 });
    await page.mouse.up();
    await scroller.evaluate((el) => el.scrollTo(0, 0));
    await until('the drag ended', async () => !(await card(0).getAttribute('class'))?.includes('opacity-50'));
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('"Завтра" at 23:30 sets noon of the next local day', async () => {
    const app = await openTasks(stack, 'Europe/Moscow');
    const { page } = app;
    await seedTasks(stack, page, [{ id: uuid(7), title: 'Перенести' }]);
    await page.clock.install({ time: new Date('2026-05-10T20:30:00.000Z') });
    await taskRow(page, 'Перенести').getByRole('button', { name: 'Перенести срок' }).click();
    await page.getByRole('menuitem', { name: 'Завтра' }).click();
    await until('the new deadline', async () => (await backendTask(uuid(7)))?.dueDate === '2026-05-11T09:00:00.000Z');
    await until('the date shown', async () => (await taskRow(page, 'Перенести').locator('[data-slot="task-deadline"]').textContent()) === '2026-05-11');
    app.assertNoPageErrors();
    await app.context.close();
  });
});

describe('task card', () => {
  it('assignees, subtasks, checklist, reminders, manual minutes and the stopwatch across a reload', async () => {
    const app = await openTasks(stack, 'Europe/Moscow');
    const { page } = app;
    const id = uuid(9);
    await seedTasks(stack, page, [{ id, title: 'Карточка задачи', dueDate: '2026-05-09T21:00:00.000Z', assigneeIds: '["ghost-user"]' }]);
    await taskRow(page, 'Карточка задачи').locator('[data-slot="task-title"]').click();
    const card = page.locator('[data-slot="task-detail-panel"]');
    await card.waitFor();

    // Two quick chip clicks (one pointer, so one after the other) both land; the inactive id stays.
    const users = await localRows<{ id: string; name: string }>(page, `SELECT id, name FROM "User" WHERE isActive IS NULL OR isActive = 1 ORDER BY name COLLATE NOCASE LIMIT 2`);
    for (const user of users) await card.getByRole('button', { name: user.name, exact: true }).click();
    const expected = JSON.stringify(['ghost-user', ...users.map((u) => u.id)].sort());
    await until('both assignees uploaded', async () => (await backendTask(id))?.assigneeIds === expected);

    await card.getByLabel('Новая подзадача…').fill('Подзадача один');
    await card.getByLabel('Новая подзадача…').press('Enter');
    await card.locator('[data-slot="subtask"]').filter({ hasText: 'Подзадача один' }).getByLabel('Подзадача выполнена').click();
    await until('the badge', async () => (await taskRow(page, 'Карточка задачи').getByTitle('Подзадачи').textContent()) === '1/1');

    await card.getByLabel('Пункт чек-листа…').fill('Проверить');
    await card.getByRole('button', { name: 'Добавить пункт' }).click();
    await card.locator('[data-slot="checklist-item"]').filter({ hasText: 'Проверить' }).getByRole('checkbox').click();
    await until('the checklist item uploaded', async () => (await stack.rows('ChecklistItem')).some((row) => row.taskId === id && row.isDone === 1 && row.order === 0));

    // A deadline at local midnight of 10 May: "За 1 день" reminds at midnight of 9 May.
    await card.getByRole('button', { name: 'За 1 день' }).click();
    await until('the reminder', async () =>
      (await stack.rows('TaskReminder')).some((row) => row.taskId === id && row.leadMinutes === 1440 && row.remindAt === '2026-05-08T21:00:00.000Z'),
    );
    await card.getByRole('button', { name: 'За 1 день' }).click();
    await until('the reminder switched off', async () => !(await stack.rows('TaskReminder')).some((row) => row.taskId === id));

    const minutes = card.getByLabel('Минут (вручную)…');
    await minutes.fill('0.4');
    await card.getByRole('button', { name: 'Списать' }).click();
    assert.equal(await minutes.inputValue(), '0.4', 'nothing logged, the text stays');
    await minutes.fill('1,4');
    await minutes.press('Enter');
    await until('the manual entry', async () => (await stack.rows('TimeLog')).some((row) => row.taskId === id && row.durationSeconds === 60 && row.isManual === 1));
    assert.equal(await minutes.inputValue(), '');

    // A stop within half a second writes nothing and clears the stored start. On a loaded machine the
    // two clicks can land further apart; then the stop is an ordinary one and writes its entry.
    const clicksStarted = performance.now();
    await card.getByRole('button', { name: 'Старт таймера' }).click();
    await card.getByRole('button', { name: /^Стоп/ }).click();
    const quickStop = performance.now() - clicksStarted < 500;
    await card.getByRole('button', { name: 'Старт таймера' }).waitFor();
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), `norvane.timer.task.${id}`), null);

    await card.getByRole('button', { name: 'Старт таймера' }).click();
    await page.waitForTimeout(2200);
    await reloadSignedIn(page);
    await sidebarEntry(page, 'tasks').click();
    await taskRow(page, 'Карточка задачи').locator('[data-slot="task-title"]').click();
    // Still running after the reload, however long the reload took.
    const stop = page.locator('[data-slot="task-detail-panel"]').getByRole('button', { name: /^Стоп · [\d:]+$/ });
    await stop.waitFor();
    await stop.click();
    await until('the stopwatch entry', async () =>
      (await stack.rows('TimeLog')).some((row) => row.taskId === id && row.isManual === 0 && Number(row.durationSeconds) >= 2),
    );
    const entries = (await stack.rows('TimeLog')).filter((row) => row.taskId === id);
    if (quickStop) assert.equal(entries.length, 2, 'the quick stop wrote nothing');
    else assert.ok(entries.length === 2 || entries.length === 3, `${entries.length} time entries`);
    app.assertNoPageErrors();
    await app.context.close();
  });
});

describe('edit dialog', () => {
  for (const zone of ZONES) {
    it(`round-trips the deadline in ${zone}`, async () => {
      const app = await openTasks(stack, zone);
      const { page } = app;
      await seedTasks(stack, page, [
        { id: uuid(11), title: 'Даты' },
        { id: uuid(12), title: 'Полдень', dueDate: '2026-05-10T12:00:00.000Z' },
      ]);
      const edit = async (title: string) => {
        await taskRow(page, title).getByRole('button', { name: 'Редактировать' }).click();
        const dialog = dialogTitled(page, 'Редактировать задачу');
        // The form is filled once the row has arrived.
        await until('the filled form', async () => (await dialog.locator('#task-title').inputValue()) === title);
        return dialog;
      };
      let dialog = await edit('Даты');
      await fillDate(dialog.locator('#task-due'), '2026-05-10');
      await dialog.getByRole('button', { name: 'Сохранить' }).click();
      await dialog.waitFor({ state: 'detached' });
      const midnight = await localMidnight(page, '2026-05-10');
      await until('the stored midnight', async () => (await backendTask(uuid(11)))?.dueDate === midnight);

      dialog = await edit('Даты');
      assert.equal(await dateValue(dialog.locator('#task-due')), '2026-05-10');
      await dialog.locator('#task-title').fill('Даты 2');
      await page.keyboard.press('Control+Enter');
      await until('the new title', async () => (await backendTask(uuid(11)))?.title === 'Даты 2');
      assert.equal((await backendTask(uuid(11)))?.dueDate, midnight);

      dialog = await edit('Полдень');
      await dialog.locator('#task-desc').fill('описание');
      await dialog.getByRole('button', { name: 'Сохранить' }).click();
      await until('the description', async () => (await backendTask(uuid(12)))?.description === 'описание');
      assert.equal((await backendTask(uuid(12)))?.dueDate, '2026-05-10T12:00:00.000Z', 'the stored text is kept');
      app.assertNoPageErrors();
      await app.context.close();
    });
  }
});

describe('CSV and open requests', () => {
  it('imports a semicolon file with a byte-order mark and exports the visible tasks', async () => {
    const app = await openTasks(stack, 'Europe/Moscow');
    const { page } = app;
    await page.getByRole('button', { name: 'Импорт' }).click();
    const dialog = dialogTitled(page, 'Импорт задач из CSV');
    const text = '\ufeffНазвание;Статус;Приоритет;Дедлайн;Описание\nПервая;done;urgent;2026-05-10;о первой\nВторая;Готово;Срочно;нет;\n;TODO;LOW;;\n';
    await dialog.locator('input[type="file"]').setInputFiles({ name: 'tasks.csv', mimeType: 'text/csv', buffer: Buffer.from(text) });
    await dialog.getByRole('button', { name: 'Импортировать' }).click();
    await dialog.waitFor({ state: 'detached' });
    await until('both tasks uploaded', async () => (await stack.rows('Task')).length === 2);
    const rows = await stack.rows('Task');
    const first = rows.find((row) => row.title === 'Первая');
    const second = rows.find((row) => row.title === 'Вторая');
    assert.deepEqual([first?.status, first?.priority, first?.dueDate, first?.description], ['DONE', 'URGENT', '2026-05-10T00:00:00.000Z', 'о первой']);
    assert.deepEqual([second?.status, second?.priority, second?.dueDate], ['TODO', 'MEDIUM', null]);

    await page.getByLabel('Поиск задач…').fill('перв');
    await until('the filter', async () => (await visibleTitles(page)).length === 1);
    const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Экспорт' }).click()]);
    assert.equal(download.suggestedFilename(), 'tasks.csv');
    const exported = await readFile((await download.path()) ?? '', 'utf8');
    assert.equal(exported, '\ufeffНазвание,Статус,Приоритет,Дедлайн\nПервая,DONE,URGENT,2026-05-10');

    // Round trip: the exported file imports back as the same task.
    await page.getByRole('button', { name: 'Импорт' }).click();
    const again = dialogTitled(page, 'Импорт задач из CSV');
    await again.locator('input[type="file"]').setInputFiles({ name: 'tasks.csv', mimeType: 'text/csv', buffer: Buffer.from(exported) });
    await again.getByRole('button', { name: 'Импортировать' }).click();
    await again.waitFor({ state: 'detached' });
    await until('the re-imported task uploaded', async () => (await stack.rows('Task')).length === 3);
    const copies = (await stack.rows('Task')).filter((row) => row.title === 'Первая');
    assert.equal(copies.length, 2);
    assert.deepEqual(
      copies.map((row) => [row.status, row.priority, row.dueDate]),
      [
        ['DONE', 'URGENT', '2026-05-10T00:00:00.000Z'],
        ['DONE', 'URGENT', '2026-05-10T00:00:00.000Z'],
      ],
    );
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('an open request resets the filters and expands the task', async () => {
    const app = await openTasks(stack, 'Europe/Moscow');
    const { page } = app;
    await seedTasks(stack, page, [
      { id: uuid(21), title: 'Открыть меня' },
      { id: uuid(22), title: 'Другая', status: 'DONE' },
    ]);
    await chooseOption(page, page.getByRole('combobox', { name: 'Статус' }), 'Готово');
    await page.getByLabel('Поиск задач…').fill('друг');
    await until('filtered', async () => (await visibleTitles(page)).join('|') === 'Другая');

    await page.keyboard.press('Control+k');
    const palette = page.getByRole('dialog', { name: 'Командная палитра' });
    await palette.getByRole('textbox').fill('Открыть меня');
    await palette.getByRole('option').filter({ hasText: 'Открыть меня' }).first().click();
    await page.locator(`[data-slot="task-detail-panel"][data-task-id="${uuid(21)}"]`).waitFor();
    assert.equal(await page.getByLabel('Поиск задач…').inputValue(), '');
    assert.equal((await visibleTitles(page)).length, 2);
    app.assertNoPageErrors();
    await app.context.close();
  });
});

