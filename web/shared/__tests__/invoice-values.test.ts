import { describe, expect, it } from 'vitest';
import { currentInvoiceStatus, deriveInvoiceStatus, displayInvoiceStatus, invoiceTotals, makeInvoiceNumber } from '../invoice-values';

describe('deriveInvoiceStatus', () => {
  it.each([
    [0, 0, 'DRAFT', 'DRAFT'],
    [1000, 1000, 'DRAFT', 'PAID'],
    [1000, 400, 'SENT', 'PARTIALLY_PAID'],
    [1000, 0, 'PAID', 'SENT'],
    [1000, 0, 'PARTIALLY_PAID', 'SENT'],
    [1000, 0, 'OVERDUE', 'OVERDUE'],
    [0, 500, 'DRAFT', 'PARTIALLY_PAID'],
    [1000, 1500, 'PARTIALLY_PAID', 'PAID'],
    [1000, 0, null, 'DRAFT'],
    // Float sums that differ below a kopeck count as equal.
    [0.3, 0.1 + 0.2, 'SENT', 'PAID'],
    [100.004, 100, 'SENT', 'PAID'],
    [100.01, 100, 'SENT', 'PARTIALLY_PAID'],
    [1000, 0.001, 'DRAFT', 'DRAFT'],
  ])('total %s, paid %s, status %s gives %s', (total, paid, current, expected) => {
    expect(deriveInvoiceStatus(total, paid, current)).toBe(expected);
  });
});

describe('currentInvoiceStatus', () => {
  it.each([
    // Two devices paid 600 and 400 of 1,000, each storing what its own sums made of it.
    ['PARTIALLY_PAID', 1000, 1000, 'PAID'],
    ['SENT', 1000, 1000, 'PAID'],
    ['SENT', 1000, 400, 'PARTIALLY_PAID'],
    ['PARTIALLY_PAID', 1000, 0, 'SENT'],
    ['SENT', 1000, 0, 'SENT'],
    // Only a sent or partly paid invoice follows its sums; a chosen status stays.
    ['PAID', 1000, 0, 'PAID'],
    ['DRAFT', 1000, 1000, 'DRAFT'],
    ['OVERDUE', 1000, 1000, 'OVERDUE'],
    [null, 1000, 1000, 'DRAFT'],
  ])('stored %s with total %s and paid %s shows %s', (stored, total, paid, expected) => {
    expect(currentInvoiceStatus(stored, total, paid)).toBe(expected);
  });
});

describe('displayInvoiceStatus', () => {
  const now = '2026-03-10T12:00:00.000Z';
  const sums = { total: 1000, paid: 0 };
  it.each([
    [{ status: 'SENT', dueDate: '2026-03-10T11:59:59.999Z', ...sums }, 'OVERDUE'],
    [{ status: 'DRAFT', dueDate: '2026-03-01T00:00:00.000Z', ...sums }, 'OVERDUE'],
    [{ status: null, dueDate: '2026-03-01T00:00:00.000Z', ...sums }, 'OVERDUE'],
    [{ status: 'PAID', dueDate: '2026-03-01T00:00:00.000Z', ...sums }, 'PAID'],
    [{ status: 'SENT', dueDate: now, ...sums }, 'SENT'],
    [{ status: 'PARTIALLY_PAID', dueDate: null, total: 1000, paid: 400 }, 'PARTIALLY_PAID'],
    [{ status: null, dueDate: null, ...sums }, 'DRAFT'],
    // Paid in full by the current sums: paid, and so never overdue.
    [{ status: 'PARTIALLY_PAID', dueDate: '2026-03-01T00:00:00.000Z', total: 1000, paid: 1000 }, 'PAID'],
    [{ status: 'SENT', dueDate: null, total: 1000, paid: 600 }, 'PARTIALLY_PAID'],
  ])('%o shows %s', (row, expected) => {
    expect(displayInvoiceStatus(row, now)).toBe(expected);
  });
});

describe('makeInvoiceNumber', () => {
  it.each([
    [0, 'СЧ-202601-0000'],
    [0.0042, 'СЧ-202601-0042'],
    [0.99999, 'СЧ-202601-9999'],
  ])('random %s gives %s', (random, expected) => {
    expect(makeInvoiceNumber(new Date(2026, 0, 31, 23, 59), () => random)).toBe(expected);
  });

  it('takes the local month, not the UTC one', () => {
    // 00:30 local on 1 March is still February in UTC east of Greenwich.
    expect(makeInvoiceNumber(new Date(2026, 2, 1, 0, 30), () => 0.5)).toBe('СЧ-202603-5000');
  });
});

describe('invoiceTotals', () => {
  it('counts a line without quantity once and a line without price as nothing', () => {
    const totals = invoiceTotals(
      [
        { quantity: 2, price: 150 },
        { quantity: null, price: 100 },
        { quantity: 3, price: null },
      ],
      [{ amount: 120 }, { amount: null }, { amount: 30.5 }],
    );
    expect(totals).toEqual({ total: 400, paid: 150.5, left: 249.5 });
  });

  it('knows nothing left of a total past what a number holds', () => {
    const totals = invoiceTotals([{ quantity: 1_000_000, price: 1e303 }], [{ amount: 100 }]);
    expect(totals.total).toBe(Number.POSITIVE_INFINITY);
    expect(totals.left).toBeNaN();
    expect(invoiceTotals([{ quantity: 1, price: 100 }], [{ amount: 1e308 }, { amount: 1e308 }]).left).toBeNaN();
  });

  it('leaves nothing when overpaid and nothing when there is no line', () => {
    expect(invoiceTotals([{ quantity: 1, price: 100 }], [{ amount: 150 }]).left).toBe(0);
    expect(invoiceTotals([], [])).toEqual({ total: 0, paid: 0, left: 0 });
  });
});
