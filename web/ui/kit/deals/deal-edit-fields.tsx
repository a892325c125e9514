import type { CompanyOption } from '../../../data/records/companies';
import type { DealStageRow } from '../../../data/records/deals';
import type { ContactOptionRow } from '../../../data/records/leads';
import { DEAL_CURRENCIES } from '../../../shared/deal-codes';
import { ContactSelect } from '../contacts/contact-select';
import { FormField } from '../form-field';
import { UiInput } from '../input';
import { UiDateField } from '../date-field';
import { nameOrUntitled } from '../record-options';
import { RecordSelect } from '../record-select';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../select';
import { UiTextarea } from '../textarea';
import type { DealEditForm } from './deal-edit-form';

export type DealEditFieldsProps = {
  form: DealEditForm;
  onChange: (change: Partial<DealEditForm>) => void;
  /** Offered only when creating: an existing deal changes stage on the board. */
  stages: readonly DealStageRow[] | null;
  companies: readonly CompanyOption[];
  contacts: readonly ContactOptionRow[];
  /** Which of the option queries have not answered yet. */
  loading: { stages: boolean; companies: boolean; contacts: boolean };
};

export function DealEditFields({ form, onChange, stages, companies, contacts, loading }: DealEditFieldsProps) {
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
        <RecordSelect
          label="Стадия"
          placeholder="Выберите стадию"
          rows={stages}
          loading={loading.stages}
          rowLabel={nameOrUntitled}
          value={form.stageId}
          onValueChange={(stageId) => onChange({ stageId })}
        />
      )}
      <RecordSelect
        label="Компания"
        noneLabel="— без компании —"
        rows={companies}
        loading={loading.companies}
        rowLabel={nameOrUntitled}
        value={form.companyId}
        onValueChange={(companyId) => onChange({ companyId })}
      />
      <ContactSelect contacts={contacts} loading={loading.contacts} value={form.contactId} onValueChange={(contactId) => onChange({ contactId })} />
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
