// The saves of every edit dialog. A record deleted on another device while its dialog is open: the
// dialog says so, its save is refused (button and Ctrl+Enter), no success text shows, and nothing is
// written or uploaded. A save: unchanged, it shows its success text and writes only the time; a changed
// field goes alone, keeping what another device changed meanwhile; a stored number past the typed
// bound never blocks it.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { localRows, queuedCount } from '../lib/app';
import { FIRST_STAGE_ID, PIPELINE_ID, deleteRows, dialogTitled, openTab, recordUuid, seedDefaultPipeline, seedRows, type Row } from '../lib/records';
import { until } from '../lib/shell';
import { startStack, type Stack } from '../lib/stack';
import { userIdOf, waitForUpload, writtenOps } from '../lib/tasks';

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

type SaveCase = Pick<Case, 'tab' | 'table' | 'edit' | 'field' | 'success' | 'needsPipeline'> & {
  /** The stored row; the signed-in user's own row where `mine` (people are the backend's to create). */
  row: Row;
  mine?: boolean;
  /** The column the typed field is stored in. */
  column: string;
  /** Stored numbers past the bound that typed numbers get, where the form holds one. */
  outOfBound?: Record<string, unknown>;
  /** Another device's change of another column while the dialog is open. */
  other: Record<string, unknown>;
  /** Tables without updatedAt get no time. */
  stamped: boolean;
};

const saveCase = (table: string, save: Omit<SaveCase, keyof Case | 'row'>): SaveCase => {
  const entry = CASES.find((candidate) => candidate.table === table)!;
  return { ...entry, row: { ...entry.row, ...save.outOfBound }, ...save };
};

const SAVE_CASES: SaveCase[] = [
  saveCase('Lead', { column: 'name', other: { phone: '+7 900 000-00-00' }, stamped: true }),
  saveCase('Company', { column: 'name', other: { phone: '+7 495 000-00-00' }, stamped: true }),
  saveCase('Contact', { column: 'firstName', other: { email: 'anna@elsewhere.ru' }, stamped: true }),
  saveCase('Project', { column: 'name', outOfBound: { budget: 1e21, budgetOriginal: 1e21 }, other: { description: 'С другого устройства' }, stamped: true }),
  saveCase('Task', { column: 'title', outOfBound: { estimateHours: 1e21 }, other: { description: 'С другого устройства' }, stamped: true }),
  saveCase('Deal', { column: 'title', outOfBound: { budget: 1e21, budgetOriginal: 1e21 }, other: { description: 'С другого устройства' }, stamped: true }),
  saveCase('ServiceItem', { column: 'name', outOfBound: { price: 1e21 }, other: { sku: 'SKU-9' }, stamped: false }),
  saveCase('AutomationRule', {
    column: 'name',
    outOfBound: { triggerType: 'DEAL_STAGE_CHANGED', triggerValue: FIRST_STAGE_ID, conditions: '{"budgetMin":1e+21}' },
    other: { isActive: 0 },
    stamped: true,
  }),
  // The minutes field shows the stored seconds; another device's new duration stays.
  saveCase('TimeLog', { column: 'description', outOfBound: { durationSeconds: 6e11 }, other: { durationSeconds: 6e11 + 60 }, stamped: true }),
  {
    tab: 'team', table: 'User', edit: 'Редактировать', field: 'Должность', success: 'Сохранено', mine: true,
    // A negative monthly plan, which the dashboard expects can exist.
    row: { id: '', monthlyRevenueGoal: -5 }, column: 'jobTitle', outOfBound: { monthlyRevenueGoal: -5 }, other: { hourlyRate: 900 }, stamped: false,
  },
];

const backendRowOf = async (table: string, id: string) => (await stack.rows(table)).find((row) => row.id === id)!;

/** Every column of `expected` as the local database holds it. */
async function localHas(page: Page, table: string, id: string, expected: Record<string, unknown>): Promise<boolean> {
  const columns = Object.keys(expected);
  if (columns.length === 0) return true;
  const [row] = await localRows<Record<string, unknown>>(page, `SELECT ${columns.map((column) => `"${column}"`).join(', ')} FROM "${table}" WHERE id = ?`, [id]);
  return row !== undefined && columns.every((column) => row[column] === expected[column]);
}

describe('an edit dialog’s save', () => {
  for (const entry of SAVE_CASES) {
    it(`${entry.tab}: unchanged shows its success and writes only the time; a change keeps another device's; a stored number past the bound does not block it`, async () => {
      const app = await openTab(stack, entry.tab);
      const { page } = app;
      if (entry.needsPipeline) await seedDefaultPipeline(stack, page);
      const id = entry.mine ? await userIdOf(page) : entry.row.id;
      const stored = entry.mine ? { ...(await backendRowOf(entry.table, id)), ...entry.row, id } : entry.row;
      await seedRows(stack, page, entry.table, [stored]);
      await until('the stored row', () => localHas(page, entry.table, id, entry.outOfBound ?? {}));
      const edit = entry.mine
        ? page.locator('[data-slot="team-row"]', { hasText: '— это вы' }).getByRole('button', { name: entry.edit, exact: true })
        : page.getByRole('button', { name: entry.edit, exact: true }).first();
      const dialog = page.getByRole('dialog');
      const field = dialog.getByLabel(entry.field, { exact: true });
      const save = dialog.getByRole('button', { name: 'Сохранить', exact: true });
      const successes = async () => (await app.toasts()).filter((toast) => toast === `${entry.success}|`).length;
      const uploaded = (ops: Awaited<ReturnType<typeof writtenOps>>) =>
        ops.flat().map((op) => [op.op, op.table, op.id, Object.keys(op.data ?? {}).sort()]);

      // Nothing changed: the success text, and the time alone (nothing where the table has none).
      await stack.control('writes/clear', {});
      await edit.click();
      await field.waitFor();
      await save.click();
      await dialog.waitFor({ state: 'detached' });
      await until('the success text', async () => (await successes()) === 1);
      if (entry.stamped) {
        const ops = await waitForUpload(stack, (written) => written.flat().some((op) => op.id === id), 'the unchanged save');
        assert.deepEqual(uploaded(ops), [['PATCH', entry.table, id, ['updatedAt']]]);
      } else {
        assert.equal(await queuedCount(page), 0, 'nothing queued');
        assert.deepEqual(await writtenOps(stack), [], 'nothing uploaded');
      }

      // One field typed while another device changes another: both stay, the stored number too.
      await edit.click();
      await field.fill('Правка');
      await seedRows(stack, page, entry.table, [{ ...(await backendRowOf(entry.table, id)), ...entry.other }]);
      await until('the other device’s change', () => localHas(page, entry.table, id, entry.other));
      await stack.control('writes/clear', {});
      await save.click();
      await dialog.waitFor({ state: 'detached' });
      await until('the success text again', async () => (await successes()) === 2);
      const ops = await waitForUpload(stack, (written) => written.flat().some((op) => op.id === id), 'the save of one field');
      assert.deepEqual(uploaded(ops), [['PATCH', entry.table, id, entry.stamped ? [entry.column, 'updatedAt'].sort() : [entry.column]]]);
      const after = await backendRowOf(entry.table, id);
      for (const [column, value] of Object.entries({ ...entry.outOfBound, ...entry.other, [entry.column]: 'Правка' })) {
        assert.equal(after[column], value, column);
      }
      app.assertNoPageErrors();
      await app.context.close();
    });
  }
});
