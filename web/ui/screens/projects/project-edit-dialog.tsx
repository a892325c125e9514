import { useMemo } from 'react';
import { UiButton } from '../../kit/button';
import { UiDialog, UiDialogContent, UiDialogDescription, UiDialogFooter, UiDialogHeader, UiDialogTitle } from '../../kit/dialog';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { UiDateField } from '../../kit/date-field';
import { NONE_VALUE } from '../../kit/none-value';
import { namedOptions, type RecordOption } from '../../kit/record-options';
import { UiRecordPicker } from '../../kit/record-picker';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../../kit/select';
import { submitOnCtrlEnter } from '../../kit/submit-on-ctrl-enter';
import { UiTextarea } from '../../kit/textarea';
import { toastError } from '../../kit/toast';
import { okValues, useEditForm } from '../../kit/use-edit-form';
import { EditFormLoading } from '../../kit/edit-form-loading';
import { withToast } from '../../kit/with-toast';
import { updateProjectFields, useCompanyOptions, useProjectEditRow } from '../../../data/projects';
import { useTaskDatabase } from '../../../data/tasks';
import { PROJECT_STATUSES } from '../../../shared/project-statuses';
import { EMPTY_PROJECT_FORM, projectFormFromRow, projectFormValues } from './project-rules';

export type ProjectEditDialogProps = {
  projectId: string | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
};

export const PROJECT_VANISHED_MESSAGE = 'Проект удалён — изменения не сохранены';

const NO_COMPANY: readonly RecordOption[] = [{ value: NONE_VALUE, label: '— без компании —' }];

export function ProjectEditDialog({ projectId, open, onOpenChange }: ProjectEditDialogProps) {
  const db = useTaskDatabase();
  const { project, isLoading } = useProjectEditRow(projectId);
  const { companies } = useCompanyOptions();
  const companyOptions = useMemo(() => namedOptions(companies, 'Без названия'), [companies]);
  const { form, set, filled, loading, vanished, saving, runSave, changes } = useEditForm({
    recordId: projectId,
    open,
    row: project,
    isLoading,
    fromRow: projectFormFromRow,
    empty: () => EMPTY_PROJECT_FORM,
  });
  const canSave = !saving && !loading && !vanished && form.name.trim() !== '';

  const handleSave = () =>
    runSave(async () => {
      if (!projectId || !canSave) return;
      const result = projectFormValues(form, filled);
      if (!result.ok) {
        toastError(result.message);
        return;
      }
      const patch = changes(okValues(projectFormValues), result.values);
      const written = await withToast(() => updateProjectFields(db, projectId, patch, new Date().toISOString()), {
        success: 'Проект обновлён',
        vanished: PROJECT_VANISHED_MESSAGE,
      });
      if (written !== null) onOpenChange(false);
    });


  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent data-slot="project-edit-dialog" className="max-w-lg" onKeyDown={(event) => submitOnCtrlEnter(handleSave, !canSave)(event)}>
        <UiDialogHeader>
          <UiDialogTitle>Редактировать проект</UiDialogTitle>
          <UiDialogDescription className={vanished ? 'text-destructive' : 'sr-only'}>
            {vanished ? 'Проект удалён на другом устройстве: сохранить изменения нельзя.' : 'Основные поля проекта'}
          </UiDialogDescription>
        </UiDialogHeader>
        {loading ? (
          <EditFormLoading rows={5} />
        ) : (
          <div className="grid gap-3">
            <FormField label="Название" htmlFor="pr-name">
              <UiInput id="pr-name" value={form.name} onChange={(event) => set({ name: event.target.value })} />
            </FormField>
            <FormField label="Описание" htmlFor="pr-desc">
              <UiTextarea id="pr-desc" rows={3} value={form.description} onChange={(event) => set({ description: event.target.value })} />
            </FormField>
            <div className="grid grid-cols-2 gap-3">
              <FormField label="Статус">
                <UiSelect value={form.status} onValueChange={(status) => set({ status })}>
                  <UiSelectTrigger aria-label="Статус">
                    <UiSelectValue />
                  </UiSelectTrigger>
                  <UiSelectContent>
                    {PROJECT_STATUSES.map((status) => (
                      <UiSelectItem key={status.code} value={status.code}>
                        {status.label}
                      </UiSelectItem>
                    ))}
                    {!PROJECT_STATUSES.some((status) => status.code === form.status) && (
                      <UiSelectItem value={form.status}>{form.status}</UiSelectItem>
                    )}
                  </UiSelectContent>
                </UiSelect>
              </FormField>
              <FormField label="Дедлайн" htmlFor="pr-due">
                <UiDateField id="pr-due" value={form.deadline} onChange={(deadline) => set({ deadline })} />
              </FormField>
            </div>
            <div className="grid grid-cols-2 gap-3">
              <FormField label="Компания">
                <UiRecordPicker
                  aria-label="Компания"
                  value={form.company}
                  fixedOptions={NO_COMPANY}
                  options={companyOptions}
                  onValueChange={(company) => set({ company })}
                />
              </FormField>
              <FormField label="Бюджет, ₽" htmlFor="pr-budget">
                <UiInput id="pr-budget" inputMode="decimal" value={form.budget} onChange={(event) => set({ budget: event.target.value })} />
              </FormField>
            </div>
          </div>
        )}
        <UiDialogFooter>
          <UiButton variant="outline" onClick={() => onOpenChange(false)}>
            Отмена
          </UiButton>
          <UiButton onClick={handleSave} disabled={!canSave}>
            Сохранить
          </UiButton>
        </UiDialogFooter>
      </UiDialogContent>
    </UiDialog>
  );
}
