// The dashboard's reads: counts and sums computed by the database, short lists bounded by their
// limits. The dashboard writes nothing. A NULL currency is RUB in every sum and group.
import { DASHBOARD_SQL } from './dashboard-sql';
import { useLiveQuery } from '../org-database';

export { DASHBOARD_SQL };

/** Time bounds of the dashboard, as ISO texts (computed by the caller at minute granularity). */
export type DashboardBounds = {
  monthStart: string;
  weekAgo: string;
  today: string;
  tomorrow: string;
  weekAhead: string;
};

export type CountRow = { n: number | null };
export type CurrencySumRow = { cur: string; s: number | null };
export type StaleDealRow = { id: string; title: string | null; stageName: string | null; days: number | null };
export type DueTaskRow = { id: string; title: string | null; dueDate: string | null; projectName: string | null };
export type GoalRow = { goal: number | null };
export type SumRow = { s: number | null };
export type ClosingDealRow = {
  id: string;
  title: string | null;
  expectedCloseAt: string | null;
  budget: number | null;
  budgetCurrency: string | null;
};
export type RecentDealRow = { id: string; title: string | null; companyName: string | null };
export type NewLeadRow = { id: string; name: string | null; email: string | null };


export type DashboardData = {
  isLoading: boolean;
  openDeals: number;
  openSums: CurrencySumRow[];
  forecast: CurrencySumRow[];
  openTasks: number;
  newLeadsCount: number;
  wonThisMonth: CurrencySumRow[];
  staleDeals: StaleDealRow[];
  dueTasks: DueTaskRow[];
  goal: number;
  myRevenue: number;
  closingSoon: ClosingDealRow[];
  recentDeals: RecentDealRow[];
  newLeads: NewLeadRow[];
};

function firstNumber<Row>(rows: Row[], pick: (row: Row) => number | null | undefined): number {
  const value = rows.length > 0 ? pick(rows[0]) : null;
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/** A sum of the database, 0 when there is none; one past what a number holds stays so, to show as unknown. */
function firstSum<Row>(rows: Row[], pick: (row: Row) => number | null | undefined): number {
  const value = rows.length > 0 ? pick(rows[0]) : null;
  return typeof value === 'number' && !Number.isNaN(value) ? value : 0;
}

/** Every read of the dashboard; `userId` is the signed-in user's id or the empty text. */
export function useDashboardData(bounds: DashboardBounds, userId: string): DashboardData {
  const openDeals = useLiveQuery<CountRow>(DASHBOARD_SQL.openDeals);
  const openSums = useLiveQuery<CurrencySumRow>(DASHBOARD_SQL.openSums);
  const forecast = useLiveQuery<CurrencySumRow>(DASHBOARD_SQL.forecast);
  const openTasks = useLiveQuery<CountRow>(DASHBOARD_SQL.openTasks);
  const newLeadsCount = useLiveQuery<CountRow>(DASHBOARD_SQL.newLeadsCount);
  const wonThisMonth = useLiveQuery<CurrencySumRow>(DASHBOARD_SQL.wonThisMonth, [bounds.monthStart]);
  const staleDeals = useLiveQuery<StaleDealRow>(DASHBOARD_SQL.staleDeals, [bounds.weekAgo]);
  const dueTasks = useLiveQuery<DueTaskRow>(DASHBOARD_SQL.dueTasks, [bounds.tomorrow]);
  const goal = useLiveQuery<GoalRow>(DASHBOARD_SQL.goal, [userId]);
  const myRevenue = useLiveQuery<SumRow>(DASHBOARD_SQL.myRevenue, [userId, bounds.monthStart]);
  const closingSoon = useLiveQuery<ClosingDealRow>(DASHBOARD_SQL.closingSoon, [bounds.weekAhead]);
  const recentDeals = useLiveQuery<RecentDealRow>(DASHBOARD_SQL.recentDeals);
  const newLeads = useLiveQuery<NewLeadRow>(DASHBOARD_SQL.newLeads);
  return {
    isLoading: openDeals.isLoading,
    openDeals: firstNumber(openDeals.data, (row) => row.n),
    openSums: openSums.data,
    forecast: forecast.data,
    openTasks: firstNumber(openTasks.data, (row) => row.n),
    newLeadsCount: firstNumber(newLeadsCount.data, (row) => row.n),
    wonThisMonth: wonThisMonth.data,
    staleDeals: staleDeals.data,
    dueTasks: dueTasks.data,
    goal: firstNumber(goal.data, (row) => row.goal),
    myRevenue: firstSum(myRevenue.data, (row) => row.s),
    closingSoon: closingSoon.data,
    recentDeals: recentDeals.data,
    newLeads: newLeads.data,
  };
}
