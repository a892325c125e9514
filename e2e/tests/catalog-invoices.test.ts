// The catalog and the invoices tabs: items and their role gating; the invoice list's sums, the editor's
// fields, lines and payments with the statuses they lead to, and the tab closed to non-managers.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { backendRow, chooseOption, dialogTitled, id, openTab, seedRows, texts } from '../lib/admin';
import { localRows } from '../lib/app';
import { plain, until } from '../lib/shell';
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

const catalogRows = (page: Page) => texts(page, '[data-slot="catalog-row"]');

describe('catalog', () => {
  it('creates, edits, finds and deletes items', async () => {
    const app = await openTab(stack, 'catalog');
    const { page } = app;
    await page.getByText('Каталог пуст').waitFor();

    await page.getByRole('button', { name: 'Позиция' }).click();
    const create = dialogTitled(page, 'Новая позиция');
    assert.equal(await page.locator('#ci-price').inputValue(), '0');
    await page.locator('#ci-name').fill('  Аудит сайта  ');
    await page.locator('#ci-sku').fill(' AUD-1 ');
    await page.locator('#ci-unit').fill('проект');
    await page.locator('#ci-price').fill('12 500,75');
    await create.getByRole('button', { name: 'Сохранить' }).click();
    await create.waitFor({ state: 'detached' });
    await until('the new row', async () => (await catalogRows(page)).length === 1);
    assert.deepEqual(await catalogRows(page), ['Аудит сайтаAUD-1проект12 501 RUB0']);
    const [stored] = await localRows<Record<string, unknown>>(page, `SELECT id, name, sku, unit, price, createdAt FROM "ServiceItem"`);
    assert.equal(stored.name, 'Аудит сайта');
    assert.equal(stored.price, 12500.75);
    await backendRow(stack, 'ServiceItem', stored.id as string, (row) => row.sku === 'AUD-1');

    // Junk in the price is refused; an emptied price is 0 and an emptied unit NULL.
    await page.getByRole('button', { name: 'Редактировать' }).click();
    const edit = dialogTitled(page, 'Позиция каталога');
    await until('the form filled from the row', async () => (await page.locator('#ci-price').inputValue()) === '12500.75');
    await page.locator('#ci-price').fill('дорого');
    await edit.getByRole('button', { name: 'Сохранить' }).click();
    await page.getByText('Цена: введите число').waitFor();
    assert.equal(await edit.count(), 1, 'the dialog stays open');
    await page.locator('#ci-price').fill('');
    await page.locator('#ci-unit').fill('  ');
    await edit.getByRole('button', { name: 'Сохранить' }).click();
    await edit.waitFor({ state: 'detached' });
    await backendRow(stack, 'ServiceItem', stored.id as string, (row) => row.price === 0 && row.unit === null);

    // Another item used by two estimate lines; the article code finds it, in any letter case.
    await seedRows(stack, page, 'ServiceItem', [{ id: id(1), name: 'Хостинг', sku: 'HOST-12', price: 900, createdAt: '2026-01-01T00:00:00.000Z' }]);
    await seedRows(stack, page, 'Deal', [{ id: id(2), title: 'Сделка', createdAt: '2026-01-01T00:00:00.000Z', updatedAt: '2026-01-01T00:00:00.000Z' }]);
    await seedRows(stack, page, 'DealItem', [
      { id: id(3), name: 'Хостинг', quantity: 1, price: 900, dealId: id(2), serviceItemId: id(1) },
      { id: id(4), name: 'Хостинг', quantity: 2, price: 900, dealId: id(2), serviceItemId: id(1) },
    ]);
    await page.getByLabel('Поиск по названию или артикулу').fill('host-1');
    await until('the search by article', async () => (await catalogRows(page)).join('|') === 'ХостингHOST-12—900 RUB2');
    await page.getByLabel('Поиск по названию или артикулу').fill('аудит');
    await until('the search by name', async () => (await catalogRows(page)).length === 1 && (await catalogRows(page))[0].startsWith('Аудит'));
    await page.getByLabel('Поиск по названию или артикулу').fill('нет такого');
    await page.getByText('Ничего не найдено').waitFor();
    await page.getByLabel('Поиск по названию или артикулу').fill('');

    await page.locator('[data-slot="catalog-row"]', { hasText: 'Хостинг' }).getByRole('button', { name: 'Удалить' }).click();
    const confirm = dialogTitled(page, 'Удалить позицию каталога?');
    await confirm.getByText('Позиция используется в сметах: сами строки смет останутся, потеряется только ссылка на каталог.').waitFor();
    await confirm.getByRole('button', { name: 'Удалить' }).click();
    await until('the item left the backend', async () => !(await stack.rows('ServiceItem')).some((row) => row.id === id(1)));
    assert.equal((await stack.rows('DealItem')).length, 2, 'the estimate lines stay');
    await until('the deleted row left the list', async () => (await catalogRows(page)).length === 1);

    await page.locator('[data-slot="catalog-row"]').getByRole('button', { name: 'Удалить' }).click();
    await dialogTitled(page, 'Удалить позицию каталога?').getByText('Действие необратимо.').waitFor();
    await page.keyboard.press('Escape');
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('shows the list read-only to a user who is not a manager', async () => {
    const owner = await openTab(stack, 'catalog');
    await seedRows(stack, owner.page, 'ServiceItem', [{ id: id(1), name: 'Аудит', price: 10, createdAt: '2026-01-01T00:00:00.000Z' }]);
    await owner.context.close();
    const app = await openTab(stack, 'catalog', { as: 'executor' });
    const { page } = app;
    await page.locator('[data-slot="catalog-row"]').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Позиция' }).count(), 0);
    assert.equal(await page.getByRole('columnheader').count(), 5);
    assert.equal(await page.getByRole('button', { name: 'Редактировать' }).count(), 0);
    app.assertNoPageErrors();
    await app.context.close();
  });
});

const invoiceRows = (page: Page) => texts(page, '[data-slot="invoice-row"]');

describe('invoices', () => {
  it('lists each invoice with its own sums, however many lines and payments it has', async () => {
    const app = await openTab(stack, 'invoices');
    const { page } = app;
    await page.getByText('Счетов пока нет').waitFor();
    const day = (d: string) => page.evaluate((text) => {
      const [y, m, dd] = text.split('-').map(Number);
      return new Date(y, m - 1, dd).toISOString();
    }, d);
    await seedRows(stack, page, 'Company', [{ id: id(9), name: 'ООО Ромашка', createdAt: '2026-01-01T00:00:00.000Z', updatedAt: '2026-01-01T00:00:00.000Z' }]);
    await seedRows(stack, page, 'Invoice', [
      { id: id(1), number: 'СЧ-A', status: 'SENT', issueDate: await day('2026-02-03'), dueDate: await day('2099-01-31'), companyId: id(9), createdAt: '1', updatedAt: '1' },
      { id: id(2), number: 'СЧ-B', status: 'SENT', issueDate: await day('2026-02-01'), dueDate: await day('2026-02-10'), createdAt: '2', updatedAt: '2' },
      { id: id(3), number: 'СЧ-C', status: 'PAID', issueDate: await day('2026-01-15'), dueDate: await day('2026-01-20'), createdAt: '3', updatedAt: '3' },
      // Paid 600 and 400 on two devices, each of which stored the status of its own sums.
      { id: id(4), number: 'СЧ-D', status: 'PARTIALLY_PAID', issueDate: await day('2026-01-10'), dueDate: await day('2026-01-12'), createdAt: '4', updatedAt: '4' },
    ]);
    await seedRows(stack, page, 'InvoiceItem', [
      { id: id(11), invoiceId: id(1), name: 'Работа', quantity: 2, price: 1000 },
      { id: id(12), invoiceId: id(1), name: 'Лицензия', quantity: 3, price: 500 },
      { id: id(13), invoiceId: id(1), name: 'Без количества', quantity: null, price: 250 },
      { id: id(14), invoiceId: id(2), name: 'Услуга', quantity: 1, price: 800 },
      { id: id(15), invoiceId: id(3), name: 'Услуга', quantity: 4, price: 100 },
      { id: id(16), invoiceId: id(4), name: 'Услуга', quantity: 1, price: 1000 },
    ]);
    await seedRows(stack, page, 'InvoicePayment', [
      { id: id(21), invoiceId: id(1), amount: 1000, paidAt: '2026-02-04T10:00:00.000Z' },
      { id: id(22), invoiceId: id(1), amount: 500, paidAt: '2026-02-05T10:00:00.000Z' },
      { id: id(23), invoiceId: id(1), amount: 250, paidAt: '2026-02-06T10:00:00.000Z' },
      { id: id(24), invoiceId: id(3), amount: 400, paidAt: '2026-01-16T10:00:00.000Z' },
      { id: id(25), invoiceId: id(4), amount: 600, paidAt: '2026-01-11T10:00:00.000Z' },
      { id: id(26), invoiceId: id(4), amount: 400, paidAt: '2026-01-11T11:00:00.000Z' },
    ]);
    // A sent invoice paid in part shows so, and one paid in full by its current payments is paid (never overdue).
    const expected = [
      'СЧ-AООО Ромашка · выставлен 3 февр. 2026 г. · срок 31 янв. 2099 г.3 750 RUBЧастично оплачен · 1 750 RUB',
      'СЧ-BБез компании · выставлен 1 февр. 2026 г. · срок 10 февр. 2026 г.800 RUBПросрочен',
      'СЧ-CБез компании · выставлен 15 янв. 2026 г. · срок 20 янв. 2026 г.400 RUBОплачен',
      'СЧ-DБез компании · выставлен 10 янв. 2026 г. · срок 12 янв. 2026 г.1 000 RUBОплачен',
    ];
    await until('the rows with every sum', async () => (await invoiceRows(page)).join('\n') === expected.join('\n'));
    // The editor's badge shows the stored status, never the one the list makes of the sums.
    await page.locator('[data-slot="invoice-row"]', { hasText: 'СЧ-D' }).click();
    await page.locator('#inv-num').waitFor();
    assert.equal(plain(await page.locator('[data-slot="invoice-status-badge"]').textContent()), 'Частично оплачен');
    await page.getByRole('button', { name: 'К списку' }).click();
    await page.getByLabel('Поиск по номеру').fill('сч-b');
    await until('the search', async () => (await invoiceRows(page)).length === 1);
    await page.getByLabel('Поиск по номеру').fill('zz');
    await page.getByText('Ничего не найдено').waitFor();
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('edits an invoice: fields, free and catalog lines, payments and the statuses they lead to', async () => {
    const app = await openTab(stack, 'invoices', { timezoneId: 'America/Bogota' });
    const { page } = app;
    await seedRows(stack, page, 'Company', [{ id: id(9), name: 'ООО Ромашка', createdAt: '2026-01-01T00:00:00.000Z', updatedAt: '2026-01-01T00:00:00.000Z' }]);
    await seedRows(stack, page, 'ServiceItem', [
      { id: id(8), name: 'Поддержка', price: 300.5, createdAt: '2026-01-01T00:00:00.000Z' },
      { id: id(7), name: 'Аудит бизнес-процессов и документооборота', price: 5000, createdAt: '2026-01-01T00:00:00.000Z' },
    ]);
    await page.getByRole('button', { name: 'Счёт' }).click();
    await page.getByRole('button', { name: 'К списку' }).waitFor();
    const invoiceId = (await page.locator('[data-invoice-id]').getAttribute('data-invoice-id'))!;
    const created = await backendRow(stack, 'Invoice', invoiceId);
    assert.match(created.number as string, /^СЧ-\d{6}-\d{4}$/);
    assert.equal(created.status, 'DRAFT');
    assert.equal(created.recurring, 0);
    assert.equal(created.createdAt, created.updatedAt);
    assert.equal(created.issueDate, created.createdAt);
    assert.equal(plain(await page.locator('[data-slot="invoice-status-badge"]').textContent()), 'Черновик');

    // An emptied number is not saved; a new one is, trimmed, on leaving the field.
    await page.locator('#inv-num').fill('');
    await page.locator('#inv-notes').click();
    await page.locator('#inv-num').fill('  СЧ-777 ');
    await page.locator('#inv-notes').fill('  Оплата по договору  ');
    await page.locator('#inv-issue').click();
    await backendRow(stack, 'Invoice', invoiceId, (row) => row.number === 'СЧ-777' && row.notes === 'Оплата по договору');
    await chooseOption(page, 'Компания', 'ООО Ромашка');
    const withCompany = await backendRow(stack, 'Invoice', invoiceId, (row) => row.companyId === id(9));

    // Another device changes number and notes while the notes field is held: leaving the untouched
    // fields writes nothing over them.
    await page.locator('#inv-notes').focus();
    await seedRows(stack, page, 'Invoice', [{ ...withCompany, number: 'СЧ-778', notes: 'С другого устройства' }]);
    await until('the synced change', async () => {
      const [row] = await localRows<{ notes: string | null }>(page, `SELECT notes FROM "Invoice" WHERE id = ?`, [invoiceId]);
      return row?.notes === 'С другого устройства';
    });
    await page.locator('#inv-num').focus();
    // The due date is written after the two blurs, so once it is in, whatever they wrote is in too.
    await fillDate(page.locator('#inv-due'), '2026-04-15');
    const dueMidnight = await page.evaluate(() => new Date(2026, 3, 15).toISOString());
    const afterBlurs = await backendRow(stack, 'Invoice', invoiceId, (row) => row.dueDate === dueMidnight);
    assert.deepEqual([afterBlurs.number, afterBlurs.notes], ['СЧ-778', 'С другого устройства']);

    // Lines: a free one, one from the catalog, a changed quantity.
    assert.equal(await page.getByRole('button', { name: 'Оплата' }).isDisabled(), true, 'no payment on a total of 0');
    await page.getByLabel('Название позиции').fill('Настройка');
    await page.getByLabel('Цена', { exact: true }).fill('1 000');
    // A double click adds the line once.
    await page.getByRole('button', { name: 'Добавить позицию' }).dblclick();
    await page.locator('[data-slot="invoice-line"]').waitFor();
    assert.equal(await page.getByLabel('Название позиции').inputValue(), '');
    // The catalog's popup is wider than its trigger: a whole entry name shows, not cut.
    await page.getByRole('combobox', { name: 'Из каталога', exact: true }).click();
    const longName = page.getByRole('option', { name: 'Аудит бизнес-процессов и документооборота', exact: true }).locator('span');
    assert.equal(await longName.evaluate((span) => span.scrollWidth <= span.clientWidth), true, 'the whole name shows');
    await page.keyboard.press('Escape');
    await chooseOption(page, 'Из каталога', 'Поддержка');
    await until('two lines', async () => (await page.locator('[data-slot="invoice-line"]').count()) === 2);
    const first = page.locator('[data-slot="invoice-line"]', { hasText: 'Настройка' });
    await first.getByLabel('Количество').fill('0');
    await first.getByLabel('Цена позиции').click();
    await first.getByLabel('Количество').fill('2');
    await page.locator('#inv-notes').click();
    await until('the total', async () => plain(await page.locator('[data-slot="invoice-total"]').textContent()) === '2 301 RUB');
    const lines = await until('the lines upload', async () => {
      const rows = (await stack.rows('InvoiceItem')).filter((row) => row.invoiceId === invoiceId);
      return rows.length === 2 && rows.some((row) => row.quantity === 2) ? rows : null;
    });
    assert.deepEqual(lines.map((row) => [row.name, row.quantity, row.price]).sort(), [['Настройка', 2, 1000], ['Поддержка', 1, 300.5]]);

    // Payments: junk and 0 refused, a part, then the rest from an empty field.
    await page.getByLabel('Сумма оплаты').fill('0');
    await page.getByRole('button', { name: 'Оплата' }).click();
    await page.getByText('Сумма оплаты должна быть больше 0').waitFor();
    assert.equal(await page.getByLabel('Сумма оплаты').getAttribute('placeholder'), '2301');
    await page.getByLabel('Сумма оплаты').fill('1 000,5');
    await page.getByLabel('Комментарий').fill(' аванс ');
    await page.getByRole('button', { name: 'Оплата' }).click();
    await until('partly paid', async () => plain(await page.locator('[data-slot="invoice-status-badge"]').textContent()) === 'Частично оплачен');
    await page.getByRole('button', { name: 'Оплата' }).dblclick();
    await until('paid', async () => plain(await page.locator('[data-slot="invoice-status-badge"]').textContent()) === 'Оплачен');
    await until('the payments upload', async () => (await stack.rows('InvoicePayment')).length === 2);
    const payments = (await stack.rows('InvoicePayment')).map((row) => [row.amount, row.note]).sort();
    assert.deepEqual(payments, [[1000.5, 'аванс'], [1300, null]], 'a double click pays once');
    await backendRow(stack, 'Invoice', invoiceId, (row) => row.status === 'PAID');
    // A status picked in the select is stored as picked, also against the sums, and the badge shows it.
    await chooseOption(page, 'Статус', 'Отправлен');
    await backendRow(stack, 'Invoice', invoiceId, (row) => row.status === 'SENT');
    await until('the picked status on the badge', async () => plain(await page.locator('[data-slot="invoice-status-badge"]').textContent()) === 'Отправлен');

    // Deleting the larger payment leaves a part paid; then the status picked by hand stays until the next payment change.
    await page.locator('[data-slot="invoice-payment"]', { hasText: '1 300' }).getByRole('button', { name: 'Удалить оплату' }).click();
    await backendRow(stack, 'Invoice', invoiceId, (row) => row.status === 'PARTIALLY_PAID');
    await chooseOption(page, 'Статус', 'Просрочен');
    await backendRow(stack, 'Invoice', invoiceId, (row) => row.status === 'OVERDUE');
    await page.locator('[data-slot="invoice-payment"]').getByRole('button', { name: 'Удалить оплату' }).click();
    await backendRow(stack, 'Invoice', invoiceId, (row) => row.status === 'OVERDUE');

    // A price synced in while its field is held stays when the untouched field is left; a quick
    // quantity-then-price edit of the other line keeps both.
    const setupLine = lines.find((row) => row.name === 'Настройка')!;
    await first.getByLabel('Цена позиции').focus();
    await seedRows(stack, page, 'InvoiceItem', [{ ...(await backendRow(stack, 'InvoiceItem', setupLine.id as string)), price: 1200 }]);
    await until('the synced price', async () => {
      const [row] = await localRows<{ price: number }>(page, `SELECT price FROM "InvoiceItem" WHERE id = ?`, [setupLine.id]);
      return row?.price === 1200;
    });
    const second = page.locator('[data-slot="invoice-line"]', { hasText: 'Поддержка' });
    await second.getByLabel('Количество').fill('3');
    await second.getByLabel('Цена позиции').fill('200');
    await page.locator('#inv-notes').click();
    const support = lines.find((row) => row.name === 'Поддержка')!;
    await backendRow(stack, 'InvoiceItem', support.id as string, (row) => row.quantity === 3 && row.price === 200);
    assert.equal((await backendRow(stack, 'InvoiceItem', setupLine.id as string)).price, 1200);

    // A line goes only after its confirmation.
    await first.getByRole('button', { name: 'Удалить позицию' }).click();
    await dialogTitled(page, 'Удалить позицию?').getByRole('button', { name: 'Удалить' }).click();
    await until('one line', async () => (await stack.rows('InvoiceItem')).length === 1);

    await page.getByRole('button', { name: 'К списку' }).click();
    assert.deepEqual(await invoiceRows(page), ['СЧ-778ООО Ромашка · выставлен ' + (await page.evaluate(() => new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'short', year: 'numeric' }).format(new Date()))) + ' · срок 15 апр. 2026 г.600 RUBПросрочен'].map(plain));
    const issue = await page.evaluate(() => {
      const d = new Date();
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    });
    await page.locator('[data-slot="invoice-row"]').click();
    assert.equal(await dateValue(page.locator('#inv-issue')), issue, 'the creation instant reads back as the local date');
    app.assertNoPageErrors();
    await app.context.close();
  });

  it('opens an invoice from the palette and stays closed to non-managers', async () => {
    const app = await openTab(stack, 'tasks');
    const { page } = app;
    await seedRows(stack, page, 'Invoice', [
      { id: id(1), number: 'СЧ-ПАЛИТРА', status: 'SENT', issueDate: '2026-01-01T00:00:00.000Z', createdAt: '1', updatedAt: '1' },
      { id: id(2), number: 'СЧ-ДРУГОЙ', status: 'SENT', issueDate: '2026-01-02T00:00:00.000Z', createdAt: '2', updatedAt: '2' },
    ]);
    await seedRows(stack, page, 'InvoiceItem', [{ id: id(11), invoiceId: id(2), name: 'Услуга', quantity: 1, price: 800 }]);
    const openFromPalette = async (text: string, invoiceId: string) => {
      await page.keyboard.press('Control+k');
      const palette = page.getByRole('dialog', { name: 'Командная палитра' });
      await palette.getByRole('textbox').fill(text);
      await palette.getByRole('option', { name: new RegExp(text) }).click();
      await page.locator(`[data-invoice-id="${invoiceId}"]`).waitFor();
    };
    await openFromPalette('ПАЛИТРА', id(1));
    assert.equal(await page.locator('#inv-num').inputValue(), 'СЧ-ПАЛИТРА');

    // What was typed for one invoice is not there when the palette opens another.
    const typed = ['Название позиции', 'Цена', 'Сумма оплаты', 'Комментарий'] as const;
    for (const label of typed) await page.getByLabel(label, { exact: true }).fill('100');
    await openFromPalette('ДРУГОЙ', id(2));
    for (const label of typed) assert.equal(await page.getByLabel(label, { exact: true }).inputValue(), '', label);

    // A payment made while the invoice is being deleted records nothing: no orphan payment, no success.
    await page.evaluate((invoiceId) => {
      const scope = window as unknown as { norvaneE2E: any; releaseDelete: () => void; deleted: Promise<void> };
      const db = scope.norvaneE2E.getDatabase(scope.norvaneE2E.getUser().organizationId);
      const held = new Promise<void>((resolve) => (scope.releaseDelete = resolve));
      scope.deleted = db.writeTransaction(async (tx: { execute: (sql: string, params: unknown[]) => Promise<unknown> }) => {
        await tx.execute('DELETE FROM "Invoice" WHERE id = ?', [invoiceId]);
        await held;
      });
    }, id(2));
    await page.getByRole('button', { name: 'Оплата' }).click();
    await page.evaluate(() => {
      const scope = window as unknown as { releaseDelete: () => void; deleted: Promise<void> };
      scope.releaseDelete();
      return scope.deleted;
    });
    await until('the vanished notice', async () => (await app.toasts()).includes('Счёт удалён — оплата не записана|'));
    await page.getByText('Счёт не найден.').waitFor();
    assert.deepEqual(await localRows(page, `SELECT id FROM "InvoicePayment"`), []);
    assert.ok(!(await app.toasts()).includes('Оплата записана|'));
    app.assertNoPageErrors();
    await app.context.close();

    const executor = await openTab(stack, 'invoices', { as: 'executor' });
    await executor.page.getByText('Раздел недоступен').waitFor();
    await executor.page.getByText('Счета видят владелец, администратор и менеджер.').waitFor();
    assert.equal(await executor.page.getByRole('button', { name: 'Счёт' }).count(), 0);
    executor.assertNoPageErrors();
    await executor.context.close();
  });
});
