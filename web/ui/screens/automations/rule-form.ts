// Automation rules as the client stores them: codes, labels, the JSON of a rule's
// action settings and conditions, and the checks a rule passes before it is saved.
import { parseUserNumber, readFormNumber } from '../../kit/numbers';
import { plainNumberText } from '../../kit/plain-number';
import type { FieldSources } from '../../kit/use-edit-form';
import type { RuleEditRow, RuleValues } from '../../../data/records/automations';

export const AUTOMATION_TRIGGERS = {
  TASK_STATUS_CHANGED: 'Задача → статус',
  DEAL_STAGE_CHANGED: 'Сделка → стадия',
} as const;
export type AutomationTrigger = keyof typeof AUTOMATION_TRIGGERS;

export const AUTOMATION_ACTIONS = {
  ASSIGN_TASK: 'Назначить задачу',
  NOTIFY_USER: 'Уведомить',
  CREATE_FOLLOW_UP_REMINDER: 'Follow-up напоминание',
} as const;
export type AutomationAction = keyof typeof AUTOMATION_ACTIONS;

export const AUTOMATION_PRIORITIES = {
  LOW: 'Низкий',
  MEDIUM: 'Средний',
  HIGH: 'Высокий',
  URGENT: 'Срочный',
} as const;

export const DEFAULT_TRIGGER: AutomationTrigger = 'TASK_STATUS_CHANGED';
export const DEFAULT_ACTION: AutomationAction = 'NOTIFY_USER';
export const FOLLOW_UP = 'CREATE_FOLLOW_UP_REMINDER';
export const DEAL_TRIGGER = 'DEAL_STAGE_CHANGED';

export const RULE_MESSAGES = {
  name: 'Укажите название правила',
  triggerValue: 'Выберите значение триггера',
  followUpTrigger: 'Follow-up доступен только для триггера по сделке',
  days: 'Укажите, через сколько дней напомнить',
  daysNumber: 'Число дней: введите число',
  budgetMin: 'Бюджет от: введите число',
  budgetMax: 'Бюджет до: введите число',
} as const;

