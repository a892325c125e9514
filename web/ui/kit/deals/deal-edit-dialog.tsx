import { useCompanyOptions } from '../../../data/records/companies';
import { createDealWithEntry, updateDealFields, useDealEditRow } from '../../../data/records/deal-edit';
import { dealAuthorName, useBoardStages, useDealDatabase, useDefaultPipeline } from '../../../data/records/deals';
import { useCustomFieldDefs } from '../../../data/records/deal-fields';
import { useContactOptions } from '../../../data/records/leads';
import { getUser } from '../../../data/session/session-store';
import { EditDialog, type EditSave } from '../edit-dialog';
import { toastError } from '../toast';
import { changedBySource, changedFields, useEditForm } from '../use-edit-form';
import { CustomFieldInputs } from './custom-field-inputs';
import { DEAL_FORM_SOURCES, customFieldChanges, customInputChanges, dealFormFields, dealFormFromRow, newDealForm } from './deal-edit-form';
import { DealEditFields } from './deal-edit-fields';

export type DealEditDialogProps = {
  /** The deal to edit; absent or null creates a new deal. */
  dealId?: string | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Presets of a new deal made from a company's or a contact's screen. */
  initialCompanyId?: string | null;
  initialContactId?: string | null;
};

export const DEAL_CREATE_UNAVAILABLE_MESSAGE = 'Нет воронки по умолчанию или пользователя — создание недоступно';
export const DEAL_VANISHED_MESSAGE = 'Сделка удалена — изменения не сохранены';

export function DealEditDialog({ dealId = null, open, onOpenChange, initialCompanyId, initialContactId }: DealEditDialogProps) {
  const db = useDealDatabase();
  const editing = !!dealId;
  const { deal, isLoading } = useDealEditRow(dealId);
  const { pipeline } = useDefaultPipeline();
  const { stages, isLoading: stagesLoading } = useBoardStages();
  const { companies, isLoading: companiesLoading } = useCompanyOptions();
  const { contacts, isLoading: contactsLoading } = useContactOptions();
  const { definitions } = useCustomFieldDefs();
  const edit = useEditForm({
    recordId: dealId || null,
    open,
    row: deal,
    isLoading,
    fromRow: dealFormFromRow,
    empty: () => newDealForm(null, initialCompanyId, initialContactId),
    key: JSON.stringify([initialCompanyId ?? null, initialContactId ?? null]),
  });
  const { set, setForm } = edit;
  // A new deal lands in the first stage until the user picks one, also when the stages arrive after opening.
  const form = editing || edit.form.stageId !== '' ? edit.form : { ...edit.form, stageId: stages[0]?.id ?? '' };
  // Options still on their way block nothing: a save writes only what the user changed, and custom
  // values go onto the stored ones by the definitions read so far.
  const canSave = form.title.trim() !== '' && (editing || form.stageId !== '');

  const handleSave = (): EditSave | null => {
    const result = dealFormFields(form, definitions, edit.filled);
    if (!result.ok) {
      toastError(result.message);
      return null;
    }
    const now = new Date().toISOString();
    if (dealId) {
      const filled = edit.filled;
      const filledRead = filled === null ? null : dealFormFields(filled, definitions, filled);
      const filledFields = filledRead?.ok ? filledRead.fields : null;
      // A filled form that does not read back (a synced deal without a title) is compared input by input.
      const byInput = filled !== null && filledFields === null;
      const { customFields, ...patch } = byInput
        ? changedBySource(filled, form, result.fields, DEAL_FORM_SOURCES)
        : changedFields(filledFields, result.fields);
      const custom =
        customFields === undefined
          ? {}
          : byInput
            ? customInputChanges(filled.custom, form.custom, customFields, definitions)
            : customFieldChanges(filledFields?.customFields ?? null, customFields, definitions);
      return {
        write: () => updateDealFields(db, dealId, patch, now, { definitions, values: custom }),
        success: 'Сделка обновлена',
        vanished: DEAL_VANISHED_MESSAGE,
      };
    }
    const user = getUser();
    const ownerId = user?.id;
    if (!pipeline || !form.stageId || !ownerId) {
      toastError(DEAL_CREATE_UNAVAILABLE_MESSAGE);
      return null;
    }
    return {
      write: () =>
        createDealWithEntry(db, {
          id: crypto.randomUUID(),
          entryId: crypto.randomUUID(),
          fields: result.fields,
          stageId: form.stageId,
          pipeline,
          ownerId,
          authorName: dealAuthorName(user, '—') ?? '—',
          now,
        }),
      success: 'Сделка создана',
    };
  };

  return (
    <EditDialog
      open={open}
      onOpenChange={onOpenChange}
      slot="deal-edit-dialog"
      className="max-w-lg"
      title={editing ? 'Редактировать сделку' : 'Новая сделка'}
      description="Поля сделки"
      vanishedNotice="Сделка удалена на другом устройстве: сохранить изменения нельзя."
      edit={edit}
      loadingRows={7}
      canSave={canSave}
      onSave={handleSave}
      saveLabel={editing ? 'Сохранить' : 'Создать'}
      // The deal's fields and its custom fields keep the panel's own gap between them.
      fieldsClassName="gap-4"
    >
      <DealEditFields
        form={form}
        onChange={set}
        stages={editing ? null : stages}
        companies={companies}
        contacts={contacts}
        loading={{ stages: stagesLoading, companies: companiesLoading, contacts: contactsLoading }}
      />
      <CustomFieldInputs
        definitions={definitions}
        values={form.custom}
        onChange={(fieldKey, value) => setForm((current) => ({ ...current, custom: { ...current.custom, [fieldKey]: value } }))}
      />
    </EditDialog>
  );
}
