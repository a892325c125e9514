// The deal dialog's form: filled from the stored deal or with a new deal's defaults,
// and read back into the row's fields.
import { checkboxValue, readCustomFields, writeCustomFields, type CustomFieldDefRow } from '../../../data/records/deal-fields';
import type { DealEditRow, DealFields } from '../../../data/records/deal-edit';
import { DEAL_CURRENCIES } from '../../../shared/deal-codes';
import { utcDateInputValue, utcMidnightIso } from '../dates';
import { fromSelectValue, toSelectValue } from '../none-value';
import { parseUserNumber, readFormNumber } from '../numbers';
import { plainNumberText } from '../plain-number';
import type { FieldSources } from '../use-edit-form';

/** Texts of the inputs, or a flag of a checkbox, by field key. */
export type CustomFormValues = Record<string, string | boolean>;

export type DealEditForm = {
  title: string;
  budget: string;
  currency: string;
  stageId: string;
  companyId: string;
  contactId: string;
  description: string;
  comment: string;
  expectedClose: string;
  custom: CustomFormValues;
};

export const DEFAULT_DEAL_CURRENCY: string = DEAL_CURRENCIES[0];

export function newDealForm(stageId: string | null | undefined, companyId?: string | null, contactId?: string | null): DealEditForm {
  return {
    title: '',
    budget: '',
    currency: DEFAULT_DEAL_CURRENCY,
    stageId: stageId ?? '',
    companyId: toSelectValue(companyId),
    contactId: toSelectValue(contactId),
    description: '',
    comment: '',
    expectedClose: '',
    custom: {},
  };
}

// Every stored key is kept (the definitions may arrive after the deal); the save writes only current ones.
function customFormValues(stored: string | null): CustomFormValues {
  const values: CustomFormValues = {};
  for (const [key, value] of Object.entries(readCustomFields(stored))) {
    if (typeof value === 'boolean' || typeof value === 'string') values[key] = value;
    else if (typeof value === 'number') values[key] = plainNumberText(value);
  }
  return values;
}

export function dealFormFromRow(deal: DealEditRow): DealEditForm {
  return {
    title: deal.title ?? '',
    budget: plainNumberText(deal.budget),
    currency: deal.budgetCurrency || DEFAULT_DEAL_CURRENCY,
    stageId: deal.stageId ?? '',
    companyId: toSelectValue(deal.companyId),
    contactId: toSelectValue(deal.contactId),
    description: deal.description ?? '',
    comment: deal.comment ?? '',
    expectedClose: utcDateInputValue(deal.expectedCloseAt),
    custom: customFormValues(deal.customFields),
  };
}

/** A text field's shown value; a checkbox's state. */
export function customText(values: CustomFormValues, key: string | null): string {
  const value = key ? values[key] : undefined;
  return typeof value === 'string' ? value : '';
}

export function customChecked(values: CustomFormValues, key: string | null): boolean {
  return key ? checkboxValue(values[key]) : false;
}

export type DealFormResult = { ok: true; fields: DealFields } | { ok: false; message: string };

const trimmedOrNull = (text: string) => {
  const trimmed = text.trim();
  return trimmed === '' ? null : trimmed;
};

/**
 * The row's fields of a filled form; a budget or number field that is no number is refused with a message.
 * `filled` is the form as it was filled from the stored row, where there is one.
 */
export function dealFormFields(form: DealEditForm, definitions: readonly CustomFieldDefRow[], filled?: DealEditForm | null): DealFormResult {
  const title = form.title.trim();
  if (title === '') return { ok: false, message: 'Введите название' };
  const budget = readFormNumber(form.budget, filled?.budget, (text) => parseUserNumber(text, 'money'));
  if (!budget.ok) return { ok: false, message: `Бюджет: ${budget.message.toLowerCase()}` };
  const custom: Record<string, string | boolean | number> = { ...form.custom };
  for (const definition of definitions) {
    const key = definition.fieldKey;
    if (definition.type !== 'NUMBER' || !key || typeof custom[key] !== 'string') continue;
    const filledText = filled?.custom[key];
    const number = readFormNumber(custom[key] as string, typeof filledText === 'string' ? filledText : null, (text) =>
      parseUserNumber(text, 'number', { signed: true }),
    );
    if (!number.ok) return { ok: false, message: `${definition.label ?? key}: ${number.message.toLowerCase()}` };
    if (number.value === null) delete custom[key];
    else custom[key] = number.value;
  }
  return {
    ok: true,
    fields: {
      title,
      budget: budget.value,
      budgetCurrency: form.currency || DEFAULT_DEAL_CURRENCY,
      companyId: fromSelectValue(form.companyId),
      contactId: fromSelectValue(form.contactId),
      description: trimmedOrNull(form.description),
      comment: trimmedOrNull(form.comment),
      customFields: writeCustomFields(definitions, custom),
      expectedCloseAt: utcMidnightIso(form.expectedClose),
    },
  };
}

/** The form fields each of the deal's columns is read from. */
export const DEAL_FORM_SOURCES: FieldSources<DealEditForm, DealFields> = {
  title: ['title'],
  budget: ['budget'],
  budgetCurrency: ['currency'],
  companyId: ['companyId'],
  contactId: ['contactId'],
  description: ['description'],
  comment: ['comment'],
  customFields: ['custom'],
  expectedCloseAt: ['expectedClose'],
};

/**
 * The custom values a save changes, by field key of the current definitions: the stored JSON value,
 * or undefined where the key goes. With nothing to compare with, every current field counts as changed.
 */
export function customFieldChanges(
  filledJson: string | null,
  currentJson: string,
  definitions: readonly Pick<CustomFieldDefRow, 'fieldKey'>[],
): Record<string, unknown> {
  const before = filledJson === null ? null : readCustomFields(filledJson);
  const after = readCustomFields(currentJson);
  const changes: Record<string, unknown> = {};
  for (const { fieldKey } of definitions) {
    if (!fieldKey) continue;
    if (before === null || JSON.stringify(before[fieldKey]) !== JSON.stringify(after[fieldKey])) changes[fieldKey] = after[fieldKey];
  }
  return changes;
}

/**
 * The custom values a save changes where the filled form does not read back: the keys whose input
 * differs from what it was filled with, with their values in `currentJson`.
 */
export function customInputChanges(
  filled: CustomFormValues,
  current: CustomFormValues,
  currentJson: string,
  definitions: readonly Pick<CustomFieldDefRow, 'fieldKey'>[],
): Record<string, unknown> {
  const after = readCustomFields(currentJson);
  const changes: Record<string, unknown> = {};
  for (const { fieldKey } of definitions) {
    if (fieldKey && filled[fieldKey] !== current[fieldKey]) changes[fieldKey] = after[fieldKey];
  }
  return changes;
}
