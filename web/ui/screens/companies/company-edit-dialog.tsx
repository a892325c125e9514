import { updateCompany, useCompanyEditRow, type CompanyEditRow, type CompanyFields } from '../../../data/records/companies';
import { trimmedOrNull, useRecordDatabase } from '../../../data/records/leads';
import { EditDialog, type EditSave } from '../../kit/edit-dialog';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { useEditForm, type FieldSources } from '../../kit/use-edit-form';

export type CompanyEditDialogProps = { companyId: string | null; open: boolean; onOpenChange: (open: boolean) => void };

export const COMPANY_VANISHED_MESSAGE = 'Компания удалена — изменения не сохранены';

type CompanyForm = { name: string; industry: string; website: string; phone: string; address: string };

const EMPTY_FORM: CompanyForm = { name: '', industry: '', website: '', phone: '', address: '' };

function formFromRow(row: CompanyEditRow): CompanyForm {
  return { name: row.name ?? '', industry: row.industry ?? '', website: row.website ?? '', phone: row.phone ?? '', address: row.address ?? '' };
}

const COMPANY_FORM_SOURCES: FieldSources<CompanyForm, CompanyFields> = {
  name: ['name'],
  industry: ['industry'],
  website: ['website'],
  phone: ['phone'],
  address: ['address'],
};

function companyValues(form: CompanyForm): CompanyFields {
  return {
    name: form.name.trim(),
    industry: trimmedOrNull(form.industry),
    website: trimmedOrNull(form.website),
    phone: trimmedOrNull(form.phone),
    address: trimmedOrNull(form.address),
  };
}

export function CompanyEditDialog({ companyId, open, onOpenChange }: CompanyEditDialogProps) {
  const db = useRecordDatabase();
  const { company, isLoading } = useCompanyEditRow(companyId);
  const edit = useEditForm({
    recordId: companyId,
    open,
    row: company,
    isLoading,
    fromRow: formFromRow,
    empty: () => EMPTY_FORM,
  });
  const { form, set, changes } = edit;

  const handleSave = (): EditSave | null => {
    if (!companyId) return null;
    const patch = changes(companyValues, companyValues(form), COMPANY_FORM_SOURCES);
    return {
      write: () => updateCompany(db, companyId, patch, new Date().toISOString()),
      success: 'Компания обновлена',
      vanished: COMPANY_VANISHED_MESSAGE,
    };
  };

  return (
    <EditDialog
      open={open}
      onOpenChange={onOpenChange}
      slot="company-edit-dialog"
      className="max-w-lg"
      title="Редактировать компанию"
      description="Поля компании"
      vanishedNotice="Компания удалена на другом устройстве: сохранить изменения нельзя."
      edit={edit}
      loadingRows={5}
      canSave={form.name.trim() !== ''}
      onSave={handleSave}
    >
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
    </EditDialog>
  );
}
