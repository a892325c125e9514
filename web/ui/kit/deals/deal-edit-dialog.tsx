import { useRef, useState } from 'react';
import { createDealWithEntry, updateDealFields, useCompanyOptions, useContactOptions, useDealEditRow } from '../../../data/deal-edit';
import { dealAuthorName, useBoardStages, useDealDatabase, useDefaultPipeline } from '../../../data/deals';
import { useCustomFieldDefs } from '../../../data/deal-fields';
import { getUser } from '../../../data/session-store';
import { UiButton } from '../button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../dialog';
import { submitOnCtrlEnter } from '../submit-on-ctrl-enter';
import { toastError, toastSuccess } from '../toast';
import { withToast } from '../with-toast';
import { CustomFieldInputs } from './custom-field-inputs';
import { dealFormFields, dealFormFromRow, newDealForm, type DealEditForm } from './deal-edit-form';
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

type FillKey = { key: string; open: boolean; filled: boolean };

export function DealEditDialog({ dealId = null, open, onOpenChange, initialCompanyId, initialContactId }: DealEditDialogProps) {
  const db = useDealDatabase();
  const editing = !!dealId;
  const { deal, isLoading } = useDealEditRow(dealId);
  const { pipeline } = useDefaultPipeline();
  const { stages } = useBoardStages();
  const { companies } = useCompanyOptions();
  const { contacts } = useContactOptions();
  const { definitions } = useCustomFieldDefs();
  const [form, setForm] = useState<DealEditForm>(() => newDealForm(null));
  const [fillKey, setFillKey] = useState<FillKey>({ key: '', open: false, filled: false });
  const [saving, setSaving] = useState(false);
  // Set synchronously, so a second Ctrl+Enter before the next render is ignored.
  const busy = useRef(false);

  // Fill on opening, on another deal or presets, and when the row (or, creating, the first stage)
  // first arrives; never again while open, so a sync never replaces what the user typed.
  const key = JSON.stringify([dealId, initialCompanyId ?? null, initialContactId ?? null]);
  const firstStage = stages[0]?.id ?? null;
  const arrived = editing ? deal !== null : firstStage !== null;
  if (fillKey.key !== key || fillKey.open !== open || (!fillKey.filled && arrived)) {
    const fresh = fillKey.key !== key || fillKey.open !== open;
    setFillKey({ key, open, filled: arrived });
    if (editing) {
      if (deal) setForm(dealFormFromRow(deal));
    } else if (fresh) {
      setForm(newDealForm(firstStage, initialCompanyId, initialContactId));
    } else {
      setForm((current) => (current.stageId === '' ? { ...current, stageId: firstStage ?? '' } : current));
    }
  }

  const vanished = editing && open && !isLoading && deal === null;
  const canSave = !saving && !vanished && form.title.trim() !== '' && (editing || form.stageId !== '');
  const set = (change: Partial<DealEditForm>) => setForm((current) => ({ ...current, ...change }));

  const handleSave = async () => {
    if (!canSave || busy.current) return;
    const result = dealFormFields(form, definitions);
    if (!result.ok) {
      toastError(result.message);
      return;
    }
    const user = getUser();
    const ownerId = user?.id;
    if (!editing && (!pipeline || !form.stageId || !ownerId)) {
      toastError(DEAL_CREATE_UNAVAILABLE_MESSAGE);
      return;
    }
    busy.current = true;
    setSaving(true);
    const now = new Date().toISOString();
    const write = async (): Promise<boolean> => {
      if (dealId) return updateDealFields(db, dealId, result.fields, now);
      if (!pipeline || !ownerId) return false;
      await createDealWithEntry(db, {
        id: crypto.randomUUID(),
        entryId: crypto.randomUUID(),
        fields: result.fields,
        stageId: form.stageId,
        pipeline,
        ownerId,
        authorName: dealAuthorName(user, '—') ?? '—',
        now,
      });
      return true;
    };
    const written = await withToast(write);
    busy.current = false;
    setSaving(false);
    if (written === null) return;
    if (!written) {
      toastError(DEAL_VANISHED_MESSAGE);
      return;
    }
    toastSuccess(editing ? 'Сделка обновлена' : 'Сделка создана');
    onOpenChange(false);
  };

  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent data-slot="deal-edit-dialog" className="max-w-lg" onKeyDown={(event) => submitOnCtrlEnter(handleSave, !canSave)(event)}>
        <UiDialogHeader>
          <UiDialogTitle>{editing ? 'Редактировать сделку' : 'Новая сделка'}</UiDialogTitle>
          <UiDialogDescription className={vanished ? 'text-destructive' : 'sr-only'}>
            {vanished ? 'Сделка удалена или ещё не загружена: сохранить изменения нельзя.' : 'Поля сделки'}
          </UiDialogDescription>
        </UiDialogHeader>
        <DealEditFields form={form} onChange={set} stages={editing ? null : stages} companies={companies} contacts={contacts} />
        <CustomFieldInputs
          definitions={definitions}
          values={form.custom}
          onChange={(fieldKey, value) => setForm((current) => ({ ...current, custom: { ...current.custom, [fieldKey]: value } }))}
        />
        <UiDialogFooter>
          <UiButton variant="outline" onClick={() => onOpenChange(false)}>
            Отмена
          </UiButton>
          <UiButton onClick={handleSave} disabled={!canSave}>
            {editing ? 'Сохранить' : 'Создать'}
          </UiButton>
        </UiDialogFooter>
      </UiDialogContent>
    </UiDialog>
  );
}
