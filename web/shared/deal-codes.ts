// Vocabularies of deals that both the data layer and the interface read.

export type CustomFieldType = 'TEXT' | 'NUMBER' | 'DATE' | 'SELECT' | 'CHECKBOX';

/** Field types in the order the type select offers them. */
export const CUSTOM_FIELD_TYPE_LABELS: Readonly<Record<CustomFieldType, string>> = {
  TEXT: 'Текст',
  NUMBER: 'Число',
  DATE: 'Дата',
  SELECT: 'Список',
  CHECKBOX: 'Чекбокс',
};

export const CUSTOM_FIELD_TYPES = Object.keys(CUSTOM_FIELD_TYPE_LABELS) as CustomFieldType[];

/** Currency codes a deal's budget may carry; the first is the default. */
export const DEAL_CURRENCIES = ['RUB', 'USD', 'EUR', 'USDT'] as const;

/** Activity entries the system writes: shown without author and never deleted. */
export const SYSTEM_ACTIVITY_TYPES: readonly string[] = ['CREATED', 'STAGE_CHANGED', 'WON', 'LOST'];

export function isSystemActivityType(type: string | null | undefined): boolean {
  return typeof type === 'string' && SYSTEM_ACTIVITY_TYPES.includes(type);
}
