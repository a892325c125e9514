import { useCompanyOptions } from '../../../data/records/companies';
import { insertContact, updateContact, useContactEditRow, type ContactEditRow, type ContactFields } from '../../../data/records/contacts';
import { trimmedOrNull, useRecordDatabase } from '../../../data/records/leads';
import { EditDialog, type EditSave } from '../../kit/edit-dialog';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { NONE_VALUE, fromSelectValue, toSelectValue } from '../../kit/none-value';
import { nameOrEmpty } from '../../kit/record-options';
import { RecordSelect } from '../../kit/record-select';
import { useEditForm, type FieldSources } from '../../kit/use-edit-form';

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

const CONTACT_FORM_SOURCES: FieldSources<ContactForm, ContactFields> = {
  firstName: ['firstName'],
  lastName: ['lastName'],
  email: ['email'],
  phone: ['phone'],
  position: ['position'],
  companyId: ['company'],
};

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

export function ContactEditDialog({ contactId, open, onOpenChange }: ContactEditDialogProps) {
  const db = useRecordDatabase();
  const editing = contactId !== null;
  const { contact, isLoading } = useContactEditRow(contactId);
  const { companies, isLoading: companiesLoading } = useCompanyOptions();
  const edit = useEditForm({
    recordId: contactId,
    open,
    row: contact,
    isLoading,
    fromRow: formFromRow,
    empty: () => EMPTY_FORM,
  });
  const { form, set, changes } = edit;

  const handleSave = (): EditSave => {
    const now = new Date().toISOString();
    const fields = contactValues(form);
    if (editing) {
      const patch = changes(contactValues, fields, CONTACT_FORM_SOURCES);
      return { write: () => updateContact(db, contactId, patch, now), success: 'Контакт обновлён', vanished: CONTACT_VANISHED_MESSAGE };
    }
    return { write: () => insertContact(db, { ...fields, id: crypto.randomUUID(), organizationId: null, now }), success: 'Контакт создан' };
  };

  return (
    <EditDialog
      open={open}
      onOpenChange={onOpenChange}
      slot="contact-edit-dialog"
      className="max-w-lg"
      title={editing ? 'Редактировать контакт' : 'Новый контакт'}
      description="Поля контакта"
      vanishedNotice="Контакт удалён на другом устройстве: сохранить изменения нельзя."
      edit={edit}
      loadingRows={4}
      canSave={form.firstName.trim() !== ''}
      onSave={handleSave}
      saveLabel={editing ? 'Сохранить' : 'Создать'}
    >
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
      <RecordSelect
        label="Компания"
        noneLabel="— без компании —"
        rows={companies}
        loading={companiesLoading}
        rowLabel={nameOrEmpty}
        value={form.company}
        onValueChange={(company) => set({ company })}
      />
    </EditDialog>
  );
}