/** The JSON object a stored text holds; null for an empty text, bad JSON or anything but an object. */
export function parseRuleJson(text: string | null | undefined): Record<string, unknown> | null {
  if (typeof text !== 'string' || text.trim() === '') return null;
  try {
    const value: unknown = JSON.parse(text);
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

export type RuleForm = {
  name: string;
  trigger: string;
  triggerValue: string;
  action: string;
  recipientId: string;
  days: string;
  reminderText: string;
  budgetMin: string;
  budgetMax: string;
  priorities: string[];
  active: boolean;
};

export const EMPTY_RULE_FORM: RuleForm = {
  name: '',
  trigger: DEFAULT_TRIGGER,
  triggerValue: '',
  action: DEFAULT_ACTION,
  recipientId: '',
  days: '',
  reminderText: '',
  budgetMin: '',
  budgetMax: '',
  priorities: [],
  active: true,
};

export type StoredRule = Omit<RuleEditRow, 'id'>;

const numberText = (value: unknown) => plainNumberText(typeof value === 'number' ? value : null);

export function ruleFormFromRow(row: StoredRule): RuleForm {
  const config = parseRuleJson(row.actionConfig);
  const conditions = parseRuleJson(row.conditions);
  const priorities = Array.isArray(conditions?.priorities)
    ? conditions.priorities.filter((code): code is string => typeof code === 'string')
    : [];
  return {
    name: row.name ?? '',
    trigger: row.triggerType ?? DEFAULT_TRIGGER,
    triggerValue: row.triggerValue ?? '',
    action: row.actionType ?? DEFAULT_ACTION,
    recipientId: row.actionUserId ?? '',
    days: config && 'days' in config ? numberText(config.days) : '',
    reminderText: typeof config?.text === 'string' ? config.text : '',
    budgetMin: conditions && 'budgetMin' in conditions ? numberText(conditions.budgetMin) : '',
    budgetMax: conditions && 'budgetMax' in conditions ? numberText(conditions.budgetMax) : '',
    priorities,
    active: row.isActive === null || row.isActive === 1,
  };
}

/** Switching a priority on appends it, so the stored list keeps the order of the clicks. */
export function togglePriority(chosen: readonly string[], code: string): string[] {
  return chosen.includes(code) ? chosen.filter((c) => c !== code) : [...chosen, code];
}


/** The form fields each stored value is read from; the JSON texts are built from several. */
export const RULE_FORM_SOURCES: FieldSources<RuleForm, RuleValues> = {
  name: ['name'],
  isActive: ['active'],
  triggerType: ['trigger'],
  triggerValue: ['triggerValue'],
  actionType: ['action'],
  actionUserId: ['recipientId'],
  actionConfig: ['action', 'days', 'reminderText'],
  conditions: ['trigger', 'budgetMin', 'budgetMax', 'priorities'],
};

export type RuleCheck = { ok: true; values: RuleValues } | { ok: false; message: string };

type Built = { ok: true; json: string | null } | { ok: false; message: string };

/** `{"days": n, "text": "…"}` of a follow-up rule; NULL for every other action. */
export function buildActionConfig(form: RuleForm, filled: RuleForm | null = null): Built {
  if (form.action !== FOLLOW_UP) return { ok: true, json: null };
  const days = readFormNumber(form.days, filled?.days, (text) => parseUserNumber(text, 'days', { signed: true }));
  if (!days.ok) return { ok: false, message: `Число дней: ${days.message.toLowerCase()}` };
  const config: Record<string, unknown> = { days: days.value ?? 0 };
  const text = form.reminderText.trim();
  if (text !== '') config.text = text;
  return { ok: true, json: JSON.stringify(config) };
}

/** Budget bounds of the deal trigger, priorities of the task trigger; NULL when nothing is set. */
export function buildConditions(form: RuleForm, filled: RuleForm | null = null): Built {
  if (form.trigger === DEAL_TRIGGER) {
    const money = (text: string) => parseUserNumber(text, 'money', { signed: true });
    const min = readFormNumber(form.budgetMin, filled?.budgetMin, money);
    if (!min.ok) return { ok: false, message: `Бюджет от: ${min.message.toLowerCase()}` };
    const max = readFormNumber(form.budgetMax, filled?.budgetMax, money);
    if (!max.ok) return { ok: false, message: `Бюджет до: ${max.message.toLowerCase()}` };
    const conditions: Record<string, number> = {};
    if (min.value !== null) conditions.budgetMin = min.value;
    if (max.value !== null) conditions.budgetMax = max.value;
    return { ok: true, json: Object.keys(conditions).length > 0 ? JSON.stringify(conditions) : null };
  }
  if (form.trigger === 'TASK_STATUS_CHANGED' && form.priorities.length > 0) {
    return { ok: true, json: JSON.stringify({ priorities: form.priorities }) };
  }
  return { ok: true, json: null };
}

/** The checks in the order the user meets them, then the stored values; numbers left as `filled` shows them are the stored ones. */
export function checkRuleForm(form: RuleForm, filled: RuleForm | null = null): RuleCheck {
  const name = form.name.trim();
  if (name === '') return { ok: false, message: RULE_MESSAGES.name };
  if (form.triggerValue === '') return { ok: false, message: RULE_MESSAGES.triggerValue };
  if (form.action === FOLLOW_UP && form.trigger !== DEAL_TRIGGER) return { ok: false, message: RULE_MESSAGES.followUpTrigger };
  if (form.action === FOLLOW_UP && form.days.trim() === '') return { ok: false, message: RULE_MESSAGES.days };
  const actionConfig = buildActionConfig(form, filled);
  if (!actionConfig.ok) return actionConfig;
  const conditions = buildConditions(form, filled);
  if (!conditions.ok) return conditions;
  return {
    ok: true,
    values: {
      name,
      isActive: form.active ? 1 : 0,
      triggerType: form.trigger,
      triggerValue: form.triggerValue,
      actionType: form.action,
      actionUserId: form.recipientId === '' ? null : form.recipientId,
      actionConfig: actionConfig.json,
      conditions: conditions.json,
    },
  };
}
