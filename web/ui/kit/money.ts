import { ownEntry } from './label-lookup';

// Money texts. Amounts are never converted between currencies; a missing
// currency is RUB everywhere, so NULL and 'RUB' always land in one sum.
// Synced amounts past the bounds of typed ones can add up past what a number holds: such a sum
// is not known, and shows as "—", never as "Infinity", "NaN" or a 0.

export const UNKNOWN_SUM = '—';

const isUnknown = (amount: unknown) => typeof amount === 'number' && !Number.isFinite(amount);

export const DEFAULT_CURRENCY = 'RUB';

export const CURRENCY_SIGNS: Readonly<Record<string, string>> = {
  RUB: '₽',
  USD: '$',
  EUR: '€',
  USDT: '₮',
};

const wholeNumber = new Intl.NumberFormat('ru-RU', { maximumFractionDigits: 0 });
const compactNumber = new Intl.NumberFormat('ru-RU', {
  notation: 'compact',
  compactDisplay: 'short',
  maximumFractionDigits: 1,
});

/** The currency code that an amount counts under: blank or missing is RUB. */
export function currencyCode(code: string | null | undefined): string {
  const trimmed = typeof code === 'string' ? code.trim() : '';
  return trimmed === '' ? DEFAULT_CURRENCY : trimmed;
}

/** A stored amount as a number: missing and non-finite values count as 0. */
export function finiteAmount(amount: number | null | undefined): number {
  return typeof amount === 'number' && Number.isFinite(amount) ? amount : 0;
}

function roundHalfAwayFromZero(value: number): number {
  const rounded = Math.sign(value) * Math.round(Math.abs(value));
  // Avoid "-0" for small negative amounts.
  return rounded === 0 ? 0 : rounded;
}

/** An amount as a whole number in the ru-RU format, without a currency; "—" for one that is not finite. */
export function formatWholeAmount(amount: number | null | undefined): string {
  if (isUnknown(amount)) return UNKNOWN_SUM;
  return wholeNumber.format(roundHalfAwayFromZero(finiteAmount(amount)));
}

/** One amount in one currency: whole number in the ru-RU format, a space, the code; "—" for one that is not finite. */
export function formatMoney(amount: number | null | undefined, currency?: string | null): string {
  if (isUnknown(amount)) return UNKNOWN_SUM;
  return `${formatWholeAmount(amount)} ${currencyCode(currency)}`;
}

export type BudgetRow = {
  budget?: number | null;
  budgetCurrency?: string | null;
};

/** Budgets added per currency (in first-seen order) and written with formatMoney, joined by " · "; "—" when a sum is not finite. */
export function sumMoneyByCurrency<T extends BudgetRow>(deals: readonly T[], weight?: (deal: T) => number): string {
  const sums = new Map<string, number>();
  for (const deal of deals) {
    const code = currencyCode(deal.budgetCurrency);
    const factor = weight ? weight(deal) : 1;
    const part = finiteAmount(finiteAmount(deal.budget) * finiteAmount(factor));
    sums.set(code, (sums.get(code) ?? 0) + part);
  }
  if ([...sums.values()].some(isUnknown)) return UNKNOWN_SUM;
  const kept = [...sums].filter(([, sum]) => sum < -0.5 || sum >= 0.5);
  if (kept.length === 0) return formatMoney(0, DEFAULT_CURRENCY);
  return kept.map(([code, sum]) => formatMoney(sum, code)).join(' · ');
}

export type MoneySum = {
  currency: string | null | undefined;
  sum: number | null | undefined;
};

/**
 * Short per-currency sums of the dashboard and analytics: "₽1,2 млн · $500"; "—" when nothing is left,
 * and when a sum is not finite. Zero pairs are dropped before a NULL currency joins RUB, so a currency
 * stands where its first non-zero pair stood.
 */
export function formatMoneyCompact(sums: readonly MoneySum[]): string {
  const merged = new Map<string, number>();
  for (const { currency, sum } of sums) {
    if (isUnknown(sum)) return UNKNOWN_SUM;
    const amount = finiteAmount(sum);
    if (amount === 0) continue;
    const code = currencyCode(currency);
    merged.set(code, (merged.get(code) ?? 0) + amount);
  }
  if ([...merged.values()].some(isUnknown)) return UNKNOWN_SUM;
  const parts = [...merged]
    .filter(([, sum]) => sum !== 0)
    .map(([code, sum]) => `${ownEntry(CURRENCY_SIGNS, code) ?? code}${compactNumber.format(sum)}`);
  return parts.length === 0 ? '—' : parts.join(' · ');
}
