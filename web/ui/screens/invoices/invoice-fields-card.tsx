import { useState } from 'react';
import { dateInputValue, localMidnightIso } from '../../kit/dates';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { UiDateField } from '../../kit/date-field';
import { fromSelectValue, toSelectValue } from '../../kit/none-value';
import { nameOrEmpty } from '../../kit/record-options';
import { RecordSelect } from '../../kit/record-select';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../../kit/select';
import { UiTextarea } from '../../kit/textarea';
import { INVOICE_STATUSES, INVOICE_STATUS_LABELS } from '../../../shared/invoice-values';
import type { CompanyOption } from '../../../data/records/companies';
import type { InvoiceFields, InvoiceRow } from '../../../data/records/invoices';
import { trimmedOrNull } from '../../../data/records/leads';

export type InvoiceFieldsCardProps = {
  invoice: InvoiceRow;
  /** The status the current sums make of the stored one. */
  status: string;
  companies: CompanyOption[];
  companiesLoading: boolean;
  onSave: (fields: InvoiceFields) => void;
  onStatus: (status: string) => void;
};

type LocalTexts = { id: string; number: string; issue: string; due: string; notes: string };

const textsOf = (invoice: InvoiceRow): LocalTexts => ({
  id: invoice.id,
  number: invoice.number ?? '',
  issue: dateInputValue(invoice.issueDate),
  due: dateInputValue(invoice.dueDate),
  notes: invoice.notes ?? '',
});

export function InvoiceFieldsCard({ invoice, status, companies, companiesLoading, onSave, onStatus }: InvoiceFieldsCardProps) {
  // Number, dates and notes are the user's texts, filled once per invoice; company and status follow the row.
  const [texts, setTexts] = useState<LocalTexts>(() => textsOf(invoice));
  // What each field was filled with or last saved: leaving a field compares with it, never with the
  // row, which a sync may have changed since, so tabbing through untouched fields writes nothing.
  const [filled, setFilled] = useState<LocalTexts>(() => textsOf(invoice));
  if (texts.id !== invoice.id) {
    setTexts(textsOf(invoice));
    setFilled(textsOf(invoice));
  }
  const set = (change: Partial<LocalTexts>) => setTexts((current) => ({ ...current, ...change }));
  const save = (fields: InvoiceFields, saved: Partial<LocalTexts>) => {
    setFilled((current) => ({ ...current, ...saved }));
    onSave(fields);
  };

  const handleNumberBlur = () => {
    const number = texts.number.trim();
    if (number !== '' && number !== filled.number.trim()) save({ number }, { number });
  };

  const handleDate = (column: 'issueDate' | 'dueDate', value: string) => {
    const text = column === 'issueDate' ? { issue: value } : { due: value };
    set(text);
    if (value !== (column === 'issueDate' ? filled.issue : filled.due)) save({ [column]: localMidnightIso(value) }, text);
  };

  const handleNotesBlur = () => {
    const notes = trimmedOrNull(texts.notes);
    if (notes !== trimmedOrNull(filled.notes)) save({ notes }, { notes: texts.notes });
  };

  return (
    <div data-slot="invoice-fields" className="glass-card grid gap-3 rounded-lg p-4 sm:grid-cols-2">
      <FormField label="Номер" htmlFor="inv-num">
        <UiInput id="inv-num" value={texts.number} onChange={(event) => set({ number: event.target.value })} onBlur={handleNumberBlur} />
      </FormField>
      <RecordSelect
        label="Компания"
        noneLabel="Без компании"
        placeholder="Без компании"
        rows={companies}
        loading={companiesLoading}
        rowLabel={nameOrEmpty}
        value={toSelectValue(invoice.companyId)}
        onValueChange={(value) => onSave({ companyId: fromSelectValue(value) })}
      />
      <FormField label="Дата выставления" htmlFor="inv-issue">
        <UiDateField id="inv-issue" value={texts.issue} onChange={(value) => handleDate('issueDate', value)} />
      </FormField>
      <FormField label="Оплатить до" htmlFor="inv-due">
        <UiDateField id="inv-due" value={texts.due} onChange={(value) => handleDate('dueDate', value)} />
      </FormField>
      <FormField label="Примечание" htmlFor="inv-notes" className="sm:col-span-2">
        <UiTextarea id="inv-notes" rows={2} value={texts.notes} onChange={(event) => set({ notes: event.target.value })} onBlur={handleNotesBlur} />
      </FormField>
      <FormField label="Статус" className="sm:col-span-2">
        <UiSelect value={status} onValueChange={(value) => value !== status && onStatus(value)}>
          <UiSelectTrigger aria-label="Статус">
            <UiSelectValue />
          </UiSelectTrigger>
          <UiSelectContent>
            {INVOICE_STATUSES.map((code) => (
              <UiSelectItem key={code} value={code}>
                {INVOICE_STATUS_LABELS[code]}
              </UiSelectItem>
            ))}
            {!(INVOICE_STATUSES as readonly string[]).includes(status) && <UiSelectItem value={status}>{status}</UiSelectItem>}
          </UiSelectContent>
        </UiSelect>
      </FormField>
    </div>
  );
}
