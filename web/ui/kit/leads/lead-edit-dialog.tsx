import {
  insertLead,
  updateLead,
  useContactOptions,
  useLeadEditRow,
  useRecordDatabase,
  useUserOrganization,
} from '../../../data/records/leads';
import { getUser } from '../../../data/session/session-store';
import { CodeSelect } from '../code-select';
import { ContactSelect } from '../contacts/contact-select';
import { EditDialog, type EditSave } from '../edit-dialog';
import { FormField } from '../form-field';
import { UiInput } from '../input';
import { UiTextarea } from '../textarea';
import { toastError } from '../toast';
import { useEditForm } from '../use-edit-form';
import { DuplicateBox } from './duplicate-box';
import { LEAD_SOURCE_OPTIONS, LEAD_STATUS_OPTIONS } from './lead-code-options';
import { EMPTY_LEAD_FORM, LEAD_FORM_SOURCES, leadFormFromRow, leadFormValues } from './lead-form';
import { useDuplicateHints } from './use-duplicate-hints';

export type LeadEditDialogProps = {
  /** Absent: a new lead. */
  leadId?: string | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
};

export const ORGANIZATION_NOT_SYNCED = 'Организация ещё не синхронизирована — создание недоступно';
export const LEAD_VANISHED_MESSAGE = 'Лид удалён — изменения не сохранены';

function signedInUserId(): string | null {
  const id = getUser()?.id;
  return typeof id === 'string' && id !== '' ? id : null;
}

export function LeadEditDialog({ leadId = null, open, onOpenChange }: LeadEditDialogProps) {
  const db = useRecordDatabase();
  const editing = leadId !== null;
  const { lead, isLoading } = useLeadEditRow(leadId);
  const { contacts, isLoading: contactsLoading } = useContactOptions();
  const { organizationId } = useUserOrganization(signedInUserId());
  const edit = useEditForm({
    recordId: leadId,
    open,
    row: lead,
    isLoading,
    fromRow: leadFormFromRow,
    empty: () => EMPTY_LEAD_FORM,
  });
  const { form, set, checked } = edit;
  const hints = useDuplicateHints(form.email, form.phone, open && !editing);

  const handleSave = (): EditSave | null => {
    const read = checked(leadFormValues, LEAD_FORM_SOURCES);
    if (read === null) return null;
    const now = new Date().toISOString();
    if (editing) return { write: () => updateLead(db, leadId, read.changed, now), success: 'Лид обновлён', vanished: LEAD_VANISHED_MESSAGE };
    if (organizationId === null) {
      toastError(ORGANIZATION_NOT_SYNCED);
      return null;
    }
    return { write: () => insertLead(db, { ...read.values, id: crypto.randomUUID(), organizationId, now }), success: 'Лид создан' };
  };

  return (
    <EditDialog
      open={open}
      onOpenChange={onOpenChange}
      slot="lead-edit-dialog"
      className="max-w-lg"
      title={editing ? 'Редактировать лид' : 'Новый лид'}
      description="Поля лида"
      vanishedNotice="Лид удалён на другом устройстве: сохранить изменения нельзя."
      edit={edit}
      loadingRows={6}
      onSave={handleSave}
      saveLabel={editing ? 'Сохранить' : 'Создать'}
    >
      <FormField label="Имя" htmlFor="lead-name">
        <UiInput id="lead-name" autoFocus value={form.name} onChange={(event) => set({ name: event.target.value })} />
      </FormField>
      <div className="grid grid-cols-2 gap-3">
        <FormField label="Email" htmlFor="lead-email">
          <UiInput id="lead-email" type="email" value={form.email} onChange={(event) => set({ email: event.target.value })} />
        </FormField>
        <FormField label="Телефон" htmlFor="lead-phone">
          <UiInput id="lead-phone" value={form.phone} onChange={(event) => set({ phone: event.target.value })} />
        </FormField>
      </div>
      {!editing && <DuplicateBox hints={hints} />}
      <div className="grid grid-cols-2 gap-3">
        <CodeSelect label="Источник" value={form.source} options={LEAD_SOURCE_OPTIONS} unknown="raw" onValueChange={(source) => set({ source })} />
        <CodeSelect label="Статус" value={form.status} options={LEAD_STATUS_OPTIONS} unknown="raw" onValueChange={(status) => set({ status })} />
      </div>
      <ContactSelect contacts={contacts} loading={contactsLoading} value={form.contact} onValueChange={(contact) => set({ contact })} />
      <FormField label="Сообщение" htmlFor="lead-message">
        <UiTextarea id="lead-message" rows={2} value={form.message} onChange={(event) => set({ message: event.target.value })} />
      </FormField>
    </EditDialog>
  );
}
