import { useEffect, useMemo } from 'react';
import { Handshake, Inbox, ListTodo, Trophy } from 'lucide-react';
import { useDashboardData } from '../../../data/records/dashboard';
import { currentUserId, useSession } from '../../../data/session/session-store';
import { formatMoneyCompact } from '../../kit/money';
import { DASHBOARD_PAINTED, markNextPaint } from '../../kit/paint-marks';
import { UiSkeleton } from '../../kit/skeleton';
import { useMinuteNow } from '../../kit/use-minute-tick';
import { DashboardHeader } from './dashboard-header';
import { ClosingSoonCard, DueTasksCard, RecentCard, StaleDealsCard } from './dashboard-lists';
import { dashboardBounds } from './dashboard-model';
import { DashboardStatCard } from './dashboard-stat-card';

export type DashboardScreenProps = { onNavigate: (tab: string, id?: string | null) => void };

export function DashboardScreen({ onNavigate }: DashboardScreenProps) {
  const now = useMinuteNow();
  const bounds = useMemo(() => dashboardBounds(now), [now]);
  const { user } = useSession();
  const data = useDashboardData(bounds, currentUserId(user) ?? '');
  // The start-up benchmark reads when the first figures were on the screen.
  useEffect(() => {
    if (!data.isLoading) markNextPaint(DASHBOARD_PAINTED);
  }, [data.isLoading]);

  if (data.isLoading) {
    return (
      <section data-screen="dashboard" aria-label="Обзор" aria-busy="true" className="mx-auto grid w-full max-w-[56rem] grid-cols-2 gap-3 sm:grid-cols-4">
        {[0, 1, 2, 3].map((i) => (
          <UiSkeleton key={i} className="h-24" />
        ))}
      </section>
    );
  }

  const hasForecast = data.forecast.some((row) => typeof row.s === 'number' && row.s !== 0);
  const name = typeof user?.name === 'string' && user.name !== '' ? user.name : null;
  const role = typeof user?.role === 'string' && user.role !== '' ? user.role : null;
  const sums = (rows: { cur: string; s: number | null }[]) => formatMoneyCompact(rows.map((row) => ({ currency: row.cur, sum: row.s })));

  return (
    <section data-screen="dashboard" aria-label="Обзор" className="mx-auto flex w-full max-w-[56rem] flex-col gap-4">
      <DashboardHeader now={now} name={name} role={role} revenue={data.myRevenue} goal={data.goal} />
      <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
        <DashboardStatCard icon={Handshake} label="Открытые сделки" value={data.openDeals} sub={sums(data.openSums)} onClick={() => onNavigate('deals')} />
        <DashboardStatCard icon={ListTodo} label="Открытые задачи" value={data.openTasks} sub="незавершённые" onClick={() => onNavigate('tasks')} />
        <DashboardStatCard icon={Inbox} label="Новые лиды" value={data.newLeadsCount} sub="в инбоксе" onClick={() => onNavigate('leads')} />
        <DashboardStatCard icon={Trophy} label="Выиграно за месяц" value={sums(data.wonThisMonth)} sub="по wonAt" />
      </div>
      {hasForecast && (
        <div data-slot="forecast" className="flex items-center gap-2 rounded-lg border bg-card px-4 py-2 text-sm">
          <span>Прогноз воронки</span>
          <span className="font-semibold tabular-nums">{sums(data.forecast)}</span>
          <span className="ml-auto text-xs text-muted-foreground">взвешено по вероятности стадий</span>
        </div>
      )}
      <DueTasksCard tasks={data.dueTasks} today={bounds.today} onNavigate={onNavigate} />
      <ClosingSoonCard deals={data.closingSoon} now={now} onNavigate={onNavigate} />
      <div className="grid gap-4 lg:grid-cols-2">
        <StaleDealsCard deals={data.staleDeals} onNavigate={onNavigate} />
        <RecentCard deals={data.recentDeals} leads={data.newLeads} onNavigate={onNavigate} />
      </div>
    </section>
  );
}
