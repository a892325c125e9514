import { useRef, useState } from 'react';
import { insertContact, updateContact, useCompanyOptions, useContactEditRow, type ContactEditRow } from '../../../data/contacts';
import { trimmedOrNull, useRecordDatabase } from '../../../data/leads';
import { UiButton } from '../../kit/button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../../kit/dialog';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { NONE_VALUE, fromSelectValue, toSelectValue } from '../../kit/none-value';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../../kit/select';
import { submitOnCtrlEnter } from '../../kit/submit-on-ctrl-enter';
import { toastError } from '../../kit/toast';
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

type FillKey = { contactId: string | null; open: boolean; filled: boolean };

export function ContactEditDialog({ contactId, open, onOpenChange }: ContactEditDialogProps) {
  const db = useRecordDatabase();
  const editing = contactId !== null;
  const { contact, isLoading } = useContactEditRow(contactId);
  const { companies } = useCompanyOptions();
  const [form, setForm] = useState<ContactForm>(EMPTY_FORM);
  const [fillKey, setFillKey] = useState<FillKey>({ contactId: null, open: false, filled: false });
  const [saving, setSaving] = useState(false);
  const busy = useRef(false);

  if (fillKey.contactId !== contactId || fillKey.open !== open || (editing && !fillKey.filled && contact)) {
    setFillKey({ contactId, open, filled: !editing || contact !== null });
    if (!editing) setForm(EMPTY_FORM);
    else if (contact) setForm(formFromRow(contact));
  }

  const vanished = editing && open && !isLoading && contact === null && fillKey.filled;
  const canSave = !saving && !vanished && form.firstName.trim() !== '';
  const set = (change: Partial<ContactForm>) => setForm((current) => ({ ...current, ...change }));

  const handleSave = async () => {
    if (!canSave || busy.current) return;
    busy.current = true;
    setSaving(true);
    const now = new Date().toISOString();
    const fields = {
      firstName: form.firstName.trim(),
      lastName: trimmedOrNull(form.lastName),
      email: trimmedOrNull(form.email),
      phone: trimmedOrNull(form.phone),
      position: trimmedOrNull(form.position),
      companyId: fromSelectValue(form.company),
    };
    const written = editing
      ? await withToast(() => updateContact(db, contactId, fields, now), { success: 'Контакт обновлён' })
      : await withToast(
          async () => {
            await insertContact(db, { ...fields, id: crypto.randomUUID(), organizationId: null, now });
            return true;
          },
          { success: 'Контакт создан' },
        );
    busy.current = false;
    setSaving(false);
    if (written === null) return;
    if (!written) {
      toastError(CONTACT_VANISHED_MESSAGE);
      return;
    }
    onOpenChange(false);
  };

  const knownCompany = form.company === NONE_VALUE || companies.some((company) => company.id === form.company);

  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent data-slot="contact-edit-dialog" className="max-w-lg" onKeyDown={(event) => submitOnCtrlEnter(handleSave, !canSave)(event)}>
        <UiDialogHeader>
          <UiDialogTitle>{editing ? 'Редактировать контакт' : 'Новый контакт'}</UiDialogTitle>
          <UiDialogDescription className={vanished ? 'text-destructive' : 'sr-only'}>
            {vanished ? 'Контакт удалён на другом устройстве: сохранить изменения нельзя.' : 'Поля контакта'}
          </UiDialogDescription>
        </UiDialogHeader>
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
            <UiSelect value={form.company} onValueChange={(company) => set({ company })}>
              <UiSelectTrigger aria-label="Компания">
                <UiSelectValue />
              </UiSelectTrigger>
              <UiSelectContent>
                <UiSelectItem value={NONE_VALUE}>— без компании —</UiSelectItem>
                {companies.map((company) => (
                  <UiSelectItem key={company.id} value={company.id}>
                    {company.name ?? ''}
                  </UiSelectItem>
                ))}
                {!knownCompany && <UiSelectItem value={form.company}>{form.company}</UiSelectItem>}
              </UiSelectContent>
            </UiSelect>
          </FormField>
        </div>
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
