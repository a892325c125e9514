// Automation rules: stored here, run by the backend when their events happen.
import { useDatabase, useLiveQuery } from '../org-database';
import { DEFAULT_PIPELINE_ID_SQL } from './pipelines-sql';
import { patchRow, type PatchColumns, type PatchDatabase } from '../database/row-patch';
import type { RowGone } from '../../shared/row-gone';

export type RuleExecutor = { execute: (sql: string, parameters?: unknown[]) => Promise<unknown> } & PatchDatabase;

export type RuleListRow = {
  id: string;
  name: string | null;
  isActive: number | null;
  triggerType: string | null;
  triggerValue: string | null;
  actionType: string | null;
  stageName: string | null;
};

export const RULES_LIST_SQL = `SELECT r.id, r.name, r.isActive, r.triggerType, r.triggerValue, r.actionType,
  (SELECT s.name FROM "Stage" s WHERE s.id = r.triggerValue) AS stageName
FROM "AutomationRule" r ORDER BY r.createdAt DESC`;

export type RuleEditRow = {
  id: string;
  name: string | null;
  isActive: number | null;
  triggerType: string | null;
  triggerValue: string | null;
  actionType: string | null;
  actionUserId: string | null;
  actionConfig: string | null;
  conditions: string | null;
};

export const RULE_SQL = `SELECT id, name, isActive, triggerType, triggerValue, actionType, actionUserId, actionConfig, conditions
FROM "AutomationRule" WHERE id = ?`;

export type StageOption = { id: string; name: string | null };

// The stages of the one default pipeline the deals board shows, also when two are flagged default.
export const DEFAULT_PIPELINE_STAGES_SQL = `SELECT s.id, s.name FROM "Stage" s
WHERE s.pipelineId = (${DEFAULT_PIPELINE_ID_SQL}) ORDER BY s."order" ASC, s.id ASC`;

export type RecipientOption = { id: string; name: string | null; email: string | null };

// Only users marked active are offered; an absent flag is not enough here.
export const RECIPIENTS_SQL = `SELECT id, name, email FROM "User" WHERE isActive = 1 ORDER BY name COLLATE NOCASE ASC`;

export type RuleValues = {
  name: string;
  isActive: number;
  triggerType: string;
  triggerValue: string;
  actionType: string;
  actionUserId: string | null;
  actionConfig: string | null;
  conditions: string | null;
};

export async function insertRule(db: RuleExecutor, id: string, values: RuleValues, now: string): Promise<void> {
  await db.execute(
    `INSERT INTO "AutomationRule" (id, name, isActive, triggerType, triggerValue, actionType, actionUserId, actionConfig,
      conditions, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    [id, values.name, values.isActive, values.triggerType, values.triggerValue, values.actionType, values.actionUserId,
      values.actionConfig, values.conditions, now, now],
  );
}

const RULE_COLUMNS: PatchColumns<RuleValues> = {
  name: ['name'],
  isActive: ['isActive'],
  triggerType: ['triggerType'],
  triggerValue: ['triggerValue'],
  actionType: ['actionType'],
  actionUserId: ['actionUserId'],
  actionConfig: ['actionConfig'],
  conditions: ['conditions'],
};

/** Writes the fields the dialog changed; ROW_GONE when the rule no longer exists (nothing written). */
export function updateRule(db: RuleExecutor, id: string, patch: Partial<RuleValues>, now: string): Promise<RowGone | undefined> {
  return patchRow(db, 'AutomationRule', id, patch, RULE_COLUMNS, now);
}

/** An absent flag counts as on, so the first switch turns such a rule off. */
export async function toggleRule(db: RuleExecutor, id: string, isActive: number | null, now: string): Promise<void> {
  const next = isActive === 1 || isActive === null ? 0 : 1;
  await db.execute(`UPDATE "AutomationRule" SET isActive = ?, updatedAt = ? WHERE id = ?`, [next, now, id]);
}

export async function deleteRule(db: RuleExecutor, id: string): Promise<void> {
  await db.execute(`DELETE FROM "AutomationRule" WHERE id = ?`, [id]);
}

export function useRuleDatabase(): RuleExecutor {
  return useDatabase();
}

export function useRules(): { rules: RuleListRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<RuleListRow>(RULES_LIST_SQL);
  return { rules: data, isLoading };
}

export function useRule(ruleId: string | null): { rule: RuleEditRow | null; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<RuleEditRow>(RULE_SQL, [ruleId ?? '__none__'], { perRecord: true });
  return { rule: data[0] ?? null, isLoading };
}

export function useRuleOptions(): { stages: StageOption[]; users: RecipientOption[] } {
  return {
    stages: useLiveQuery<StageOption>(DEFAULT_PIPELINE_STAGES_SQL).data,
    users: useLiveQuery<RecipientOption>(RECIPIENTS_SQL).data,
  };
}
