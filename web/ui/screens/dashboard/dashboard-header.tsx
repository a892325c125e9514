import { TrendingUp } from 'lucide-react';
import { formatMoneyCompact } from '../../kit/money';
import { mergeClasses } from '../../kit/merge-classes';
import { roleLabel } from '../../kit/roles';
import { goalProgress, greeting, headerDate } from './dashboard-model';

export type DashboardHeaderProps = {
  now: Date;
  name: string | null;
  role: string | null;
  revenue: number;
  goal: number;
};

export function DashboardHeader({ now, name, role, revenue, goal }: DashboardHeaderProps) {
  const progress = goalProgress(revenue, goal);
  return (
    <section aria-label="Приветствие" className="flex flex-col gap-4 rounded-lg border bg-card p-5 sm:flex-row sm:items-start sm:justify-between">
      <div className="min-w-0">
        <div data-slot="today" className="text-sm text-muted-foreground">
          {headerDate(now)}
        </div>
        <h1 className="mt-1 text-2xl font-bold tracking-tight">
          {greeting(now.getHours())}
          {name ? `, ${name}` : ''}
        </h1>
        {role && (
          <span data-slot="role" className="mt-2 inline-flex rounded-full border px-2.5 py-0.5 text-xs">
            {roleLabel(role)}
          </span>
        )}
      </div>
      <div data-slot="revenue" className="rounded-md border bg-background/50 p-3 sm:w-64">
        <div className="flex items-center gap-1.5 text-xs text-muted-foreground">
          <TrendingUp className="size-3.5" aria-hidden="true" /> Выручка за месяц
        </div>
        <div data-slot="revenue-value" className="mt-1 text-xl font-semibold tabular-nums">
          {formatMoneyCompact([{ currency: 'RUB', sum: revenue }])}
        </div>
        {progress ? (
          <>
            <div data-slot="goal" className="mt-1 text-xs text-muted-foreground">
              из {formatMoneyCompact([{ currency: 'RUB', sum: goal }])} ·{' '}
              <span className={mergeClasses('font-semibold', progress.reached && 'text-emerald-500')}>
                {progress.percent === null ? '—' : `${progress.percent}%`}
              </span>
            </div>
            <div className="mt-2 h-2 overflow-hidden rounded-full bg-muted">
              <div
                data-slot="goal-bar"
                className={mergeClasses('h-full rounded-full', progress.reached ? 'bg-emerald-500' : 'bg-primary')}
                style={{ width: `${progress.percent ?? 0}%` }}
              />
            </div>
          </>
        ) : (
          <div data-slot="goal" className="mt-1 text-xs text-muted-foreground">
            Цель месяца не задана
          </div>
        )}
      </div>
    </section>
  );
}
