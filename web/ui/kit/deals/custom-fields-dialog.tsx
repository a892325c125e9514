import { useRef, useState } from 'react';
import { Plus, Trash2 } from 'lucide-react';
import { deleteCustomFieldDef, insertCustomFieldDef, parseFieldOptions, useCustomFieldDefs, type CustomFieldDefRow } from '../../../data/records/deal-fields';
import { useDealDatabase, useDefaultPipeline } from '../../../data/records/deals';
import { CUSTOM_FIELD_TYPES, CUSTOM_FIELD_TYPE_LABELS, type CustomFieldType } from '../../../shared/deal-codes';
import { UiBadge } from '../badge';
import { UiButton } from '../button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogHeader, UiDialogTitle } from '../dialog';
import { FormField } from '../form-field';
import { UiInput } from '../input';
import { labelOf } from '../label-lookup';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../select';
import { submitOnEnter } from '../submit-on-enter';
import { withToast } from '../with-toast';

export type CustomFieldsDialogProps = {
  open: boolean;
  onOpenChange: (open: boolean) => void;
};

/** "Список: Сайт, Реклама" for a select field; the type's label (or raw code) otherwise. */
export function fieldTypeDescription(definition: Pick<CustomFieldDefRow, 'type' | 'options'>): string {
  const label = labelOf(CUSTOM_FIELD_TYPE_LABELS, definition.type);
  const options = definition.type === 'SELECT' ? parseFieldOptions(definition.options) : [];
  return options.length > 0 ? `${label}: ${options.join(', ')}` : label;
}

export function CustomFieldsDialog({ open, onOpenChange }: CustomFieldsDialogProps) {
  const db = useDealDatabase();
  const { definitions } = useCustomFieldDefs();
  const { pipeline } = useDefaultPipeline();
  const organizationId = pipeline?.organizationId ?? null;
  const [label, setLabel] = useState('');
  const [type, setType] = useState<CustomFieldType>('TEXT');
  const [options, setOptions] = useState('');
  const [saving, setSaving] = useState(false);
  const busy = useRef(false);
  const canAdd = !saving && label.trim() !== '' && organizationId !== null;

  const handleAdd = async () => {
    const trimmed = label.trim();
    if (!canAdd || busy.current || organizationId === null) return;
    busy.current = true;
    setSaving(true);
    const optionsText = options.trim();
    const added = await withToast(
      insertCustomFieldDef(db, {
        id: crypto.randomUUID(),
        label: trimmed,
        type,
        options: type === 'SELECT' && optionsText !== '' ? optionsText : null,
        organizationId,
        now: new Date().toISOString(),
      }),
      { success: 'Поле добавлено' },
    );
    busy.current = false;
    setSaving(false);
    if (added === null) return;
    setLabel('');
    setOptions('');
    setType('TEXT');
  };

  const handleDelete = async (id: string) => {
    await withToast(deleteCustomFieldDef(db, id), { success: 'Поле удалено' });
  };

  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent data-slot="custom-fields-dialog" className="max-w-lg">
        <UiDialogHeader>
          <UiDialogTitle>Кастомные поля сделок</UiDialogTitle>
          <UiDialogDescription>Поля появятся в карточке каждой сделки.</UiDialogDescription>
        </UiDialogHeader>
        <div className="grid gap-3">
          <div className="flex items-end gap-2">
            <FormField label="Название" htmlFor="cf-label" className="min-w-0 flex-1">
              <UiInput
                id="cf-label"
                placeholder="Источник лида"
                value={label}
                onChange={(event) => setLabel(event.target.value)}
                onKeyDown={(event) => submitOnEnter(handleAdd, type === 'SELECT')(event)}
              />
            </FormField>
            <FormField label="Тип" className="w-40 shrink-0">
              <UiSelect value={type} onValueChange={(value) => setType(value as CustomFieldType)}>
                <UiSelectTrigger aria-label="Тип">
                  <UiSelectValue />
                </UiSelectTrigger>
                <UiSelectContent>
                  {CUSTOM_FIELD_TYPES.map((code) => (
                    <UiSelectItem key={code} value={code}>
                      {CUSTOM_FIELD_TYPE_LABELS[code]}
                    </UiSelectItem>
                  ))}
                </UiSelectContent>
              </UiSelect>
            </FormField>
          </div>
          {type === 'SELECT' && (
            <FormField label="Варианты (через запятую)" htmlFor="cf-options">
              <UiInput id="cf-options" placeholder="Сайт, Реклама, Реферал" value={options} onChange={(event) => setOptions(event.target.value)} />
            </FormField>
          )}
          <UiButton size="sm" className="justify-self-start" disabled={!canAdd} onClick={handleAdd}>
            <Plus aria-hidden="true" />
            Добавить
          </UiButton>
        </div>
        <section className="grid gap-2">
          <h3 className="text-sm font-semibold">Поля ({definitions.length})</h3>
          {definitions.length === 0 ? (
            <p className="text-sm text-muted-foreground">Пока нет полей.</p>
          ) : (
            <ul className="grid gap-1">
              {definitions.map((definition) => (
                <li key={definition.id} data-slot="custom-field-row" className="flex items-center gap-2 rounded-md border px-3 py-2 text-sm">
                  <div className="grid min-w-0 flex-1">
                    <span className="font-medium [overflow-wrap:anywhere]">{definition.label}</span>
                    <span className="truncate text-muted-foreground">{fieldTypeDescription(definition)}</span>
                  </div>
                  <UiBadge variant="secondary" className="max-w-[40%] [overflow-wrap:anywhere]">
                    {definition.fieldKey}
                  </UiBadge>
                  <UiButton variant="ghost" size="icon" aria-label="Удалить поле" onClick={() => handleDelete(definition.id)}>
                    <Trash2 aria-hidden="true" />
                  </UiButton>
                </li>
              ))}
            </ul>
          )}
        </section>
      </UiDialogContent>
    </UiDialog>
  );
}
