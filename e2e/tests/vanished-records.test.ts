// Every edit dialog whose record is deleted on another device while it is open: it says so, its save
// is refused (button and Ctrl+Enter), no success text shows, and nothing is written or uploaded.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { queuedCount } from '../lib/app';
import { FIRST_STAGE_ID, PIPELINE_ID, deleteRows, dialogTitled, openTab, recordUuid, seedDefaultPipeline, seedRows, type Row } from '../lib/records';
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

type Case = {
  tab: string;
  table: string;
  row: Row;
  /** The row's edit button on its screen. */
  edit: string;
  title: string;
  /** A field to type into before the record goes. */
  field: string;
  notice: string;
  success: string;
  /** Rows the screen needs first (a deal's pipeline). */
  needsPipeline?: boolean;
};

const id = (n: number) => recordUuid(9, n);

const CASES: Case[] = [
  {
    tab: 'leads', table: 'Lead', row: { id: id(1), name: 'Ирина', source: 'OTHER', status: 'NEW' },
    edit: 'Редактировать', title: 'Редактировать лид', field: 'Имя',
    notice: 'Лид удалён на другом устройстве: сохранить изменения нельзя.', success: 'Лид обновлён',
  },
  {
    tab: 'companies', table: 'Company', row: { id: id(2), name: 'Ромашка' },
    edit: 'Редактировать', title: 'Редактировать компанию', field: 'Название',
    notice: 'Компания удалена на другом устройстве: сохранить изменения нельзя.', success: 'Компания обновлена',
  },
  {
    tab: 'contacts', table: 'Contact', row: { id: id(3), firstName: 'Анна' },
    edit: 'Редактировать', title: 'Редактировать контакт', field: 'Имя',
    notice: 'Контакт удалён на другом устройстве: сохранить изменения нельзя.', success: 'Контакт обновлён',
  },
  {
    tab: 'projects', table: 'Project', row: { id: id(4), name: 'Сайт', status: 'ACTIVE', createdAt: '2026-01-01T00:00:00.000Z' },
    edit: 'Редактировать', title: 'Редактировать проект', field: 'Название',
    notice: 'Проект удалён на другом устройстве: сохранить изменения нельзя.', success: 'Проект обновлён',
  },
  {
    tab: 'tasks', table: 'Task', row: { id: id(5), title: 'Позвонить', status: 'TODO', priority: 'MEDIUM', createdAt: '2026-01-01T00:00:00.000Z' },
    edit: 'Редактировать', title: 'Редактировать задачу', field: 'Название',
    notice: 'Задача удалена на другом устройстве: сохранить изменения нельзя.', success: 'Задача обновлена',
  },
  {
    tab: 'deals', table: 'Deal', row: { id: id(6), title: 'Поставка', stageId: FIRST_STAGE_ID, pipelineId: PIPELINE_ID },
    edit: 'Редактировать', title: 'Редактировать сделку', field: 'Название', needsPipeline: true,
    notice: 'Сделка удалена на другом устройстве: сохранить изменения нельзя.', success: 'Сделка обновлена',
  },
  {
    tab: 'catalog', table: 'ServiceItem', row: { id: id(7), name: 'Аудит', price: 1000 },
    edit: 'Редактировать', title: 'Позиция каталога', field: 'Название',
    notice: 'Позиция удалена на другом устройстве: сохранить изменения нельзя.', success: 'Сохранено',
  },
  {
    tab: 'automations', table: 'AutomationRule',
    row: { id: id(8), name: 'Уведомить', isActive: 1, triggerType: 'TASK_STATUS_CHANGED', triggerValue: 'DONE', actionType: 'NOTIFY_USER' },
    edit: 'Редактировать', title: 'Правило', field: 'Название',
    notice: 'Правило удалено на другом устройстве: сохранить изменения нельзя.', success: 'Правило обновлено',
  },
  {
    tab: 'timesheets', table: 'TimeLog', row: { id: id(9), durationSeconds: 600, startedAt: new Date(Date.now() - 3_600_000).toISOString(), isManual: 1 },
    edit: 'Изменить запись', title: 'Изменить запись времени', field: 'Описание',
    notice: 'Запись удалена на другом устройстве: сохранить изменения нельзя.', success: 'Запись обновлена',
  },
];

describe('a record deleted elsewhere while its edit dialog is open', () => {
  for (const entry of CASES) {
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
