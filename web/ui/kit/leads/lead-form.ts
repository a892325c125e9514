import { DEFAULT_LEAD_SOURCE, DEFAULT_LEAD_STATUS } from '../../../shared/lead-codes';
import { trimmedOrNull, type LeadEditRow, type LeadFields } from '../../../data/records/leads';
import { NONE_VALUE, fromSelectValue, toSelectValue } from '../none-value';
import type { FieldSources } from '../use-edit-form';

export type LeadForm = {
  name: string;
  email: string;
  phone: string;
  source: string;
  status: string;
  message: string;
  contact: string;
};

export const EMPTY_LEAD_FORM: LeadForm = {
  name: '',
  email: '',
  phone: '',
  source: DEFAULT_LEAD_SOURCE,
  status: DEFAULT_LEAD_STATUS,
  message: '',
  contact: NONE_VALUE,
};

export const LEAD_NAME_OR_EMAIL_REQUIRED = 'Укажите имя или email лида';

export function leadFormFromRow(row: LeadEditRow): LeadForm {
  return {
    name: row.name ?? '',
    email: row.email ?? '',
    phone: row.phone ?? '',
    source: row.source ?? DEFAULT_LEAD_SOURCE,
    status: row.status ?? DEFAULT_LEAD_STATUS,
    message: row.message ?? '',
    contact: toSelectValue(row.contactId),
  };
}

/** The form fields each stored value is read from. */
export const LEAD_FORM_SOURCES: FieldSources<LeadForm, LeadFields> = {
  name: ['name'],
  email: ['email'],
  phone: ['phone'],
  source: ['source'],
  status: ['status'],
  message: ['message'],
  contactId: ['contact'],
};

/** The stored values, or the refusal when neither a name nor an e-mail is given (a phone alone is not enough). */
export function leadFormValues(form: LeadForm): { ok: true; values: LeadFields } | { ok: false; message: string } {
  const name = trimmedOrNull(form.name);
  const email = trimmedOrNull(form.email);
  if (name === null && email === null) return { ok: false, message: LEAD_NAME_OR_EMAIL_REQUIRED };
  return {
    ok: true,
    values: {
      name,
      email,
      phone: trimmedOrNull(form.phone),
      source: form.source,
      status: form.status,
      message: trimmedOrNull(form.message),
      contactId: fromSelectValue(form.contact),
    },
  };
}
