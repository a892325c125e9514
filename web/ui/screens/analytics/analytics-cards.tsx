import { Ban, CalendarRange, Filter, Inbox, Timer, Trophy } from 'lucide-react';
import type { AnalyticsData } from '../../../data/records/analytics';
import { LEAD_SOURCE_LABELS } from '../../../shared/lead-codes';
import { labelOf } from '../../kit/label-lookup';
import { formatMoneyCompact } from '../../kit/money';
import { AnalyticsCard, BarRow } from './analytics-bars';
import { barScale, conversionPercent, formatHoursShort, leadSources, lostReasons, revenueByMonth, winRate } from './analytics-model';

export function FunnelCard({ rows }: { rows: AnalyticsData['funnel'] }) {
  const scale = barScale(rows.map((row) => row.cnt ?? 0));
  return (
    <AnalyticsCard icon={Filter} iconClassName="text-primary" title="Воронка продаж" remark="(открытые сделки)" empty={rows.length === 0}>
      {rows.map((row, index) => (
        <BarRow key={index} label={row.name ?? ''} measure={row.cnt ?? 0} scale={scale} value={String(row.cnt ?? 0)} barClassName="bg-primary/70" valueClassName="w-6" />
      ))}
    </AnalyticsCard>
  );
}

export function ConversionCard({ data }: { data: AnalyticsData }) {
  const rate = winRate(data.conversion?.won, data.conversion?.lost);
  return (
    <AnalyticsCard icon={Trophy} iconClassName="text-emerald-500" title="Конверсия" remark="(по закрытым)" empty={rate === null}>
      {rate && (
        <>
          <div className="flex items-baseline gap-2">
            <span data-slot="win-rate" className="text-3xl font-semibold tabular-nums">
              {rate.percent}%
            </span>
            <span className="text-xs text-muted-foreground">win rate</span>
          </div>
          <div className="flex h-3 overflow-hidden rounded bg-rose-500">
            <span data-slot="win-bar" className="block h-full bg-emerald-500" style={{ width: `${rate.percent}%` }} />
          </div>
          <div className="flex justify-between text-xs">
            <span data-slot="won" className="text-emerald-500">
              Выиграно: {rate.won} · {formatMoneyCompact(data.wonSums.map((row) => ({ currency: row.cur, sum: row.s })))}
            </span>
            <span data-slot="lost" className="text-rose-500">
              Проиграно: {rate.lost}
            </span>
          </div>
          {data.averageCycle !== null && (
            <div data-slot="cycle" className="text-xs text-muted-foreground">
              Средний цикл сделки: {Math.round(data.averageCycle)} дн
            </div>
          )}
        </>
      )}
    </AnalyticsCard>
  );
}

export function LostReasonsCard({ rows }: { rows: AnalyticsData['lostReasons'] }) {
  const reasons = lostReasons(rows);
  const scale = barScale(reasons.map((row) => row.cnt));
  return (
    <AnalyticsCard icon={Ban} iconClassName="text-rose-500" title="Причины проигрыша" remark="(за период)" empty={reasons.length === 0}>
      {reasons.map((row) => (
        <BarRow
          key={row.reason}
          label={row.reason}
          measure={row.cnt}
          scale={scale}
          value={String(row.cnt)}
          title={formatMoneyCompact([{ currency: 'RUB', sum: row.rubles }])}
          barClassName="bg-rose-500/70"
          valueClassName="w-6"
        />
      ))}
    </AnalyticsCard>
  );
}

export function RevenueMonthsCard({ rows }: { rows: AnalyticsData['wonDeals'] }) {
  const months = revenueByMonth(rows);
  const scale = barScale(months.map((month) => month.rubles));
  return (
    <AnalyticsCard icon={CalendarRange} iconClassName="text-sky-500" title="Выручка по месяцам" remark="(выигранные)" empty={months.length === 0}>
      {months.map((month) => (
        <BarRow key={month.key} label={month.label} measure={month.rubles} scale={scale} value={formatMoneyCompact(month.sums)} barClassName="bg-sky-500/70" valueClassName="w-20" />
      ))}
    </AnalyticsCard>
  );
}

export function LeadSourcesCard({ rows }: { rows: AnalyticsData['leadSources'] }) {
  const sources = leadSources(rows);
  const scale = barScale(sources.map((row) => row.cnt));
  return (
    <AnalyticsCard icon={Inbox} iconClassName="text-amber-500" title="Лиды по источникам" remark="(за период · конверсия)" empty={sources.length === 0}>
      {sources.map((row) => (
        <BarRow
          key={row.source}
          label={labelOf(LEAD_SOURCE_LABELS, row.source)}
          measure={row.cnt}
          scale={scale}
          value={`${row.cnt} · ${conversionPercent(row.conv, row.cnt)}%`}
          valueTitle="Всего · конверсия в сделку"
          barClassName="bg-amber-500/70"
          valueClassName="w-16"
        />
      ))}
    </AnalyticsCard>
  );
}

export function ProjectTimeCard({ rows }: { rows: AnalyticsData['timeByProject'] }) {
  const first = rows[0]?.sec;
  const empty = rows.length === 0 || !first;
  const scale = barScale(rows.map((row) => row.sec ?? 0));
  return (
    <AnalyticsCard icon={Timer} iconClassName="text-violet-500" title="Время по проектам" remark="(топ)" empty={empty}>
      {rows.map((row, index) => (
        <BarRow key={index} label={row.name} measure={row.sec ?? 0} scale={scale} value={formatHoursShort(row.sec)} barClassName="bg-violet-500/70" valueClassName="w-14" />
      ))}
    </AnalyticsCard>
  );
}
