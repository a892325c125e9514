import { useRef, useState } from 'react';
import { updateCompany, useCompanyEditRow, type CompanyEditRow } from '../../../data/companies';
import { trimmedOrNull, useRecordDatabase } from '../../../data/leads';
import { UiButton } from '../../kit/button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../../kit/dialog';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { submitOnCtrlEnter } from '../../kit/submit-on-ctrl-enter';
import { toastError } from '../../kit/toast';
import { withToast } from '../../kit/with-toast';

export type CompanyEditDialogProps = { companyId: string | null; open: boolean; onOpenChange: (open: boolean) => void };

export const COMPANY_VANISHED_MESSAGE = 'Компания удалена — изменения не сохранены';

type CompanyForm = { name: string; industry: string; website: string; phone: string; address: string };

const EMPTY_FORM: CompanyForm = { name: '', industry: '', website: '', phone: '', address: '' };

function formFromRow(row: CompanyEditRow): CompanyForm {
  return { name: row.name ?? '', industry: row.industry ?? '', website: row.website ?? '', phone: row.phone ?? '', address: row.address ?? '' };
}

type FillKey = { companyId: string | null; open: boolean; filled: boolean };

export function CompanyEditDialog({ companyId, open, onOpenChange }: CompanyEditDialogProps) {
  const db = useRecordDatabase();
  const { company, isLoading } = useCompanyEditRow(companyId);
  const [form, setForm] = useState<CompanyForm>(EMPTY_FORM);
  const [fillKey, setFillKey] = useState<FillKey>({ companyId: null, open: false, filled: false });
  const [saving, setSaving] = useState(false);
  const busy = useRef(false);

  // Fill on an opening or a new id, and on the first arrival of the row; never again while it
  // stays open, so a sync does not wipe what the user typed.
  if (fillKey.companyId !== companyId || fillKey.open !== open || (!fillKey.filled && company)) {
    setFillKey({ companyId, open, filled: company !== null });
    setForm(company ? formFromRow(company) : EMPTY_FORM);
  }

  const vanished = open && !isLoading && company === null && fillKey.filled;
  const canSave = !saving && !vanished && form.name.trim() !== '';
  const set = (change: Partial<CompanyForm>) => setForm((current) => ({ ...current, ...change }));

  const handleSave = async () => {
    if (!companyId || !canSave || busy.current) return;
    busy.current = true;
    setSaving(true);
    const fields = {
      name: form.name.trim(),
      industry: trimmedOrNull(form.industry),
      website: trimmedOrNull(form.website),
      phone: trimmedOrNull(form.phone),
      address: trimmedOrNull(form.address),
    };
    const written = await withToast(() => updateCompany(db, companyId, fields, new Date().toISOString()), { success: 'Компания обновлена' });
    busy.current = false;
    setSaving(false);
    if (written === null) return;
    if (!written) {
      toastError(COMPANY_VANISHED_MESSAGE);
      return;
    }
    onOpenChange(false);
  };

  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent data-slot="company-edit-dialog" className="max-w-lg" onKeyDown={(event) => submitOnCtrlEnter(handleSave, !canSave)(event)}>
        <UiDialogHeader>
          <UiDialogTitle>Редактировать компанию</UiDialogTitle>
          <UiDialogDescription className={vanished ? 'text-destructive' : 'sr-only'}>
            {vanished ? 'Компания удалена на другом устройстве: сохранить изменения нельзя.' : 'Поля компании'}
          </UiDialogDescription>
        </UiDialogHeader>
        <div className="grid gap-3">
          <FormField label="Название" htmlFor="co-name">
            <UiInput id="co-name" value={form.name} onChange={(event) => set({ name: event.target.value })} />
          </FormField>
          <div className="grid grid-cols-2 gap-3">
            <FormField label="Отрасль" htmlFor="co-industry">
              <UiInput id="co-industry" value={form.industry} onChange={(event) => set({ industry: event.target.value })} />
            </FormField>
            <FormField label="Телефон" htmlFor="co-phone">
              <UiInput id="co-phone" value={form.phone} onChange={(event) => set({ phone: event.target.value })} />
            </FormField>
          </div>
          <FormField label="Сайт" htmlFor="co-website">
            <UiInput id="co-website" placeholder="https://" value={form.website} onChange={(event) => set({ website: event.target.value })} />
          </FormField>
          <FormField label="Адрес" htmlFor="co-address">
            <UiInput id="co-address" value={form.address} onChange={(event) => set({ address: event.target.value })} />
          </FormField>
        </div>
        <UiDialogFooter>
          <UiButton variant="outline" onClick={() => onOpenChange(false)}>
            Отмена
          </UiButton>
          <UiButton onClick={() => void handleSave()} disabled={!canSave}>
            Сохранить
          </UiButton>
        </UiDialogFooter>
      </UiDialogContent>
    </UiDialog>
  );
}
