import type { ReactNode } from 'react';
import type { LucideIcon } from 'lucide-react';
import { mergeClasses } from '../../kit/merge-classes';
import { barPercent } from './analytics-model';

export type AnalyticsCardProps = {
  icon: LucideIcon;
  iconClassName: string;
  title: string;
  remark: string;
  empty: boolean;
  children: ReactNode;
};

export function AnalyticsCard({ icon: Icon, iconClassName, title, remark, empty, children }: AnalyticsCardProps) {
  return (
    <section aria-label={title} data-card={title} className="rounded-lg border bg-card p-4">
      <h2 className="mb-3 flex items-center gap-2 text-sm font-semibold">
        <Icon className={mergeClasses('size-4', iconClassName)} aria-hidden="true" />
        {title}
        <span className="text-xs font-normal text-muted-foreground">{remark}</span>
      </h2>
      {empty ? <p className="text-sm text-muted-foreground">Пока нет данных.</p> : <div className="flex flex-col gap-1.5">{children}</div>}
    </section>
  );
}

export type BarRowProps = {
  label: string;
  measure: number;
  scale: number;
  value: string;
  /** Bar colour at 70 % opacity. */
  barClassName: string;
  /** Width of the value column. */
  valueClassName: string;
  title?: string;
  valueTitle?: string;
};

export function BarRow({ label, measure, scale, value, barClassName, valueClassName, title, valueTitle }: BarRowProps) {
  return (
    <div data-slot="bar-row" title={title} className="flex items-center gap-2 text-xs">
      <span data-slot="bar-label" className="w-28 shrink-0 truncate">
        {label}
      </span>
      <span className="h-4 flex-1 overflow-hidden rounded bg-muted">
        <span data-slot="bar" className={mergeClasses('block h-full rounded', barClassName)} style={{ width: `${barPercent(measure, scale)}%` }} />
      </span>
      <span data-slot="bar-value" title={valueTitle} className={mergeClasses('shrink-0 text-right font-mono tabular-nums', valueClassName)}>
        {value}
      </span>
    </div>
  );
}
