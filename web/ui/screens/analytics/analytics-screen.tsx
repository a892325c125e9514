import { useMemo, useState } from 'react';
import { useAnalyticsData } from '../../../data/records/analytics';
import { UiButton } from '../../kit/button';
import { UiSkeleton } from '../../kit/skeleton';
import { useMinuteNow } from '../../kit/use-minute-tick';
import { ConversionCard, FunnelCard, LeadSourcesCard, LostReasonsCard, ProjectTimeCard, RevenueMonthsCard } from './analytics-cards';
import { ANALYTICS_PERIODS, periodStart, type AnalyticsPeriod } from './analytics-model';

export function AnalyticsScreen() {
  const [period, setPeriod] = useState<AnalyticsPeriod>('all');
  const now = useMinuteNow();
  const bound = useMemo(() => periodStart(period, now), [period, now]);
  const data = useAnalyticsData(bound);

  if (data.isLoading) {
    return (
      <section data-screen="analytics" aria-label="Аналитика" aria-busy="true" className="mx-auto grid w-full max-w-[56rem] gap-4 lg:grid-cols-2">
        {[0, 1, 2, 3].map((i) => (
          <UiSkeleton key={i} className="h-40" />
        ))}
      </section>
    );
  }

  return (
    <section data-screen="analytics" aria-label="Аналитика" className="mx-auto flex w-full max-w-[56rem] flex-col gap-4">
      <div className="flex flex-wrap items-center gap-2">
        {ANALYTICS_PERIODS.map((entry) => (
          <UiButton
            key={entry.key}
            size="sm"
            variant={entry.key === period ? 'default' : 'outline'}
            aria-pressed={entry.key === period}
            onClick={() => setPeriod(entry.key)}
          >
            {entry.label}
          </UiButton>
        ))}
        <span className="text-xs text-muted-foreground">конверсия и выручка — за период; воронка — текущая</span>
      </div>
      <div className="grid gap-4 lg:grid-cols-2">
        <FunnelCard rows={data.funnel} />
        <ConversionCard data={data} />
        <LostReasonsCard rows={data.lostReasons} />
        <RevenueMonthsCard rows={data.wonDeals} />
        <LeadSourcesCard rows={data.leadSources} />
        <ProjectTimeCard rows={data.timeByProject} />
      </div>
    </section>
  );
}
