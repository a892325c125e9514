import { beforeEach, describe, expect, it } from 'vitest';
import { CATALOG_ITEMS_SQL, catalogSearchParameters } from '../catalog';
import {
  INVOICES_LIST_SQL,
  addInvoicePayment,
  deleteInvoicePayment,
  insertInvoiceItem,
  invoiceSearchParameters,
  updateInvoiceFields,
  updateInvoiceItem,
  updateInvoiceStatus,
  type InvoiceListRow,
} from '../invoices';
import { ROW_GONE } from '../../../shared/row-gone';
import { insertRows } from '../../__tests__/admin-tables';
import { openMemoryDatabase, type MemoryDatabase } from '../../__tests__/sqlite-memory';

let db: MemoryDatabase;

beforeEach(async () => {
  db = await openMemoryDatabase();
});

const list = (search = '') => db.getAll<InvoiceListRow>(INVOICES_LIST_SQL, invoiceSearchParameters(search));

describe('invoices list', () => {
  it('sums lines and payments of each invoice once, whatever their numbers', async () => {
    await insertRows(db, 'Invoice', [
      { id: 'a', number: 'СЧ-1', status: 'SENT', issueDate: '2026-02-01T00:00:00.000Z', createdAt: '1' },
      { id: 'b', number: 'СЧ-2', status: 'DRAFT', issueDate: '2026-03-01T00:00:00.000Z', createdAt: '2' },
      { id: 'c', number: 'СЧ-3', status: 'DRAFT', issueDate: '2026-03-01T00:00:00.000Z', createdAt: '3' },
    ]);
    await insertRows(db, 'InvoiceItem', [
      { id: 'a1', invoiceId: 'a', quantity: 2, price: 100 },
      { id: 'a2', invoiceId: 'a', quantity: 1, price: 50 },
      { id: 'a3', invoiceId: 'a', quantity: null, price: 30 },
      { id: 'a4', invoiceId: 'a', quantity: 5, price: null },
      { id: 'b1', invoiceId: 'b', quantity: 1, price: 1000 },
    ]);
    await insertRows(db, 'InvoicePayment', [
      { id: 'p1', invoiceId: 'a', amount: 100 },
      { id: 'p2', invoiceId: 'a', amount: 40 },
      { id: 'p3', invoiceId: 'a', amount: null },
      { id: 'p4', invoiceId: 'c', amount: 10 },
    ]);
    const rows = await list();
    expect(rows.map((row) => [row.id, row.total, row.paid])).toEqual([
      ['c', 0, 10],
      ['b', 1000, 0],
      ['a', 280, 140],
    ]);
  });

  it('searches numbers in any letter case and lists everything for an empty search', async () => {
    await insertRows(db, 'Invoice', [
      { id: 'a', number: 'СЧ-202601-0001', issueDate: '2026-01-01' },
      { id: 'b', number: 'INV-7', issueDate: '2026-01-02' },
    ]);
    expect((await list('сч-2026')).map((row) => row.id)).toEqual(['a']);
    expect((await list('inv')).map((row) => row.id)).toEqual(['b']);
    expect(await list()).toHaveLength(2);
  });
});

