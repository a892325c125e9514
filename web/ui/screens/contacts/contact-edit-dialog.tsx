import { useMemo } from 'react';
import { insertContact, updateContact, useCompanyOptions, useContactEditRow, type ContactEditRow, type ContactFields } from '../../../data/contacts';
import { trimmedOrNull, useRecordDatabase } from '../../../data/leads';
import { UiButton } from '../../kit/button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../../kit/dialog';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { NONE_VALUE, fromSelectValue, toSelectValue } from '../../kit/none-value';
import { namedOptions, type RecordOption } from '../../kit/record-options';
import { UiRecordPicker } from '../../kit/record-picker';
import { submitOnCtrlEnter } from '../../kit/submit-on-ctrl-enter';
import { useEditForm } from '../../kit/use-edit-form';
import { EditFormLoading } from '../../kit/edit-form-loading';
import { withToast } from '../../kit/with-toast';

export type ContactEditDialogProps = { contactId: string | null; open: boolean; onOpenChange: (open: boolean) => void };

export const CONTACT_VANISHED_MESSAGE = 'Контакт удалён — изменения не сохранены';

type ContactForm = { firstName: string; lastName: string; email: string; phone: string; position: string; company: string };

const EMPTY_FORM: ContactForm = { firstName: '', lastName: '', email: '', phone: '', position: '', company: NONE_VALUE };

function formFromRow(row: ContactEditRow): ContactForm {
  return {
    firstName: row.firstName ?? '',
    lastName: row.lastName ?? '',
    email: row.email ?? '',
    phone: row.phone ?? '',
    position: row.position ?? '',
    company: toSelectValue(row.companyId),
  };
}

function contactValues(form: ContactForm): ContactFields {
  return {
    firstName: form.firstName.trim(),
    lastName: trimmedOrNull(form.lastName),
    email: trimmedOrNull(form.email),
    phone: trimmedOrNull(form.phone),
    position: trimmedOrNull(form.position),
    companyId: fromSelectValue(form.company),
  };
}

const NO_COMPANY: readonly RecordOption[] = [{ value: NONE_VALUE, label: '— без компании —' }];

export function ContactEditDialog({ contactId, open, onOpenChange }: ContactEditDialogProps) {
  const db = useRecordDatabase();
  const editing = contactId !== null;
  const { contact, isLoading } = useContactEditRow(contactId);
  const { companies } = useCompanyOptions();
  const companyOptions = useMemo(() => namedOptions(companies, ''), [companies]);
  const { form, set, loading, vanished, saving, runSave, changes } = useEditForm({
    recordId: contactId,
    open,
    row: contact,
    isLoading,
    fromRow: formFromRow,
    empty: () => EMPTY_FORM,
  });
  const canSave = !saving && !loading && !vanished && form.firstName.trim() !== '';

  const handleSave = () =>
    runSave(async () => {
      if (!canSave) return;
      const now = new Date().toISOString();
      const fields = contactValues(form);
      if (editing) {
        const patch = changes(contactValues, fields);
        const written = await withToast(() => updateContact(db, contactId, patch, now), {
          success: 'Контакт обновлён',
          vanished: CONTACT_VANISHED_MESSAGE,
        });
        if (written !== null) onOpenChange(false);
        return;
      }
      const written = await withToast(() => insertContact(db, { ...fields, id: crypto.randomUUID(), organizationId: null, now }), {
        success: 'Контакт создан',
      });
      if (written !== null) onOpenChange(false);
    });

  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent data-slot="contact-edit-dialog" className="max-w-lg" onKeyDown={(event) => submitOnCtrlEnter(handleSave, !canSave)(event)}>
        <UiDialogHeader>
          <UiDialogTitle>{editing ? 'Редактировать контакт' : 'Новый контакт'}</UiDialogTitle>
          <UiDialogDescription className={vanished ? 'text-destructive' : 'sr-only'}>
            {vanished ? 'Контакт удалён на другом устройстве: сохранить изменения нельзя.' : 'Поля контакта'}
          </UiDialogDescription>
        </UiDialogHeader>
        {loading ? (
          <EditFormLoading rows={4} />
        ) : (
          <div className="grid gap-3">
            <div className="grid grid-cols-2 gap-3">
              <FormField label="Имя" htmlFor="ct-first">
                <UiInput id="ct-first" autoFocus value={form.firstName} onChange={(event) => set({ firstName: event.target.value })} />
              </FormField>
              <FormField label="Фамилия" htmlFor="ct-last">
                <UiInput id="ct-last" value={form.lastName} onChange={(event) => set({ lastName: event.target.value })} />
              </FormField>
            </div>
            <div className="grid grid-cols-2 gap-3">
              <FormField label="Email" htmlFor="ct-email">
                <UiInput id="ct-email" type="email" value={form.email} onChange={(event) => set({ email: event.target.value })} />
              </FormField>
              <FormField label="Телефон" htmlFor="ct-phone">
                <UiInput id="ct-phone" value={form.phone} onChange={(event) => set({ phone: event.target.value })} />
              </FormField>
            </div>
            <FormField label="Должность" htmlFor="ct-position">
              <UiInput id="ct-position" value={form.position} onChange={(event) => set({ position: event.target.value })} />
            </FormField>
            <FormField label="Компания">
              <UiRecordPicker
                aria-label="Компания"
                value={form.company}
                fixedOptions={NO_COMPANY}
                options={companyOptions}
                onValueChange={(company) => set({ company })}
              />
            </FormField>
          </div>
        )}
        <UiDialogFooter>
          <UiButton variant="outline" onClick={() => onOpenChange(false)}>
            Отмена
          </UiButton>
          <UiButton onClick={() => void handleSave()} disabled={!canSave}>
            {editing ? 'Сохранить' : 'Создать'}
          </UiButton>
        </UiDialogFooter>
      </UiDialogContent>
    </UiDialog>
  );
}
