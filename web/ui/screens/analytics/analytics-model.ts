import type { LeadSourceGroupRow, LostReasonGroupRow, WonDealRow } from '../../../data/records/analytics';
import { localMonthStartIso, parseInstant } from '../../kit/dates';
import { currencyCode, finiteAmount, type MoneySum } from '../../kit/money';

export type AnalyticsPeriod = 'month' | 'quarter' | 'year' | 'all';

export const ANALYTICS_PERIODS: readonly { key: AnalyticsPeriod; label: string }[] = [
  { key: 'month', label: 'Месяц' },
  { key: 'quarter', label: 'Квартал' },
  { key: 'year', label: 'Год' },
  { key: 'all', label: 'Всё' },
];

// Every stored ISO text sorts after it, NULL never passes.
const ALL_TIME = '0000';

/** The chosen period's start as ISO text: local midnight of its first day. */
export function periodStart(period: AnalyticsPeriod, now: Date): string {
  const year = now.getFullYear();
  const month = now.getMonth();
  switch (period) {
    case 'month':
      return localMonthStartIso(year, month);
    case 'quarter':
      return localMonthStartIso(year, month - (month % 3));
    case 'year':
      return localMonthStartIso(year, 0);
    default:
      return ALL_TIME;
  }
}

/** 9,000 s → "2.5 ч"; 36,000 s → "10 ч"; a sum that is not finite "—". */
export function formatHoursShort(seconds: number | null | undefined): string {
  if (typeof seconds === 'number' && !Number.isFinite(seconds)) return '—';
  const hours = finiteAmount(seconds) / 3600;
  return hours >= 10 ? `${Math.round(hours)} ч` : `${hours.toFixed(1)} ч`;
}

/** The card's scale: its greatest measure, at least 1. */
export function barScale(measures: readonly number[]): number {
  return Math.max(1, ...measures.map(finiteAmount));
}

export function barPercent(measure: number, scale: number): number {
  return (finiteAmount(measure) / scale) * 100;
}

export type WinRate = { won: number; lost: number; percent: number };

/** Won share of the closed deals; null when none is closed. */
export function winRate(won: number | null | undefined, lost: number | null | undefined): WinRate | null {
  const w = finiteAmount(won);
  const l = finiteAmount(lost);
  if (w + l === 0) return null;
  return { won: w, lost: l, percent: Math.round((w / (w + l)) * 100) };
}

export function conversionPercent(converted: number, count: number): number {
  return count > 0 ? Math.round((converted / count) * 100) : 0;
}

export type RevenueMonth = { key: string; label: string; rubles: number; sums: MoneySum[] };

const pad2 = (n: number) => String(n).padStart(2, '0');

/** Won deals gathered by their local month, newest first, at most `limit` months; unreadable dates are skipped. */
export function revenueByMonth(rows: readonly WonDealRow[], limit = 6): RevenueMonth[] {
  const months = new Map<string, { first: Date; sums: Map<string, number> }>();
  for (const row of rows) {
    const won = parseInstant(row.wonAt);
    if (won === null) continue;
    const key = `${won.getFullYear()}-${pad2(won.getMonth() + 1)}`;
    let month = months.get(key);
    if (!month) {
      month = { first: new Date(won.getFullYear(), won.getMonth(), 1), sums: new Map() };
      months.set(key, month);
    }
    const code = currencyCode(row.cur);
    month.sums.set(code, (month.sums.get(code) ?? 0) + finiteAmount(row.budget));
  }
  return [...months]
    .sort(([a], [b]) => (a < b ? 1 : a > b ? -1 : 0))
    .slice(0, limit)
    .map(([key, { first, sums }]) => {
      const pairs = [...sums].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
      return {
        key,
        label: first.toLocaleDateString('ru-RU', { month: 'short', year: '2-digit' }),
        rubles: sums.get('RUB') ?? 0,
        sums: pairs.map(([currency, sum]) => ({ currency, sum })),
      };
    });
}

type Gathered = { label: string; cnt: number; extra: number };

// Groups read by their raw text, merged once white space of every kind is trimmed.
function gatherByLabel<Row extends { cnt: number | null }>(
  rows: readonly Row[],
  text: (row: Row) => string | null,
  blank: string,
  extra: (row: Row) => number,
  limit: number,
): Gathered[] {
  const groups = new Map<string, Gathered>();
  for (const row of rows) {
    const label = (text(row) ?? '').trim() || blank;
    const group = groups.get(label) ?? { label, cnt: 0, extra: 0 };
    group.cnt += finiteAmount(row.cnt);
    group.extra += extra(row);
    groups.set(label, group);
  }
  return [...groups.values()]
    .sort((a, b) => b.cnt - a.cnt || (a.label < b.label ? -1 : a.label > b.label ? 1 : 0))
    .slice(0, limit);
}

export type LostReason = { reason: string; cnt: number; rubles: number };

export function lostReasons(rows: readonly LostReasonGroupRow[], limit = 6): LostReason[] {
  // A sum past what a number holds stays so, for the money text to show it as unknown.
  return gatherByLabel(rows, (row) => row.reason, '— не указана —', (row) => (typeof row.s === 'number' ? row.s : 0), limit).map((group) => ({
    reason: group.label,
    cnt: group.cnt,
    rubles: group.extra,
  }));
}

export type LeadSource = { source: string; cnt: number; conv: number };

export function leadSources(rows: readonly LeadSourceGroupRow[], limit = 6): LeadSource[] {
  return gatherByLabel(rows, (row) => row.src, '— не указан —', (row) => finiteAmount(row.conv), limit).map((group) => ({
    source: group.label,
    cnt: group.cnt,
    conv: group.extra,
  }));
}
