// Every edit dialog whose record is deleted on another device while it is open: it says so, its save
// is refused (button and Ctrl+Enter), no success text shows, and nothing is written or uploaded.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { queuedCount } from '../lib/app';
import { DIALOG_CASES } from '../lib/dialog-cases';
import { deleteRows, dialogTitled, openTab, seedDefaultPipeline, seedRows } from '../lib/records';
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
