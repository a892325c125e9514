import { useMemo } from 'react';
import { UiButton } from '../../kit/button';
import {
  UiDialog,
  UiDialogContent,
  UiDialogDescription,
  UiDialogFooter,
  UiDialogHeader,
  UiDialogTitle,
} from '../../kit/dialog';
import { FormField } from '../../kit/form-field';
import { UiInput } from '../../kit/input';
import { UiDateField } from '../../kit/date-field';
import { NONE_VALUE } from '../../kit/none-value';
import { namedOptions, type RecordOption } from '../../kit/record-options';
import { UiRecordPicker } from '../../kit/record-picker';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../../kit/select';
import { submitOnCtrlEnter } from '../../kit/submit-on-ctrl-enter';
import { TASK_PRIORITY_LABELS, TASK_STATUS_LABELS } from '../../kit/task-codes';
import { UiTextarea } from '../../kit/textarea';
import { toastError } from '../../kit/toast';
import { okValues, useEditForm } from '../../kit/use-edit-form';
import { EditFormLoading } from '../../kit/edit-form-loading';
import { withToast } from '../../kit/with-toast';
import {
  updateTaskFields,
  useActiveUsers,
  useProjectOptions,
  useTaskDatabase,
  useTaskEditRow,
} from '../../../data/tasks';
import { AssigneeChips } from './assignee-chips';
import { EMPTY_TASK_FORM, taskFormFromRow, taskFormValues, toggleAssigneeInList, type TaskEditForm } from './task-edit-form';

export type TaskEditDialogProps = {
  taskId: string | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
};

export const TASK_VANISHED_MESSAGE = 'Задача удалена — изменения не сохранены';
export const TASK_SAVED_MESSAGE = 'Задача обновлена';

const NO_PROJECT: readonly RecordOption[] = [{ value: NONE_VALUE, label: '— без проекта —' }];

export function TaskEditDialog({ taskId, open, onOpenChange }: TaskEditDialogProps) {
  const db = useTaskDatabase();
  const { task, isLoading } = useTaskEditRow(taskId);
  const { projects } = useProjectOptions();
  const projectOptions = useMemo(() => namedOptions(projects, 'Без названия'), [projects]);
  const { users } = useActiveUsers();
  const { form, set, filled, filledRow, loading, vanished, saving, runSave, changes } = useEditForm({
    recordId: taskId,
    open,
    row: task,
    isLoading,
    fromRow: taskFormFromRow,
    empty: () => EMPTY_TASK_FORM,
  });
  const canSave = !saving && !loading && !vanished && form.title.trim() !== '';

  const handleSave = () =>
    runSave(async () => {
      if (!taskId || !canSave) return;
      // The row the form was filled from: its stored deadline is written back unchanged.
      const storedDueDate = filledRow?.dueDate;
      const result = taskFormValues(form, storedDueDate, filled);
      if (!result.ok) {
        toastError(result.message);
        return;
      }
      const patch = changes(okValues((read: TaskEditForm, against: TaskEditForm | null) => taskFormValues(read, storedDueDate, against)), result.values);
      const written = await withToast(() => updateTaskFields(db, taskId, patch, new Date().toISOString()), {
        success: TASK_SAVED_MESSAGE,
        vanished: TASK_VANISHED_MESSAGE,
      });
      if (written !== null) onOpenChange(false);
    });

  return (
    <UiDialog open={open} onOpenChange={onOpenChange}>
      <UiDialogContent data-slot="task-edit-dialog" className="max-w-lg" onKeyDown={(event) => submitOnCtrlEnter(handleSave, !canSave)(event)}>
        <UiDialogHeader>
          <UiDialogTitle>Редактировать задачу</UiDialogTitle>
          <UiDialogDescription className={vanished ? 'text-destructive' : 'sr-only'}>
            {vanished ? 'Задача удалена на другом устройстве: сохранить изменения нельзя.' : 'Основные поля задачи'}
          </UiDialogDescription>
        </UiDialogHeader>
        {loading ? (
          <EditFormLoading rows={7} />
        ) : (
          <div className="grid gap-3">
            <FormField label="Название" htmlFor="task-title">
              <UiInput id="task-title" value={form.title} onChange={(event) => set({ title: event.target.value })} />
            </FormField>
            <FormField label="Описание" htmlFor="task-desc">
              <UiTextarea id="task-desc" rows={3} value={form.description} onChange={(event) => set({ description: event.target.value })} />
            </FormField>
            <div className="grid grid-cols-2 gap-3">
              <FormField label="Статус">
                <UiSelect value={form.status} onValueChange={(status) => set({ status })}>
                  <UiSelectTrigger aria-label="Статус">
                    <UiSelectValue />
                  </UiSelectTrigger>
                  <UiSelectContent>
                    {Object.entries(TASK_STATUS_LABELS).map(([code, label]) => (
                      <UiSelectItem key={code} value={code}>
                        {label}
                      </UiSelectItem>
                    ))}
                    {!(form.status in TASK_STATUS_LABELS) && <UiSelectItem value={form.status}>{form.status}</UiSelectItem>}
                  </UiSelectContent>
                </UiSelect>
              </FormField>
              <FormField label="Приоритет">
                <UiSelect value={form.priority} onValueChange={(priority) => set({ priority })}>
                  <UiSelectTrigger aria-label="Приоритет">
                    <UiSelectValue />
                  </UiSelectTrigger>
                  <UiSelectContent>
                    {Object.entries(TASK_PRIORITY_LABELS).map(([code, label]) => (
                      <UiSelectItem key={code} value={code}>
                        {label}
                      </UiSelectItem>
                    ))}
                    {!(form.priority in TASK_PRIORITY_LABELS) && <UiSelectItem value={form.priority}>{form.priority}</UiSelectItem>}
                  </UiSelectContent>
                </UiSelect>
              </FormField>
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
            <FormField label="Проект">
              <UiRecordPicker
                aria-label="Проект"
                value={form.project}
                fixedOptions={NO_PROJECT}
                options={projectOptions}
                onValueChange={(project) => set({ project })}
              />
            </FormField>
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
