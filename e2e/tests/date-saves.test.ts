// The dialogs with a date field: text that is no date (one that does not exist, a date emptied and
// then mistyped, half a date) blocks the save by the button and by Ctrl+Enter with the field's own
// message, writes nothing, shows no success and leaves the dialog open with the text; the message's
// line never moves the button under the pointer; a date typed and saved at once is stored. In the
// invoice editor, which saves on every change, text that is no date is never written.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Locator, Page } from 'playwright-core';
import { localRows, queuedCount } from '../lib/app';
import { FIRST_STAGE_ID, PIPELINE_ID, dialogTitled, openTab, recordUuid, seedDefaultPipeline, seedRows, type Row } from '../lib/records';
import { until } from '../lib/shell';
import { startStack, type AppPage, type Stack } from '../lib/stack';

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

const id = (n: number) => recordUuid(11, n);
const AT = '2026-01-01T00:00:00.000Z';
const FIELD_ID = id(20);
const FIELD_KEY = 'start_ab12';
const TASK_ID = id(1);

type DateCase = {
  name: string;
  tab: string;
  /** Rows the dialog's record needs, seeded in order. */
  seed: { table: string; rows: Row[] }[];
  needsPipeline?: boolean;
  /** Opens the dialog and gets it ready to save (a task and minutes for a new entry). */
  open: (page: Page) => Promise<Locator>;
  field: string;
  save: string;
  success: string;
  /** The stored value the checks read, as the local database holds it. */
  stored: (page: Page) => Promise<unknown>;
  /** What `stored` gives after 17.04.2026 is saved. */
  saved: unknown;
};

const editOpener = (title: string) => async (page: Page) => {
  await page.getByRole('button', { name: 'Редактировать', exact: true }).first().click();
  return dialogTitled(page, title);
};

const column = (table: string, name: string, rowId: string) => async (page: Page) =>
  (await localRows<Record<string, unknown>>(page, `SELECT "${name}" AS value FROM "${table}" WHERE id = ?`, [rowId]))[0]?.value;

const DEAL: Row = { id: id(3), title: 'Поставка', stageId: FIRST_STAGE_ID, pipelineId: PIPELINE_ID, expectedCloseAt: '2026-03-01T00:00:00.000Z', customFields: `{"${FIELD_KEY}":"2026-03-01"}` };

const CASES: DateCase[] = [
  {
    name: 'task', tab: 'tasks',
    // Local midnight of 1 March in Moscow.
    seed: [{ table: 'Task', rows: [{ id: TASK_ID, title: 'Позвонить', status: 'TODO', priority: 'MEDIUM', dueDate: '2026-02-28T21:00:00.000Z', createdAt: AT }] }],
    open: editOpener('Редактировать задачу'), field: '#task-due', save: 'Сохранить', success: 'Задача обновлена',
    stored: column('Task', 'dueDate', TASK_ID), saved: '2026-04-16T21:00:00.000Z',
  },
  {
    name: 'project', tab: 'projects',
    seed: [{ table: 'Project', rows: [{ id: id(2), name: 'Сайт', status: 'ACTIVE', dueDate: '2026-03-01T00:00:00.000Z', createdAt: AT }] }],
    open: editOpener('Редактировать проект'), field: '#pr-due', save: 'Сохранить', success: 'Проект обновлён',
    stored: column('Project', 'dueDate', id(2)), saved: '2026-04-17T00:00:00.000Z',
  },
  {
    name: 'deal', tab: 'deals', needsPipeline: true,
    seed: [{ table: 'Deal', rows: [DEAL] }],
    open: editOpener('Редактировать сделку'), field: '#deal-expected-close', save: 'Сохранить', success: 'Сделка обновлена',
    stored: column('Deal', 'expectedCloseAt', DEAL.id), saved: '2026-04-17T00:00:00.000Z',
  },
  {
    name: 'a DATE custom field of a deal', tab: 'deals', needsPipeline: true,
    seed: [
      { table: 'CustomFieldDef', rows: [{ id: FIELD_ID, entity: 'DEAL', fieldKey: FIELD_KEY, label: 'Старт', type: 'DATE', order: 0, createdAt: AT }] },
      { table: 'Deal', rows: [DEAL] },
    ],
    open: editOpener('Редактировать сделку'), field: `#cf-${FIELD_ID}`, save: 'Сохранить', success: 'Сделка обновлена',
    stored: column('Deal', 'customFields', DEAL.id), saved: `{"${FIELD_KEY}":"2026-04-17"}`,
  },
  {
    name: 'new time entry', tab: 'timesheets',
    seed: [{ table: 'Task', rows: [{ id: TASK_ID, title: 'Позвонить', status: 'TODO', priority: 'MEDIUM', createdAt: AT }] }],
    open: async (page) => {
      await page.getByRole('button', { name: 'Запись', exact: true }).click();
      const dialog = dialogTitled(page, 'Новая запись времени');
      await dialog.getByRole('combobox', { name: 'Задача' }).click();
      await page.getByRole('option', { name: 'Позвонить', exact: true }).click();
      await dialog.locator('#al-min').fill('30');
      return dialog;
    },
    field: '#al-date', save: 'Добавить', success: 'Запись добавлена',
    stored: async (page) => (await localRows<{ startedAt: string }>(page, `SELECT startedAt FROM "TimeLog"`)).map((row) => row.startedAt).join(','),
    saved: '2026-04-17T12:00:00.000Z',
  },
];

/** Texts typed one after the other, and the message the last one shows. */
const WRONG_TEXTS: { name: string; typed: string[]; message: string }[] = [
  { name: 'a date that does not exist typed over the stored one', typed: ['31.02.2026'], message: 'Такой даты нет' },
  { name: 'the field emptied, then mistyped', typed: ['', '12.13.2026'], message: 'Такой даты нет' },
  { name: 'half a date', typed: ['15.03.20'], message: 'Введите дату в виде дд.мм.гггг' },
];

