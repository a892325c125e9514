import { useMemo } from 'react';
import type { CompanyOption, ContactOption } from '../../../data/deal-edit';
import type { DealStageRow } from '../../../data/deals';
import { DEAL_CURRENCIES } from '../../../shared/deal-codes';
import { FormField } from '../form-field';
import { UiInput } from '../input';
import { UiDateField } from '../date-field';
import { NONE_VALUE } from '../none-value';
import type { RecordOption } from '../record-options';
import { UiRecordPicker } from '../record-picker';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../select';
import { UiTextarea } from '../textarea';
import type { DealEditForm } from './deal-edit-form';

export type DealEditFieldsProps = {
  form: DealEditForm;
  onChange: (change: Partial<DealEditForm>) => void;
  /** Offered only when creating: an existing deal changes stage on the board. */
  stages: readonly DealStageRow[] | null;
  companies: readonly CompanyOption[];
  contacts: readonly ContactOption[];
};

export function contactOptionLabel(contact: ContactOption): string {
  const name = [contact.firstName ?? '', contact.lastName ?? ''].join(' ').trim();
  return contact.companyName ? `${name} · ${contact.companyName}` : name;
}

const NO_COMPANY: readonly RecordOption[] = [{ value: NONE_VALUE, label: '— без компании —' }];
const NO_CONTACT: readonly RecordOption[] = [{ value: NONE_VALUE, label: '— без контакта —' }];

export function DealEditFields({ form, onChange, stages, companies, contacts }: DealEditFieldsProps) {
  const stageOptions = useMemo(() => (stages ?? []).map((stage) => ({ value: stage.id, label: stage.name ?? 'Без названия' })), [stages]);
  const companyOptions = useMemo(
    () => companies.map((company) => ({ value: company.id, label: company.name ?? 'Без названия' })),
    [companies],
  );
  const contactOptions = useMemo(() => contacts.map((contact) => ({ value: contact.id, label: contactOptionLabel(contact) })), [contacts]);
  const currencies: string[] = [...DEAL_CURRENCIES];
  if (!currencies.includes(form.currency)) currencies.push(form.currency);
  return (
    <div data-slot="deal-edit-fields" className="grid gap-3">
      <FormField label="Название" htmlFor="deal-title">
        <UiInput id="deal-title" autoFocus value={form.title} onChange={(event) => onChange({ title: event.target.value })} />
      </FormField>
      <div className="grid grid-cols-[1fr_7rem] gap-3">
        <FormField label="Бюджет" htmlFor="deal-budget">
          <UiInput
            id="deal-budget"
            inputMode="decimal"
            placeholder="0"
            value={form.budget}
            onChange={(event) => onChange({ budget: event.target.value })}
          />
        </FormField>
        <FormField label="Валюта">
          <UiSelect value={form.currency} onValueChange={(currency) => onChange({ currency })}>
            <UiSelectTrigger aria-label="Валюта">
              <UiSelectValue />
            </UiSelectTrigger>
            <UiSelectContent>
              {currencies.map((code) => (
                <UiSelectItem key={code} value={code}>
                  {code}
                </UiSelectItem>
              ))}
            </UiSelectContent>
          </UiSelect>
        </FormField>
      </div>
      {stages && (
        <FormField label="Стадия">
          <UiRecordPicker
            aria-label="Стадия"
            placeholder="Выберите стадию"
            value={form.stageId}
            options={stageOptions}
            onValueChange={(stageId) => onChange({ stageId })}
          />
        </FormField>
      )}
      <FormField label="Компания">
        <UiRecordPicker
          aria-label="Компания"
          value={form.companyId}
          fixedOptions={NO_COMPANY}
          options={companyOptions}
          onValueChange={(companyId) => onChange({ companyId })}
        />
      </FormField>
      <FormField label="Контакт">
        <UiRecordPicker
          aria-label="Контакт"
          value={form.contactId}
          fixedOptions={NO_CONTACT}
          options={contactOptions}
          onValueChange={(contactId) => onChange({ contactId })}
        />
      </FormField>
      <FormField label="Описание" htmlFor="deal-desc">
        <UiTextarea id="deal-desc" rows={2} value={form.description} onChange={(event) => onChange({ description: event.target.value })} />
      </FormField>
      <FormField label="Внутренний комментарий" htmlFor="deal-comment">
        <UiTextarea id="deal-comment" rows={2} value={form.comment} onChange={(event) => onChange({ comment: event.target.value })} />
      </FormField>
      <FormField label="Ожидаемое закрытие" htmlFor="deal-expected-close">
        <UiDateField id="deal-expected-close" value={form.expectedClose} onChange={(expectedClose) => onChange({ expectedClose })} />
      </FormField>
    </div>
  );
}
