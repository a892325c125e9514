// The analytics cards' reads. `?` bounds are the chosen period's start as ISO text ("0000" for all
// data). Months, blank reasons and blank sources are gathered by the caller (local months, white
// space of every kind), so those reads return the raw groups.
import { useLiveQuery } from './org-database';

export type FunnelRow = { name: string | null; ord: number | null; cnt: number | null };
export type ConversionRow = { won: number | null; lost: number | null };
export type CurrencySumRow = { cur: string; s: number | null };
export type WonDealRow = { wonAt: string | null; cur: string; budget: number | null };
export type ProjectTimeRow = { name: string; sec: number | null };
export type AverageCycleRow = { avgDays: number | null };
export type LostReasonGroupRow = { reason: string | null; cnt: number | null; s: number | null };
export type LeadSourceGroupRow = { src: string | null; cnt: number | null; conv: number | null };

export const ANALYTICS_SQL = {
  // The stages of the default pipeline, or of the first pipeline by order when none is marked.
  funnel: `SELECT s.name AS name, s."order" AS ord, COUNT(d.id) AS cnt
FROM "Stage" s LEFT JOIN "Deal" d ON d.stageId = s.id AND d.closedAt IS NULL
WHERE s.pipelineId = (SELECT p.id FROM "Pipeline" p ORDER BY p.isDefault DESC, p."order" ASC, p.id ASC LIMIT 1)
GROUP BY s.id ORDER BY s."order" ASC`,
  conversion: `SELECT SUM(CASE WHEN wonAt IS NOT NULL THEN 1 ELSE 0 END) AS won,
SUM(CASE WHEN closedAt IS NOT NULL AND wonAt IS NULL THEN 1 ELSE 0 END) AS lost
FROM "Deal" WHERE COALESCE(wonAt, closedAt) >= ?`,
  wonSums: `SELECT COALESCE(budgetCurrency, 'RUB') AS cur, SUM(budget) AS s FROM "Deal"
WHERE wonAt IS NOT NULL AND wonAt >= ? GROUP BY cur ORDER BY cur`,
  wonDeals: `SELECT wonAt, COALESCE(budgetCurrency, 'RUB') AS cur, budget FROM "Deal" WHERE wonAt IS NOT NULL`,
  timeByProject: `SELECT COALESCE(p.name, '— без проекта —') AS name, SUM(tl.durationSeconds) AS sec
FROM "TimeLog" tl LEFT JOIN "Task" t ON t.id = tl.taskId LEFT JOIN "Project" p ON p.id = t.projectId
GROUP BY p.id ORDER BY sec DESC LIMIT 6`,
  averageCycle: `SELECT AVG(julianday(substr(wonAt, 1, 19)) - julianday(substr(createdAt, 1, 19))) AS avgDays
FROM "Deal" WHERE wonAt IS NOT NULL AND wonAt >= ?`,
  lostReasons: `SELECT lostReason AS reason, COUNT(*) AS cnt,
SUM(CASE WHEN COALESCE(budgetCurrency, 'RUB') = 'RUB' THEN budget END) AS s
FROM "Deal" WHERE closedAt IS NOT NULL AND wonAt IS NULL AND closedAt >= ? GROUP BY lostReason`,
  leadSources: `SELECT source AS src, COUNT(*) AS cnt, SUM(CASE WHEN status = 'CONVERTED' THEN 1 ELSE 0 END) AS conv
FROM "Lead" WHERE createdAt >= ? GROUP BY source`,
} as const;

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