describe('payments', () => {
  const seed = async (status: string | null, lines: [number | null, number | null][], paid: number[]) => {
    await insertRows(db, 'Invoice', [{ id: 'inv', number: 'N', status }]);
    await insertRows(db, 'InvoiceItem', lines.map(([quantity, price], i) => ({ id: `l${i}`, invoiceId: 'inv', quantity, price })));
    await insertRows(db, 'InvoicePayment', paid.map((amount, i) => ({ id: `p${i}`, invoiceId: 'inv', amount, paidAt: `2026-01-0${i + 1}` })));
  };
  const stored = async () => (await db.getAll<{ status: string; updatedAt: string }>(`SELECT status, updatedAt FROM "Invoice"`))[0];

  it.each([
    ['pays a draft in full', 'DRAFT', [[2, 250]], [], 500, 'PAID'],
    ['pays part of a sent invoice', 'SENT', [[1, 1000]], [], 400, 'PARTIALLY_PAID'],
    ['completes a partly paid invoice from the stored sums', 'PARTIALLY_PAID', [[1, 600], [null, 400]], [300, 300], 400, 'PAID'],
    ['keeps a picked OVERDUE only until paid', 'OVERDUE', [[1, 100]], [], 100, 'PAID'],
  ] as const)('%s', async (_, status, lines, paid, amount, expected) => {
    await seed(status, lines.map(([q, p]) => [q, p]), [...paid]);
    const now = '2026-05-05T10:00:00.000Z';
    expect(await addInvoicePayment(db, { id: 'new', invoiceId: 'inv', amount, note: null, now })).toBe(expected);
    expect(await stored()).toEqual({ status: expected, updatedAt: now });
    const [payment] = await db.getAll(`SELECT amount, paidAt, note FROM "InvoicePayment" WHERE id = 'new'`);
    expect(payment).toEqual({ amount, paidAt: now, note: null });
    expect(db.statements.filter((s) => s.inTransaction).length).toBeGreaterThanOrEqual(3);
  });

  it('moves a paid invoice back by what the remaining payments cover', async () => {
    await seed('PAID', [[1, 1000]], [600, 400]);
    expect(await deleteInvoicePayment(db, 'inv', 'p1', 'now')).toBe('PARTIALLY_PAID');
    expect(await deleteInvoicePayment(db, 'inv', 'p0', 'now')).toBe('SENT');
    expect((await stored()).status).toBe('SENT');
  });

  it('records nothing on an invoice deleted meanwhile', async () => {
    expect(await addInvoicePayment(db, { id: 'new', invoiceId: 'gone', amount: 100, note: null, now: 'now' })).toBe(ROW_GONE);
    expect(await insertInvoiceItem(db, { id: 'l', invoiceId: 'gone', name: 'Монтаж', price: 5 })).toBe(ROW_GONE);
    expect(await updateInvoiceStatus(db, 'gone', 'SENT', 'now')).toBe(ROW_GONE);
    expect(await db.getAll(`SELECT id FROM "InvoicePayment" UNION ALL SELECT id FROM "InvoiceItem"`)).toEqual([]);
  });

  it.each([
    // A picked status is stored as picked, whatever the sums; the next payment change derives anew.
    ['SENT', [600, 400]],
    ['PARTIALLY_PAID', [600]],
    ['SENT', []],
    ['DRAFT', [600, 400]],
    ['OVERDUE', [600, 400]],
    ['PAID', []],
  ])('a picked %s with payments %j is stored as picked', async (picked, paid) => {
    await seed('PARTIALLY_PAID', [[1, 1000]], paid);
    expect(await updateInvoiceStatus(db, 'inv', picked, 'now')).toBe(picked);
    expect(await stored()).toEqual({ status: picked, updatedAt: 'now' });
  });

  it('writes nothing when the status update fails', async () => {
    await seed('SENT', [[1, 100]], []);
    db.failNext('UPDATE "Invoice"');
    await expect(addInvoicePayment(db, { id: 'new', invoiceId: 'inv', amount: 100, note: 'x', now: 'now' })).rejects.toThrow();
    expect(await db.getAll(`SELECT id FROM "InvoicePayment"`)).toEqual([]);
  });
});

describe('updateInvoiceItem', () => {
  it('writes only the column that changed', async () => {
    await insertRows(db, 'InvoiceItem', [{ id: 'l', invoiceId: 'inv', name: 'Монтаж', quantity: 2, price: 100 }]);
    // Another device has since set the price to 150; a quantity edit leaves it.
    await db.execute(`UPDATE "InvoiceItem" SET price = 150`);
    await updateInvoiceItem(db, 'l', { quantity: 3 });
    expect(await db.getAll(`SELECT quantity, price FROM "InvoiceItem"`)).toEqual([{ quantity: 3, price: 150 }]);
    await updateInvoiceItem(db, 'l', { price: 90 });
    expect(await db.getAll(`SELECT quantity, price FROM "InvoiceItem"`)).toEqual([{ quantity: 3, price: 90 }]);
  });
});

describe('updateInvoiceFields', () => {
  it('sets only the given columns and the time', async () => {
    await insertRows(db, 'Invoice', [{ id: 'inv', number: 'N', notes: 'keep', companyId: 'c1' }]);
    await updateInvoiceFields(db, 'inv', { companyId: null, dueDate: '2026-01-01T21:00:00.000Z' }, 'now');
    expect(await db.getAll(`SELECT number, notes, companyId, dueDate, updatedAt FROM "Invoice"`)).toEqual([
      { number: 'N', notes: 'keep', companyId: null, dueDate: '2026-01-01T21:00:00.000Z', updatedAt: 'now' },
    ]);
  });
});

describe('catalog search', () => {
  const names = async (search: string) =>
    (await db.getAll<{ name: string; usedInDeals: number }>(CATALOG_ITEMS_SQL, catalogSearchParameters(search))).map(
      (row) => `${row.name}:${row.usedInDeals}`,
    );

  beforeEach(async () => {
    await insertRows(db, 'ServiceItem', [
      { id: 's1', name: 'Дизайн сайта', sku: 'WEB-1', price: 1000 },
      { id: 's2', name: 'аудит', sku: null, price: 10 },
      { id: 's3', name: 'Хостинг', sku: 'host 12', price: 5 },
    ]);
    await insertRows(db, 'DealItem', [
      { id: 'd1', serviceItemId: 's1' },
      { id: 'd2', serviceItemId: 's1' },
    ]);
  });

  it.each([
    // NOCASE folds ASCII only, so lower-case Cyrillic sorts after upper-case.
    ['', ['Дизайн сайта:2', 'Хостинг:0', 'аудит:0']],
    ['ДИЗАЙН', ['Дизайн сайта:2']],
    ['Аудит', ['аудит:0']],
    ['web-1', ['Дизайн сайта:2']],
    [' ', ['Дизайн сайта:2', 'Хостинг:0']],
    ['нет такого', []],
  ])('%j finds %j', async (search, expected) => {
    expect(await names(search)).toEqual(expected);
  });
});
