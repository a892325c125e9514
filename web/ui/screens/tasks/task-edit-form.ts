import { NONE_VALUE, fromSelectValue, toSelectValue } from '../../kit/none-value';
import { dateInputValue, localMidnightIso } from '../../kit/dates';
import { parseIdList, serializeIdList } from '../../../shared/id-list';
import { DEFAULT_TASK_PRIORITY, DEFAULT_TASK_STATUS } from '../../kit/task-codes';
import type { FieldSources } from '../../kit/use-edit-form';
import type { TaskEdit, TaskEditRow } from '../../../data/records/tasks';
import { estimateText, parseEstimateHours } from './task-numbers';

export type TaskEditForm = {
  title: string;
  description: string;
  status: string;
  priority: string;
  deadline: string;
  project: string;
  estimate: string;
  assignees: string[];
};

export const EMPTY_TASK_FORM: TaskEditForm = {
  title: '',
  description: '',
  status: DEFAULT_TASK_STATUS,
  priority: DEFAULT_TASK_PRIORITY,
  deadline: '',
  project: NONE_VALUE,
  estimate: '',
  assignees: [],
};

type StoredTask = Omit<TaskEditRow, 'id'>;

export function taskFormFromRow(task: StoredTask): TaskEditForm {
  return {
    title: task.title ?? '',
    description: task.description ?? '',
    status: task.status || DEFAULT_TASK_STATUS,
    priority: task.priority || DEFAULT_TASK_PRIORITY,
    deadline: dateInputValue(task.dueDate),
    project: toSelectValue(task.projectId),
    estimate: estimateText(task.estimateHours),
    assignees: parseIdList(task.assigneeIds),
  };
}

/**
 * The deadline to store: the stored text itself while the field still shows its
 * date (no rewrite of a value another client stored in another form), else local
 * midnight of the chosen date, or NULL for an empty field.
 */
export function dueDateToStore(deadline: string, storedDueDate: string | null | undefined): string | null {
  if (deadline === '') return null;
  if (storedDueDate && dateInputValue(storedDueDate) === deadline) return storedDueDate;
  return localMidnightIso(deadline);
}

/** The form fields each stored value is read from. */
export const TASK_FORM_SOURCES: FieldSources<TaskEditForm, TaskEdit> = {
  title: ['title'],
  description: ['description'],
  status: ['status'],
  priority: ['priority'],
  dueDate: ['deadline'],
  projectId: ['project'],
  estimateHours: ['estimate'],
  assigneeIds: ['assignees'],
};

export type TaskFormValues =
  | { ok: true; values: TaskEdit }
  | { ok: false; message: string };

/**
 * The row values of a form; the trimmed title must not be empty and a typed estimate must be valid.
 * An estimate left as `filled` shows it is the stored one.
 */
export function taskFormValues(form: TaskEditForm, storedDueDate: string | null | undefined, filled: TaskEditForm | null = null): TaskFormValues {
  const title = form.title.trim();
  if (title === '') return { ok: false, message: 'Введите название' };
  const estimate = parseEstimateHours(form.estimate, filled?.estimate);
  if (!estimate.ok) return { ok: false, message: estimate.message };
  const description = form.description.trim();
  return {
    ok: true,
    values: {
      title,
      description: description === '' ? null : description,
      status: form.status,
      priority: form.priority,
      dueDate: dueDateToStore(form.deadline, storedDueDate),
      projectId: fromSelectValue(form.project),
      estimateHours: estimate.value,
      assigneeIds: serializeIdList(form.assignees),
    },
  };
}

export function toggleAssigneeInList(ids: readonly string[], id: string): string[] {
  return ids.includes(id) ? ids.filter((entry) => entry !== id) : [...ids, id];
}

/** A user chip's label: name, else e-mail, else "Без имени". */
export function userLabel(user: { name: string | null; email: string | null }): string {
  return user.name?.trim() || user.email?.trim() || 'Без имени';
}
