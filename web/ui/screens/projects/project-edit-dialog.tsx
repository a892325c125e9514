import { CodeSelect, type CodeOptions } from '../../kit/code-select';
import { EditDialog, type EditSave } from '../../kit/edit-dialog';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { UiDateField } from '../../kit/date-field';
import { nameOrUntitled } from '../../kit/record-options';
import { RecordSelect } from '../../kit/record-select';
import { UiTextarea } from '../../kit/textarea';
import { useEditForm } from '../../kit/use-edit-form';
import { useCompanyOptions } from '../../../data/records/companies';
import { updateProjectFields, useProjectEditRow } from '../../../data/records/projects';
import { useTaskDatabase } from '../../../data/records/tasks';
import { PROJECT_STATUSES } from '../../../shared/project-statuses';
import { EMPTY_PROJECT_FORM, PROJECT_FORM_SOURCES, projectFormFromRow, projectFormValues } from './project-rules';

export type ProjectEditDialogProps = {
  projectId: string | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
};

export const PROJECT_VANISHED_MESSAGE = 'Проект удалён — изменения не сохранены';

const STATUS_OPTIONS: CodeOptions = PROJECT_STATUSES.map((status) => [status.code, status.label]);

export function ProjectEditDialog({ projectId, open, onOpenChange }: ProjectEditDialogProps) {
  const db = useTaskDatabase();
  const { project, isLoading } = useProjectEditRow(projectId);
  const { companies, isLoading: companiesLoading } = useCompanyOptions();
  const edit = useEditForm({
    recordId: projectId,
    open,
    row: project,
    isLoading,
    fromRow: projectFormFromRow,
    empty: () => EMPTY_PROJECT_FORM,
  });
  const { form, set, checked } = edit;

  const handleSave = (): EditSave | null => {
    if (!projectId) return null;
    const read = checked(projectFormValues, PROJECT_FORM_SOURCES);
    if (read === null) return null;
    return {
      write: () => updateProjectFields(db, projectId, read.changed, new Date().toISOString()),
      success: 'Проект обновлён',
      vanished: PROJECT_VANISHED_MESSAGE,
    };
  };

  return (
    <EditDialog
      open={open}
      onOpenChange={onOpenChange}
      slot="project-edit-dialog"
      className="max-w-lg"
      title="Редактировать проект"
      description="Основные поля проекта"
      vanishedNotice="Проект удалён на другом устройстве: сохранить изменения нельзя."
      edit={edit}
      loadingRows={5}
      canSave={form.name.trim() !== ''}
      onSave={handleSave}
    >
      <FormField label="Название" htmlFor="pr-name">
        <UiInput id="pr-name" value={form.name} onChange={(event) => set({ name: event.target.value })} />
      </FormField>
      <FormField label="Описание" htmlFor="pr-desc">
        <UiTextarea id="pr-desc" rows={3} value={form.description} onChange={(event) => set({ description: event.target.value })} />
      </FormField>
      <div className="grid grid-cols-2 gap-3">
        <CodeSelect label="Статус" value={form.status} options={STATUS_OPTIONS} unknown="raw" onValueChange={(status) => set({ status })} />
        <FormField label="Дедлайн" htmlFor="pr-due">
          <UiDateField id="pr-due" value={form.deadline} onChange={(deadline) => set({ deadline })} />
        </FormField>
      </div>
      <div className="grid grid-cols-2 gap-3">
        <RecordSelect
          label="Компания"
          noneLabel="— без компании —"
          rows={companies}
          loading={companiesLoading}
          rowLabel={nameOrUntitled}
          value={form.company}
          onValueChange={(company) => set({ company })}
        />
        <FormField label="Бюджет, ₽" htmlFor="pr-budget">
          <UiInput id="pr-budget" inputMode="decimal" value={form.budget} onChange={(event) => set({ budget: event.target.value })} />
        </FormField>
      </div>
    </EditDialog>
  );
}
