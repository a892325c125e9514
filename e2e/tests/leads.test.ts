// The leads tab: the lead dialog with its duplicate warning and save rules, conversion into a deal,
// bulk status of a large selection, export of a hidden selection and CSV exchange.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { localRows } from '../lib/app';
import {
  FIRST_STAGE_ID,
  PIPELINE_ID,
  chooseOption,
  deleteRows,
  dialogTitled,
  downloadText,
  openTab,
  recordUuid,
  seedDefaultPipeline,
  seedRows,
} from '../lib/records';
import { currentTab, until } from '../lib/shell';
import { startStack, type Stack } from '../lib/stack';
import { orgIdOf, userIdOf, waitForUpload } from '../lib/tasks';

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

const leadId = (n: number) => recordUuid(1, n);
const contactId = (n: number) => recordUuid(2, n);
const toast = (page: Page, text: string) => page.locator('[data-sonner-toast]', { hasText: text });
const leadRow = (page: Page, title: string) =>
  page.locator('[data-slot="lead-row"]').filter({ has: page.locator('[data-slot="lead-title"]', { hasText: title }) });
const hintLines = async (page: Page) => (await page.locator('[data-slot="lead-duplicate"]').allTextContents()).map((t) => t.trim());

async function newLeadDialog(page: Page) {
  await page.getByRole('button', { name: 'Новый лид' }).click();
  return dialogTitled(page, 'Новый лид');
}

