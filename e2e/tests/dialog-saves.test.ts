// The save of every edit dialog: unchanged, it shows its success text and writes only the time
// (nothing where the table has none); a changed field goes alone, keeping what another device
// changed meanwhile; a stored number past the bound of typed ones never blocks it.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { localRows, queuedCount } from '../lib/app';
import { DIALOG_CASES, type DialogCase } from '../lib/dialog-cases';
import { FIRST_STAGE_ID, openTab, seedDefaultPipeline, seedRows, type Row } from '../lib/records';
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

type SaveCase = Pick<DialogCase, 'tab' | 'table' | 'edit' | 'field' | 'success' | 'needsPipeline'> & {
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

const saveCase = (table: string, save: Omit<SaveCase, keyof DialogCase | 'row'>): SaveCase => {
  const entry = DIALOG_CASES.find((candidate) => candidate.table === table)!;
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
      await seedRows(stack, page, entry.table, [{ ...(await backendRowOf(entry.table, id)), ...entry.other, id }]);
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
