import { useRef, useState } from 'react';
import {
  contactDisplayName,
  insertLead,
  updateLead,
  useContactOptions,
  useLeadEditRow,
  useRecordDatabase,
  useUserOrganization,
  type ContactOptionRow,
} from '../../../data/leads';
import { getUser } from '../../../data/session-store';
import { UiButton } from '../button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../dialog';
import { FormField } from '../form-field';
import { UiInput } from '../input';
import { NONE_VALUE } from '../none-value';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../select';
import { submitOnCtrlEnter } from '../submit-on-ctrl-enter';
import { UiTextarea } from '../textarea';
import { toastError } from '../toast';
import { withToast } from '../with-toast';
import { DuplicateBox } from './duplicate-box';
import { LeadSourceItems, LeadStatusItems } from './lead-code-items';
import { EMPTY_LEAD_FORM, leadFormFromRow, leadFormValues, type LeadForm } from './lead-form';
import { useDuplicateHints } from './use-duplicate-hints';

export type LeadEditDialogProps = {
  /** Absent: a new lead. */
  leadId?: string | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
};

export const ORGANIZATION_NOT_SYNCED = 'Организация ещё не синхронизирована — создание недоступно';
export const LEAD_VANISHED_MESSAGE = 'Лид удалён — изменения не сохранены';

type FillKey = { leadId: string | null; open: boolean; filled: boolean };

function contactOptionLabel(contact: ContactOptionRow): string {
  const name = contactDisplayName(contact);
  return contact.companyName ? `${name} · ${contact.companyName}` : name;
}

function signedInUserId(): string | null {
  const id = getUser()?.id;
  return typeof id === 'string' && id !== '' ? id : null;
}

export function LeadEditDialog({ leadId = null, open, onOpenChange }: LeadEditDialogProps) {
  const db = useRecordDatabase();
  const editing = leadId !== null;
  const { lead, isLoading } = useLeadEditRow(leadId);
  const { contacts } = useContactOptions();
  const { organizationId } = useUserOrganization(signedInUserId());
  const [form, setForm] = useState<LeadForm>(EMPTY_LEAD_FORM);
  const [fillKey, setFillKey] = useState<FillKey>({ leadId: null, open: false, filled: false });
  const [saving, setSaving] = useState(false);
  // Set synchronously, so a second Ctrl+Enter before the next render is ignored.
  const busy = useRef(false);

  // Fill on an opening or a new id, and on the first arrival of the row; never while it stays open.
  if (fillKey.leadId !== leadId || fillKey.open !== open || (editing && !fillKey.filled && lead)) {
    setFillKey({ leadId, open, filled: !editing || lead !== null });
    if (!editing) setForm(EMPTY_LEAD_FORM);
    else if (lead) setForm(leadFormFromRow(lead));
  }

  const hints = useDuplicateHints(form.email, form.phone, open && !editing);
  const vanished = editing && open && !isLoading && lead === null && fillKey.filled;
  const set = (change: Partial<LeadForm>) => setForm((current) => ({ ...current, ...change }));

  const handleSave = async () => {
    if (busy.current || vanished) return;
    const result = leadFormValues(form);
    if (!result.ok) {
      toastError(result.message);
      return;
    }
    if (!editing && organizationId === null) {
      toastError(ORGANIZATION_NOT_SYNCED);
      return;
    }
    busy.current = true;
    setSaving(true);
    const now = new Date().toISOString();
    const written = editing
      ? await withToast(() => updateLead(db, leadId, result.values, now), { success: 'Лид обновлён' })
      : await withToast(
          async () => {
            await insertLead(db, { ...result.values, id: crypto.randomUUID(), organizationId: organizationId ?? '', now });
            return true;
          },
          { success: 'Лид создан' },
        );
    busy.current = false;
    setSaving(false);
    if (written === null) return;
    if (!written) {
      toastError(LEAD_VANISHED_MESSAGE);
      return;
    }
    onOpenChange(false);
  };

  const knownContact = form.contact === NONE_VALUE || contacts.some((contact) => contact.id === form.contact);

  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent data-slot="lead-edit-dialog" className="max-w-lg" onKeyDown={(event) => submitOnCtrlEnter(handleSave, saving)(event)}>
        <UiDialogHeader>
          <UiDialogTitle>{editing ? 'Редактировать лид' : 'Новый лид'}</UiDialogTitle>
          <UiDialogDescription className={vanished ? 'text-destructive' : 'sr-only'}>
            {vanished ? 'Лид удалён на другом устройстве: сохранить изменения нельзя.' : 'Поля лида'}
          </UiDialogDescription>
        </UiDialogHeader>
        <div className="grid gap-3">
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
            <FormField label="Источник">
              <UiSelect value={form.source} onValueChange={(source) => set({ source })}>
                <UiSelectTrigger aria-label="Источник">
                  <UiSelectValue />
                </UiSelectTrigger>
                <UiSelectContent>
                  <LeadSourceItems current={form.source} />
                </UiSelectContent>
              </UiSelect>
            </FormField>
            <FormField label="Статус">
              <UiSelect value={form.status} onValueChange={(status) => set({ status })}>
                <UiSelectTrigger aria-label="Статус">
                  <UiSelectValue />
                </UiSelectTrigger>
                <UiSelectContent>
                  <LeadStatusItems current={form.status} />
                </UiSelectContent>
              </UiSelect>
            </FormField>
          </div>
          <FormField label="Контакт">
            <UiSelect value={form.contact} onValueChange={(contact) => set({ contact })}>
              <UiSelectTrigger aria-label="Контакт">
                <UiSelectValue />
              </UiSelectTrigger>
              <UiSelectContent>
                <UiSelectItem value={NONE_VALUE}>— без контакта —</UiSelectItem>
                {contacts.map((contact) => (
                  <UiSelectItem key={contact.id} value={contact.id}>
                    {contactOptionLabel(contact)}
                  </UiSelectItem>
                ))}
                {!knownContact && <UiSelectItem value={form.contact}>{form.contact}</UiSelectItem>}
              </UiSelectContent>
            </UiSelect>
          </FormField>
          <FormField label="Сообщение" htmlFor="lead-message">
            <UiTextarea id="lead-message" rows={2} value={form.message} onChange={(event) => set({ message: event.target.value })} />
          </FormField>
        </div>
        <UiDialogFooter>
          <UiButton variant="outline" onClick={() => onOpenChange(false)}>
            Отмена
          </UiButton>
          <UiButton onClick={() => void handleSave()} disabled={saving || vanished}>
            {editing ? 'Сохранить' : 'Создать'}
          </UiButton>
        </UiDialogFooter>
      </UiDialogContent>
    </UiDialog>
  );
}