describe('lead dialog', () => {
  it('warns about open leads before contacts, six at most, only once typing has paused', async () => {
    const app = await openTab(stack, 'leads');
    const { page } = app;
    await seedRows(stack, page, 'Lead', [
      ...Array.from({ length: 5 }, (_, i) => ({ id: leadId(i + 1), name: `Дубль ${i + 1}`, email: 'dup@firm.example', status: i % 2 ? 'QUALIFIED' : 'NEW', createdAt: `2026-01-0${i + 1}T00:00:00.000Z` })),
      { id: leadId(9), name: 'Закрытый', email: 'dup@firm.example', phone: '+7 916 123-45-67', status: 'CONVERTED' },
    ]);
    await seedRows(stack, page, 'Contact', [
      { id: contactId(1), firstName: 'Анна', lastName: 'Дублёва', phone: '+7 (916) 123-45-67' },
      { id: contactId(2), firstName: 'Борис', email: 'dup@firm.example' },
    ]);
    const dialog = await newLeadDialog(page);

    // The clock stands still: nothing is looked up until the pause has lasted 350 ms.
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 60_000);
    await dialog.getByLabel('Email').fill('  DUP@Firm.Example ');
    await page.clock.runFor(300);
    assert.equal(await dialog.getByText('Похоже, такой контакт уже есть').count(), 0, 'no lookup before the pause ends');
    await dialog.getByLabel('Телефон').fill('8 916 123 45 67');
    await page.clock.runFor(300);
    assert.equal(await dialog.getByText('Похоже, такой контакт уже есть').count(), 0, 'a keystroke restarts the delay');
    await page.clock.runFor(100);
    await page.clock.resume();
    await dialog.getByText('Похоже, такой контакт уже есть').waitFor();
    const lines = await hintLines(page);
    assert.equal(lines.length, 6);
    assert.deepEqual(lines.slice(0, 5).map((line) => line.split(' · ')[1]), ['Лид', 'Лид', 'Лид', 'Лид', 'Лид']);
    assert.ok(lines.every((line) => !line.startsWith('Закрытый')), 'a converted lead is never offered');
    assert.match(lines[5], / · Контакт · /);

    // Nine digits and no e-mail: nothing is looked up and the box goes.
    await dialog.getByLabel('Email').fill('');
    await dialog.getByLabel('Телефон').fill('916 123 45 6');
    await until('the box cleared', async () => (await dialog.getByText('Похоже, такой контакт уже есть').count()) === 0);
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('refuses a lead with only a phone, creates one with its organisation and edits it', async () => {
    const app = await openTab(stack, 'leads');
    const { page } = app;
    const orgId = await orgIdOf(page);
    const dialog = await newLeadDialog(page);
    await dialog.getByLabel('Телефон').fill('+7 900 000 00 00');
    await dialog.getByRole('button', { name: 'Создать' }).click();
    await toast(page, 'Укажите имя или email лида').waitFor();
    assert.equal(await dialog.isVisible(), true, 'the dialog stays open');

    await dialog.getByLabel('Имя').fill('  Ирина Смирнова ');
    await chooseOption(page, dialog.getByRole('combobox', { name: 'Источник' }), 'Телеграм');
    await dialog.getByLabel('Сообщение').fill('Нужна консультация');
    await dialog.getByLabel('Имя').press('Control+Enter');
    await toast(page, 'Лид создан').waitFor();
    await dialog.waitFor({ state: 'detached' });
    const lead = await until('the lead at the backend', async () => (await stack.rows('Lead'))[0]);
    assert.deepEqual(
      { name: lead.name, phone: lead.phone, email: lead.email, source: lead.source, status: lead.status, message: lead.message, organizationId: lead.organizationId },
      { name: 'Ирина Смирнова', phone: '+7 900 000 00 00', email: null, source: 'TELEGRAM', status: 'NEW', message: 'Нужна консультация', organizationId: orgId },
    );
    assert.equal(lead.createdAt, lead.updatedAt);

    await leadRow(page, 'Ирина Смирнова').getByRole('button', { name: 'Редактировать' }).click();
    const edit = dialogTitled(page, 'Редактировать лид');
    await until('the form filled from the row', async () => (await edit.getByLabel('Имя').inputValue()) === 'Ирина Смирнова');
    await edit.getByLabel('Email').fill('irina@firm.example');
    await chooseOption(page, edit.getByRole('combobox', { name: 'Статус' }), 'Квалифицирован');
    await edit.getByRole('button', { name: 'Сохранить' }).click();
    await toast(page, 'Лид обновлён').waitFor();
    await until('the edit at the backend', async () => (await stack.rows('Lead'))[0]?.status === 'QUALIFIED');
    assert.equal((await stack.rows('Lead'))[0].email, 'irina@firm.example');
    app.assertNoPageErrors();
    await app.context.close();
  });
});

describe('conversion', () => {
  it('uploads the contact, deal, lead and feed entry as one transaction and opens the deal', async () => {
    const app = await openTab(stack, 'leads');
    const { page } = app;
    const userId = await userIdOf(page);
    await seedDefaultPipeline(stack, page);
    await seedRows(stack, page, 'Lead', [{ id: leadId(1), name: 'Олег Иванов', email: 'oleg@firm.example', source: 'EMAIL', status: 'NEW', message: 'Счёт на сайт' }]);
    await stack.control('writes/clear', {});

    await leadRow(page, 'Олег Иванов').getByRole('button', { name: 'Конвертировать в сделку' }).click();
    await toast(page, 'Лид сконвертирован в сделку').waitFor();
    const [ops] = await waitForUpload(stack, (all) => all.flat().length >= 4, 'the conversion upload');
    assert.deepEqual(ops.map((op) => `${op.op} ${op.table}`), ['PUT Contact', 'PUT Deal', 'PATCH Lead', 'PUT DealActivity']);
    const [contact, deal, lead, activity] = ops;
    assert.deepEqual([contact.data?.firstName, contact.data?.lastName, contact.data?.email], ['Олег', 'Иванов', 'oleg@firm.example']);
    assert.deepEqual(
      [deal.data?.title, deal.data?.description, deal.data?.pipelineId, deal.data?.stageId, deal.data?.ownerId, deal.data?.contactId],
      ['Олег Иванов', 'Счёт на сайт', PIPELINE_ID, FIRST_STAGE_ID, userId, contact.id],
    );
    assert.deepEqual([lead.id, lead.data?.status, lead.data?.convertedDealId, lead.data?.contactId], [leadId(1), 'CONVERTED', deal.id, contact.id]);
    assert.deepEqual([activity.data?.type, activity.data?.message, activity.data?.dealId], ['CREATED', 'Сделка создана из лида · Email', deal.id]);
    assert.equal(new Set([contact.data?.createdAt, deal.data?.createdAt, lead.data?.updatedAt, activity.data?.createdAt]).size, 1, 'one instant');

    const row = leadRow(page, 'Олег Иванов');
    // The row learns of the conversion from its live query, which may answer after the upload.
    await row.getByRole('button', { name: 'Конвертировать в сделку' }).waitFor({ state: 'detached', timeout: 10_000 });
    await row.getByRole('button', { name: 'Сделка' }).click();
    await until('the deals tab', async () => (await currentTab(page)) === 'deals');
    await page.locator(`main [data-slot="deal-card"][data-deal-id="${deal.id}"][data-expanded]`).waitFor();
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('reuses a contact found by phone and refuses without a default pipeline', async () => {
    const app = await openTab(stack, 'leads');
    const { page } = app;
    await seedRows(stack, page, 'Contact', [{ id: contactId(1), firstName: 'Старый', phone: '+7 916 000-00-01' }]);
    await seedRows(stack, page, 'Lead', [{ id: leadId(1), name: 'Новый клиент', phone: '+7 916 000-00-01', status: 'NEW' }]);
    await leadRow(page, 'Новый клиент').getByRole('button', { name: 'Конвертировать в сделку' }).click();
    await toast(page, 'Нет воронки по умолчанию').waitFor();
    assert.equal((await localRows(page, 'SELECT id FROM "Deal"')).length, 0);

    await seedDefaultPipeline(stack, page);
    await leadRow(page, 'Новый клиент').getByRole('button', { name: 'Конвертировать в сделку' }).click();
    await toast(page, 'Лид сконвертирован в сделку').waitFor();
    const deals = await until('the deal at the backend', async () => {
      const rows = await stack.rows('Deal');
      return rows.length === 1 ? rows : null;
    });
    assert.equal(deals[0].contactId, contactId(1));
    assert.equal((await stack.rows('Contact')).length, 1, 'no new contact');
    app.assertNoPageErrors();
    await app.context.close();
  });
});

describe('list', () => {
  it('changes the status of 450 selected leads in one upload transaction of chunked statements', async () => {
    const app = await openTab(stack, 'leads');
    const { page } = app;
    const ids = Array.from({ length: 450 }, (_, i) => leadId(i + 1));
    await seedRows(stack, page, 'Lead', ids.map((id, i) => ({ id, name: `Пакет ${i + 1}`, status: 'NEW', createdAt: '2026-01-01T00:00:00.000Z' })));
    await page.getByText('Выбрать все (450)').click();
    await page.getByText('Выбрано: 450').waitFor();
    await stack.control('writes/clear', {});
    await chooseOption(page, page.getByRole('combobox', { name: 'Сменить статус' }), 'Отклонён');
    await toast(page, 'Обновлено: 450').waitFor();
    const ops = await waitForUpload(stack, (all) => all.flat().length >= 450, 'the bulk status upload');
    assert.equal(ops.length, 1, 'one transaction');
    assert.deepEqual(new Set(ops[0].map((op) => `${op.op} ${op.data?.status}`)), new Set(['PATCH REJECTED']));
    assert.equal(new Set(ops[0].map((op) => op.data?.updatedAt)).size, 1, 'one instant');
    assert.equal(await page.getByText('Выбрано:').count(), 0, 'the selection is emptied');
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('exports only the shown part of a selection and deletes all of it', async () => {
    const app = await openTab(stack, 'leads');
    const { page } = app;
    await seedRows(stack, page, 'Lead', [
      { id: leadId(1), name: 'Алексей', email: 'a@firm.example', status: 'NEW', campaign: 'Весна', createdAt: '2026-01-02T00:00:00.000Z' },
      { id: leadId(2), name: 'Борис', phone: '+7 900', status: 'QUALIFIED', source: 'PHONE', score: 70, createdAt: '2026-01-01T00:00:00.000Z' },
      { id: leadId(3), name: 'Вера', status: 'NEW', createdAt: '2026-01-03T00:00:00.000Z' },
    ]);
    await leadRow(page, 'Алексей').getByLabel('Выбрать лид').check();
    await leadRow(page, 'Борис').getByLabel('Выбрать лид').check();
    await page.getByLabel('Поиск лидов…').fill('бор');
    await until('the search', async () => (await page.locator('[data-slot="lead-row"]').count()) === 1);
    const file = await downloadText(page, () => page.locator('[data-slot="selection-bar"]').getByRole('button', { name: 'Экспорт' }).click());
    assert.equal(file.name, 'leads.csv');
    assert.equal(file.text, '\ufeffИмя,Email,Телефон,Источник,Статус,Сообщение,Скор\nБорис,,+7 900,PHONE,QUALIFIED,,70');

    await page.locator('[data-slot="selection-bar"]').getByRole('button', { name: 'Удалить' }).click();
    await toast(page, 'Удалено лидов: 2').waitFor();
    await until('both deleted at the backend', async () => (await stack.rows('Lead')).map((row) => row.id).join() === leadId(3));
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('returns the campaign filter to all when its campaign is gone, for good, and forgets a deleted selected lead', async () => {
    const app = await openTab(stack, 'leads');
    const { page } = app;
    await seedRows(stack, page, 'Lead', [
      { id: leadId(1), name: 'Алексей', status: 'NEW', campaign: 'Весна', createdAt: '2026-01-02T00:00:00.000Z' },
      { id: leadId(2), name: 'Борис', status: 'NEW', campaign: 'Осень', createdAt: '2026-01-01T00:00:00.000Z' },
    ]);
    const campaign = page.getByRole('combobox', { name: 'Фильтр по метке' });
    await chooseOption(page, campaign, 'Весна');
    await until('only the spring lead', async () => (await page.locator('[data-slot="lead-row"]').count()) === 1);
    await leadRow(page, 'Алексей').getByLabel('Выбрать лид').check();
    await page.getByText('Выбрано: 1').waitFor();

    await deleteRows(stack, page, 'Lead', [leadId(1)]);
    await until('the autumn lead under "all"', async () =>
      (await page.locator('[data-slot="lead-row"]').count()) === 1 && (await campaign.textContent())?.trim() === 'Все метки');
    assert.equal(await page.getByText('Выбрано:').count(), 0, 'the deleted lead left the selection');
    await seedRows(stack, page, 'Lead', [{ id: leadId(3), name: 'Вера', status: 'NEW', campaign: 'Весна', createdAt: '2026-01-03T00:00:00.000Z' }]);
    await until('both leads shown', async () => (await page.locator('[data-slot="lead-row"]').count()) === 2);
    assert.equal((await campaign.textContent())?.trim(), 'Все метки', 'the old filter does not come back');
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('imports leads from a file and exports the filtered ones', async () => {
    const app = await openTab(stack, 'leads');
    const { page } = app;
    await page.getByRole('button', { name: 'Импорт' }).click();
    const dialog = dialogTitled(page, 'Импорт лидов из CSV');
    const text = '\ufeffИмя;E-mail;Телефон;Сообщение\n Мария ;maria@firm.example;;Перезвонить\n;;;только текст\n;;+7 901;\n';
    await dialog.locator('input[type="file"]').setInputFiles({ name: 'leads.csv', mimeType: 'text/csv', buffer: Buffer.from(text) });
    await dialog.getByRole('button', { name: 'Импортировать' }).click();
    await dialog.waitFor({ state: 'detached' });
    const rows = await until('both leads uploaded', async () => {
      const all = await stack.rows('Lead');
      return all.length === 2 ? all : null;
    });
    const maria = rows.find((row) => row.name === 'Мария');
    assert.deepEqual([maria?.email, maria?.message, maria?.source, maria?.status], ['maria@firm.example', 'Перезвонить', 'OTHER', 'NEW']);
    await page.getByText('Лидов: 2').waitFor();

    await chooseOption(page, page.getByRole('combobox', { name: 'Фильтр по статусу' }), 'Отклонён');
    await page.getByText('Ничего не найдено').waitFor();
    const empty = await downloadText(page, () => page.getByRole('button', { name: 'Экспорт' }).click());
    assert.equal(empty.text, '\ufeffИмя,Email,Телефон,Источник,Статус,Сообщение,Скор\n');
    app.assertNoPageErrors();
    await app.context.close();
  });
});
