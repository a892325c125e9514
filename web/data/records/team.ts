// The organisation's members with their rates, plans and what they won this month.
import { useDatabase, useLiveQuery } from '../org-database';
import { patchRow, type PatchColumns, type PatchDatabase } from '../database/row-patch';
import type { RowGone } from '../../shared/row-gone';

export type TeamExecutor = { execute: (sql: string, parameters?: unknown[]) => Promise<unknown> } & PatchDatabase;


// "Факт" counts roubles only, a missing currency being roubles, as the dashboard does.
export const TEAM_MEMBERS_SQL = `SELECT u.id, u.name, u.email, u.role, u.isActive, u.jobTitle, u.hourlyRate, u.monthlyRevenueGoal,
  (SELECT COALESCE(SUM(d.budget), 0) FROM "Deal" d
    WHERE d.ownerId = u.id AND d.wonAt IS NOT NULL AND d.wonAt >= ? AND COALESCE(d.budgetCurrency, 'RUB') = 'RUB') AS wonThisMonth
FROM "User" u
ORDER BY CASE WHEN u.isActive = 0 THEN 1 ELSE 0 END ASC, u.name COLLATE NOCASE ASC`;

/** 00:00 local time on the first day of the month of `now`, as ISO UTC text. */
export function monthStartIso(now: Date = new Date()): string {
  return new Date(now.getFullYear(), now.getMonth(), 1).toISOString();
}

export type TeamMemberEditRow = {
  id: string;
  name: string | null;
  email: string | null;
  role: string | null;
  isActive: number | null;
  jobTitle: string | null;
  hourlyRate: number | null;
  monthlyRevenueGoal: number | null;
};

export type TeamMemberRow = TeamMemberEditRow & { wonThisMonth: number };

export const TEAM_MEMBER_SQL = `SELECT id, name, email, role, isActive, jobTitle, hourlyRate, monthlyRevenueGoal FROM "User" WHERE id = ?`;

export type TeamMemberValues = { jobTitle: string | null; hourlyRate: number; monthlyRevenueGoal: number };

/** Only these three columns: roles and access are not the client's to change. */
const MEMBER_COLUMNS: PatchColumns<TeamMemberValues> = {
  jobTitle: ['jobTitle'],
  hourlyRate: ['hourlyRate'],
  monthlyRevenueGoal: ['monthlyRevenueGoal'],
};

export function updateTeamMember(db: TeamExecutor, id: string, patch: Partial<TeamMemberValues>): Promise<RowGone | undefined> {
  return patchRow(db, 'User', id, patch, MEMBER_COLUMNS, null);
}

export function useTeamDatabase(): TeamExecutor {
  return useDatabase();
}

export function useTeamMembers(monthStart: string): { members: TeamMemberRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<TeamMemberRow>(TEAM_MEMBERS_SQL, [monthStart]);
  return { members: data, isLoading };
}

export function useTeamMember(userId: string | null): { member: TeamMemberEditRow | null; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<TeamMemberEditRow>(TEAM_MEMBER_SQL, [userId ?? ''], { perRecord: true });
  return { member: data[0] ?? null, isLoading };
}
