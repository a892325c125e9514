// The analytics cards' reads. `?` bounds are the chosen period's start as ISO text ("0000" for all
// data). Months, blank reasons and blank sources are gathered by the caller (local months, white
// space of every kind), so those reads return the raw groups.
import { useLiveQuery } from '../org-database';
import { ANALYTICS_SQL } from './analytics-sql';

export { ANALYTICS_SQL };

export type FunnelRow = { name: string | null; ord: number | null; cnt: number | null };
export type ConversionRow = { won: number | null; lost: number | null };
export type CurrencySumRow = { cur: string; s: number | null };
export type WonDealRow = { wonAt: string | null; cur: string; budget: number | null };
export type ProjectTimeRow = { name: string; sec: number | null };
export type AverageCycleRow = { avgDays: number | null };
export type LostReasonGroupRow = { reason: string | null; cnt: number | null; s: number | null };
export type LeadSourceGroupRow = { src: string | null; cnt: number | null; conv: number | null };


export type AnalyticsData = {
  isLoading: boolean;
  funnel: FunnelRow[];
  conversion: ConversionRow | null;
  wonSums: CurrencySumRow[];
  wonDeals: WonDealRow[];
  timeByProject: ProjectTimeRow[];
  averageCycle: number | null;
  lostReasons: LostReasonGroupRow[];
  leadSources: LeadSourceGroupRow[];
};

export function useAnalyticsData(bound: string): AnalyticsData {
  const funnel = useLiveQuery<FunnelRow>(ANALYTICS_SQL.funnel);
  const conversion = useLiveQuery<ConversionRow>(ANALYTICS_SQL.conversion, [bound]);
  const wonSums = useLiveQuery<CurrencySumRow>(ANALYTICS_SQL.wonSums, [bound]);
  const wonDeals = useLiveQuery<WonDealRow>(ANALYTICS_SQL.wonDeals);
  const timeByProject = useLiveQuery<ProjectTimeRow>(ANALYTICS_SQL.timeByProject);
  const averageCycle = useLiveQuery<AverageCycleRow>(ANALYTICS_SQL.averageCycle, [bound]);
  const lostReasons = useLiveQuery<LostReasonGroupRow>(ANALYTICS_SQL.lostReasons, [bound]);
  const leadSources = useLiveQuery<LeadSourceGroupRow>(ANALYTICS_SQL.leadSources, [bound]);
  const avg = averageCycle.data[0]?.avgDays;
  return {
    isLoading: funnel.isLoading,
    funnel: funnel.data,
    conversion: conversion.data[0] ?? null,
    wonSums: wonSums.data,
    wonDeals: wonDeals.data,
    timeByProject: timeByProject.data,
    averageCycle: typeof avg === 'number' && Number.isFinite(avg) ? avg : null,
    lostReasons: lostReasons.data,
    leadSources: leadSources.data,
  };
}
