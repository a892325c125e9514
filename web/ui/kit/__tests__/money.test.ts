import { describe, expect, it } from 'vitest';
import { formatMoney, formatMoneyCompact, sumMoneyByCurrency, type BudgetRow } from '../money';

const NB = '\u00a0';

describe('formatMoney', () => {
  it.each([
    [12.5, 'USD', '13 USD'],
    [-12.5, 'USD', '-13 USD'],
    [12.4, 'EUR', '12 EUR'],
    [undefined, undefined, '0 RUB'],
    [null, null, '0 RUB'],
    [1_000_000, 'RUB', `1${NB}000${NB}000 RUB`],
    [1234.5, '', `1${NB}235 RUB`],
    [-0.4, 'RUB', '0 RUB'],
    // A sum past what a number holds is not known.
    [Number.NaN, 'USD', '—'],
    [Number.POSITIVE_INFINITY, 'RUB', '—'],
    [Number.NEGATIVE_INFINITY, null, '—'],
  ])('%s %s gives %j', (amount, currency, expected) => {
    expect(formatMoney(amount, currency)).toBe(expected);
  });
});

describe('sumMoneyByCurrency', () => {
  it.each<{ name: string; deals: BudgetRow[]; expected: string }>([
    {
      name: 'currencies keep the order in which they were first met',
      deals: [
        { budget: 1000, budgetCurrency: 'RUB' },
        { budget: 5, budgetCurrency: 'USD' },
        { budget: 500, budgetCurrency: 'RUB' },
      ],
      expected: `1${NB}500 RUB · 5 USD`,
    },
    {
      name: 'a NULL currency merges with RUB',
      deals: [
        { budget: 100, budgetCurrency: 'RUB' },
        { budget: 7, budgetCurrency: 'EUR' },
        { budget: 50, budgetCurrency: null },
      ],
      expected: '150 RUB · 7 EUR',
    },
    {
      name: 'a currency whose deals have no budget is dropped',
      deals: [
        { budget: null, budgetCurrency: 'USD' },
        { budget: 10, budgetCurrency: 'RUB' },
      ],
      expected: '10 RUB',
    },
    { name: 'no deal gives zero roubles', deals: [], expected: '0 RUB' },
    {
      name: 'only zero budgets give zero roubles',
      deals: [{ budget: 0, budgetCurrency: 'USD' }],
      expected: '0 RUB',
    },
    {
      name: 'non-finite budgets count as 0',
      deals: [
        { budget: Number.NaN, budgetCurrency: 'USD' },
        { budget: Number.POSITIVE_INFINITY, budgetCurrency: 'RUB' },
        { budget: 3, budgetCurrency: 'RUB' },
      ],
      expected: '3 RUB',
    },
  ])('$name', ({ deals, expected }) => {
    expect(sumMoneyByCurrency(deals)).toBe(expected);
  });

  it('weights each deal and drops a sum in [-0.5, 0.5)', () => {
    const deals = [
      { budget: 1000, budgetCurrency: 'RUB', p: 0.25 },
      { budget: 1, budgetCurrency: 'USD', p: 0.4 },
      { budget: 1, budgetCurrency: 'EUR', p: 0.5 },
      { budget: -1, budgetCurrency: 'CNY', p: 0.5 },
    ];
    expect(sumMoneyByCurrency(deals, (d) => d.p)).toBe('250 RUB · 1 EUR');
  });
});

describe('formatMoneyCompact', () => {
  it.each([
    { sums: [], expected: '—' },
    { sums: [{ currency: 'RUB', sum: 0 }, { currency: 'USD', sum: null }], expected: '—' },
    { sums: [{ currency: 'RUB', sum: 1500 }, { currency: 'USD', sum: 0 }], expected: `₽1,5${NB}тыс.` },
    { sums: [{ currency: null, sum: 1000 }], expected: `₽1${NB}тыс.` },
    { sums: [{ currency: 'RUB', sum: 1_234_567 }], expected: `₽1,2${NB}млн` },
    { sums: [{ currency: 'CNY', sum: 800 }], expected: 'CNY800' },
    { sums: [{ currency: 'USD', sum: -2_500_000 }], expected: `$-2,5${NB}млн` },
    {
      sums: [{ currency: 'EUR', sum: 12 }, { currency: 'USDT', sum: 3 }],
      expected: '€12 · ₮3',
    },
    {
      sums: [{ currency: 'RUB', sum: 600 }, { currency: 'USD', sum: 5 }, { currency: null, sum: 400 }],
      expected: `₽1${NB}тыс. · $5`,
    },
    {
      sums: [{ currency: 'RUB', sum: 0 }, { currency: 'USD', sum: 3 }, { currency: null, sum: 5 }],
      expected: '$3 · ₽5',
    },
    { sums: [{ currency: 'RUB', sum: 700 }, { currency: null, sum: -700 }], expected: '—' },
    { sums: [{ currency: 'constructor', sum: 2 }], expected: 'constructor2' },
    { sums: [{ currency: 'RUB', sum: Number.NaN }], expected: '—' },
  ])('$expected', ({ sums, expected }) => {
    expect(formatMoneyCompact(sums)).toBe(expected);
  });
});

describe('sums past what a number holds', () => {
  const huge = 1e308;
  it.each<{ name: string; text: () => string }>([
    { name: 'budgets of one currency', text: () => sumMoneyByCurrency([{ budget: huge }, { budget: huge, budgetCurrency: 'RUB' }, { budget: 5, budgetCurrency: 'USD' }]) },
    { name: 'a compact sum the database gave as Infinity', text: () => formatMoneyCompact([{ currency: 'USD', sum: 5 }, { currency: 'RUB', sum: Number.POSITIVE_INFINITY }]) },
    { name: 'compact sums that merge past it', text: () => formatMoneyCompact([{ currency: 'RUB', sum: huge }, { currency: null, sum: huge }]) },
  ])('$name show "—"', ({ text }) => {
    expect(text()).toBe('—');
  });
});