const activeId = (page: Page) => page.evaluate(() => document.activeElement?.id ?? '');

// Given as text: the test runner's compiler names inner functions with a helper the page does not have.
const WATCH_PRESSES = `(() => {
  window.pressBoxes = [];
  window.pressed = null;
  for (const type of ['pointerdown', 'pointerup']) {
    document.addEventListener(type, (event) => {
      if (event.type === 'pointerdown') window.pressed = event.target instanceof Element ? event.target.closest('button') : null;
      if (window.pressed) window.pressBoxes.push(JSON.stringify(window.pressed.getBoundingClientRect()));
    }, true);
  }
})()`;

/** Records where the pressed button stands when the pointer goes down and when it comes up. */
const watchPresses = (page: Page) => page.evaluate(WATCH_PRESSES);

const pressBoxes = (page: Page) => page.evaluate<string[]>('window.pressBoxes.splice(0)');

async function assertNothingSaved(app: AppPage, entry: DateCase, dialog: Locator, before: unknown, what: string) {
  assert.equal(await dialog.count(), 1, `${what}: the dialog stays open`);
  assert.equal(await entry.stored(app.page), before, `${what}: nothing written`);
  assert.equal(await queuedCount(app.page), 0, `${what}: nothing queued`);
  assert.ok(!(await app.toasts()).some((toast) => toast.startsWith(entry.success)), `${what}: no success text`);
}

describe('a date field whose text is no date', () => {
  for (const entry of CASES) {
    it(`${entry.name}: blocks the save by the button and by Ctrl+Enter; a date typed and saved at once is stored`, async () => {
      const app = await openTab(stack, entry.tab);
      const { page } = app;
      if (entry.needsPipeline) await seedDefaultPipeline(stack, page);
      for (const { table, rows } of entry.seed) await seedRows(stack, page, table, rows);
      const dialog = await entry.open(page);
      const field = dialog.locator(entry.field);
      const save = dialog.getByRole('button', { name: entry.save, exact: true });
      const message = dialog.locator(`[data-slot="date-field"]:has(${entry.field}) [data-slot="date-field-error"]`);
      await until('the form filled', async () => /^\d{2}\.\d{2}\.\d{4}$/.test(await field.inputValue()));
      const original = await field.inputValue();
      const before = await entry.stored(page);
      await watchPresses(page);

      for (const wrong of WRONG_TEXTS) {
        for (const by of ['button', 'Ctrl+Enter'] as const) {
          const what = `${wrong.name}, by ${by}`;
          // Each case starts from the date the form was filled with, its message gone.
          await field.fill(original);
          await message.waitFor({ state: 'detached' });
          for (const text of wrong.typed) await field.fill(text);
          if (by === 'button') {
            // The field is left by the press itself: the message that appears then must not move the
            // button from under the pointer, or the press would not count (the field would not take
            // the focus back).
            await save.scrollIntoViewIfNeeded();
            await pressBoxes(page);
            await save.click();
            const [down, up] = await pressBoxes(page);
            assert.equal(up, down, `${what}: the button stays under the pointer`);
          } else {
            await field.press('Control+Enter');
          }
          assert.equal(await message.textContent(), wrong.message, `${what}: the field's message`);
          await until(`${what}: the field takes the focus`, async () => `#${await activeId(page)}` === entry.field);
          assert.equal(await field.inputValue(), wrong.typed.at(-1), `${what}: the text stays`);
          await assertNothingSaved(app, entry, dialog, before, what);
        }
      }

      // A date typed and saved at once, the field not left first.
      await field.fill('17.04.2026');
      await save.click();
      await dialog.waitFor({ state: 'detached' });
      await until('the success text', async () => (await app.toasts()).some((toast) => toast.startsWith(entry.success)));
      assert.equal(await entry.stored(page), entry.saved);
      app.assertNoPageErrors();
      await app.context.close();
    });
  }
});

describe('the invoice editor', () => {
  it('never writes a date text that is no date, and shows its message', async () => {
    const app = await openTab(stack, 'invoices');
    const { page } = app;
    const invoiceId = id(30);
    const issued = '2026-02-28T21:00:00.000Z';
    await seedRows(stack, page, 'Invoice', [{ id: invoiceId, number: 'СЧ-1', status: 'DRAFT', issueDate: issued, recurring: 0, createdAt: AT, updatedAt: AT }]);
    await page.locator('[data-slot="invoice-row"]', { hasText: 'СЧ-1' }).click();
    const issue = page.locator('#inv-issue');
    const message = page.locator('[data-slot="date-field"]:has(#inv-issue) [data-slot="date-field-error"]');
    const notes = page.locator('#inv-notes');
    const stored = async () => (await localRows<{ issueDate: string | null; notes: string | null }>(page, `SELECT issueDate, notes FROM "Invoice" WHERE id = ?`, [invoiceId]))[0];

    for (const [typed, text, note] of [
      ['31.02.2026', 'Такой даты нет', 'первая'],
      ['15.03.20', 'Введите дату в виде дд.мм.гггг', 'вторая'],
    ]) {
      await issue.fill(typed);
      await notes.click();
      assert.equal(await message.textContent(), text);
      // The notes, saved on leaving their field, come after the date would have: once they are in, a date write would be too.
      await notes.fill(note);
      await issue.click();
      await until(`the notes ${note}`, async () => (await stored())?.notes === note);
      assert.equal((await stored())?.issueDate, issued, `${typed}: the date is not written`);
      assert.equal(await issue.inputValue(), typed, 'the text stays for the user to mend');
    }
    app.assertNoPageErrors();
    await app.context.close();
  });
});
