// Every edit dialog whose record is deleted on another device while it is open: it says so, its save
// is refused (button and Ctrl+Enter), no success text shows, and nothing is written or uploaded. A new
// time entry whose task goes the same way writes nothing and says why.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { localRows, queuedCount } from '../lib/app';
import { DIALOG_CASES } from '../lib/dialog-cases';
import { deleteRows, dialogTitled, openTab, recordUuid, seedDefaultPipeline, seedRows } from '../lib/records';
import { until } from '../lib/shell';
import { startStack, type Stack } from '../lib/stack';
import { writtenOps } from '../lib/tasks';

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

describe('a record deleted elsewhere while its edit dialog is open', () => {
  for (const entry of DIALOG_CASES) {
    it(`${entry.tab}: says so, saves nothing and shows no success`, async () => {
      const app = await openTab(stack, entry.tab);
      const { page } = app;
      if (entry.needsPipeline) await seedDefaultPipeline(stack, page);
      await seedRows(stack, page, entry.table, [entry.row]);
      await page.getByRole('button', { name: entry.edit, exact: true }).first().click();
      const dialog = dialogTitled(page, entry.title);
      await dialog.getByLabel(entry.field, { exact: true }).fill('Правка, которой некуда лечь');
      await stack.control('writes/clear', {});

      await deleteRows(stack, page, entry.table, [entry.row.id]);
      await dialog.getByText(entry.notice, { exact: true }).waitFor();
      const save = dialog.getByRole('button', { name: 'Сохранить', exact: true });
      assert.equal(await save.isDisabled(), true);
      await dialog.getByLabel(entry.field, { exact: true }).press('Control+Enter');
      await save.click({ force: true });

      assert.equal(await dialog.getByLabel(entry.field, { exact: true }).inputValue(), 'Правка, которой некуда лечь', 'the typing stays');
      assert.equal(await queuedCount(page), 0, 'nothing queued for upload');
      assert.deepEqual((await writtenOps(stack)).flat(), [], 'nothing uploaded');
      assert.ok(!(await app.toasts()).some((toast) => toast.startsWith(entry.success)), 'no success text');
      app.assertNoPageErrors();
      await app.context.close();
    });
  }
});

describe('a task deleted elsewhere while a new time entry for it is open', () => {
  it('writes nothing and says why', async () => {
    const app = await openTab(stack, 'timesheets');
    const { page } = app;
    const taskId = recordUuid(12, 1);
    await seedRows(stack, page, 'Task', [{ id: taskId, title: 'Позвонить', status: 'TODO', priority: 'MEDIUM', createdAt: '2026-01-01T00:00:00.000Z' }]);
    await page.getByRole('button', { name: 'Запись', exact: true }).click();
    const dialog = dialogTitled(page, 'Новая запись времени');
    await dialog.getByRole('combobox', { name: 'Задача' }).click();
    await page.getByRole('option', { name: 'Позвонить', exact: true }).click();
    await dialog.locator('#al-min').fill('30');
    await stack.control('writes/clear', {});

    await deleteRows(stack, page, 'Task', [taskId]);
    // The gone task is no raw id on the picker, and its stored choice is not dropped unseen.
    assert.equal((await dialog.getByRole('combobox', { name: 'Задача' }).textContent())?.trim(), '');
    await dialog.getByRole('button', { name: 'Добавить', exact: true }).click();
    await until('the reason', async () => (await app.toasts()).includes('Задача удалена — запись времени не добавлена|'));

    assert.deepEqual(await localRows(page, `SELECT id FROM "TimeLog"`), [], 'no entry written');
    assert.equal(await queuedCount(page), 0, 'nothing queued for upload');
    assert.deepEqual((await writtenOps(stack)).flat(), [], 'nothing uploaded');
    assert.ok(!(await app.toasts()).some((toast) => toast.startsWith('Запись добавлена')), 'no success text');
    app.assertNoPageErrors();
    await app.context.close();
  });
});
