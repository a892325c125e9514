import { CodeSelect } from '../../kit/code-select';
import { EditDialog, type EditSave } from '../../kit/edit-dialog';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { UiDateField } from '../../kit/date-field';
import { nameOrUntitled } from '../../kit/record-options';
import { RecordSelect } from '../../kit/record-select';
import { TASK_PRIORITY_LABELS, TASK_STATUS_LABELS } from '../../kit/task-codes';
import { UiTextarea } from '../../kit/textarea';
import { useEditForm } from '../../kit/use-edit-form';
import { updateTaskFields, useActiveUsers, useProjectOptions, useTaskDatabase, useTaskEditRow } from '../../../data/records/tasks';
import { AssigneeChips } from './assignee-chips';
import { EMPTY_TASK_FORM, TASK_FORM_SOURCES, taskFormFromRow, taskFormValues, toggleAssigneeInList, type TaskEditForm } from './task-edit-form';

export type TaskEditDialogProps = {
  taskId: string | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
};

export const TASK_VANISHED_MESSAGE = 'Задача удалена — изменения не сохранены';
export const TASK_SAVED_MESSAGE = 'Задача обновлена';

const STATUS_OPTIONS = Object.entries(TASK_STATUS_LABELS);
const PRIORITY_OPTIONS = Object.entries(TASK_PRIORITY_LABELS);

export function TaskEditDialog({ taskId, open, onOpenChange }: TaskEditDialogProps) {
  const db = useTaskDatabase();
  const { task, isLoading } = useTaskEditRow(taskId);
  const { projects, isLoading: projectsLoading } = useProjectOptions();
  const { users } = useActiveUsers();
  const edit = useEditForm({
    recordId: taskId,
    open,
    row: task,
    isLoading,
    fromRow: taskFormFromRow,
    empty: () => EMPTY_TASK_FORM,
  });
  const { form, set, filledRow, checked } = edit;

  const handleSave = (): EditSave | null => {
    if (!taskId) return null;
    // The row the form was filled from: its stored deadline is written back unchanged.
    const storedDueDate = filledRow?.dueDate;
    const read = checked((current: TaskEditForm, against: TaskEditForm | null) => taskFormValues(current, storedDueDate, against), TASK_FORM_SOURCES);
    if (read === null) return null;
    return {
      write: () => updateTaskFields(db, taskId, read.changed, new Date().toISOString()),
      success: TASK_SAVED_MESSAGE,
      vanished: TASK_VANISHED_MESSAGE,
    };
  };

  return (
    <EditDialog
      open={open}
      onOpenChange={onOpenChange}
      slot="task-edit-dialog"
      className="max-w-lg"
      title="Редактировать задачу"
      description="Основные поля задачи"
      vanishedNotice="Задача удалена на другом устройстве: сохранить изменения нельзя."
      edit={edit}
      loadingRows={7}
      canSave={form.title.trim() !== ''}
      onSave={handleSave}
    >
      <FormField label="Название" htmlFor="task-title">
        <UiInput id="task-title" value={form.title} onChange={(event) => set({ title: event.target.value })} />
      </FormField>
      <FormField label="Описание" htmlFor="task-desc">
        <UiTextarea id="task-desc" rows={3} value={form.description} onChange={(event) => set({ description: event.target.value })} />
      </FormField>
      <div className="grid grid-cols-2 gap-3">
        <CodeSelect label="Статус" value={form.status} options={STATUS_OPTIONS} unknown="raw" onValueChange={(status) => set({ status })} />
        <CodeSelect label="Приоритет" value={form.priority} options={PRIORITY_OPTIONS} unknown="raw" onValueChange={(priority) => set({ priority })} />
      </div>
      <FormField label="Дедлайн" htmlFor="task-due">
        <UiDateField id="task-due" value={form.deadline} onChange={(deadline) => set({ deadline })} />
      </FormField>
      <FormField label="Оценка, ч" htmlFor="task-est">
        <UiInput
          id="task-est"
          type="number"
          min={0}
          step="0.5"
          placeholder="напр. 4"
          value={form.estimate}
          onChange={(event) => set({ estimate: event.target.value })}
        />
      </FormField>
      <FormField label="Исполнители">
        <AssigneeChips users={users} selected={form.assignees} onToggle={(id) => set({ assignees: toggleAssigneeInList(form.assignees, id) })} />
      </FormField>
      <RecordSelect
        label="Проект"
        noneLabel="— без проекта —"
        rows={projects}
        loading={projectsLoading}
        rowLabel={nameOrUntitled}
        value={form.project}
        onValueChange={(project) => set({ project })}
      />
    </EditDialog>
  );
}
