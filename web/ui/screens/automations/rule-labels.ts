import { ownEntry } from '../../kit/label-lookup';
import { TASK_STATUS_LABELS } from '../../kit/task-codes';
import type { RuleListRow } from '../../../data/records/automations';
import { AUTOMATION_ACTIONS, AUTOMATION_TRIGGERS, DEAL_TRIGGER } from './rule-form';

const codeLabel = (table: Readonly<Record<string, string>>, code: string | null) =>
  code === null || code === '' ? '—' : (ownEntry(table, code) ?? code);

export const triggerLabel = (code: string | null) => codeLabel(AUTOMATION_TRIGGERS, code);
export const actionLabel = (code: string | null) => codeLabel(AUTOMATION_ACTIONS, code);

/** The stage's name for the deal trigger, the status label for any other; else the stored value. */
export function triggerValueLabel(rule: Pick<RuleListRow, 'triggerType' | 'triggerValue' | 'stageName'>): string {
  const fallback = rule.triggerValue || '—';
  if (rule.triggerType === DEAL_TRIGGER) return rule.stageName ?? fallback;
  return (rule.triggerValue !== null && ownEntry(TASK_STATUS_LABELS, rule.triggerValue)) || fallback;
}
