import { labelOf, ownEntry } from './label-lookup';

export const TASK_STATUSES = ['TODO', 'IN_PROGRESS', 'IN_REVIEW', 'DONE'] as const;
export type TaskStatus = (typeof TASK_STATUSES)[number];

export const TASK_PRIORITIES = ['LOW', 'MEDIUM', 'HIGH', 'URGENT'] as const;
export type TaskPriority = (typeof TASK_PRIORITIES)[number];

export const DEFAULT_TASK_STATUS: TaskStatus = 'TODO';
export const DEFAULT_TASK_PRIORITY: TaskPriority = 'MEDIUM';

// Key order is the order of board columns and of every status or priority select.
export const TASK_STATUS_LABELS: Readonly<Record<TaskStatus, string>> = {
  TODO: 'К выполнению',
  IN_PROGRESS: 'В работе',
  IN_REVIEW: 'На проверке',
  DONE: 'Готово',
};

export const TASK_PRIORITY_LABELS: Readonly<Record<TaskPriority, string>> = {
  LOW: 'Низкий',
  MEDIUM: 'Средний',
  HIGH: 'Высокий',
  URGENT: 'Срочно',
};

export function isTaskStatus(code: unknown): code is TaskStatus {
  return typeof code === 'string' && ownEntry(TASK_STATUS_LABELS, code) !== undefined;
}

export function isTaskPriority(code: unknown): code is TaskPriority {
  return typeof code === 'string' && ownEntry(TASK_PRIORITY_LABELS, code) !== undefined;
}

/** Standard status label; an unknown code shows as itself, a missing one as "—". */
export function taskStatusLabel(code: string | null | undefined): string {
  return labelOf(TASK_STATUS_LABELS, code);
}

/** Priority label; an unknown code shows as itself, a missing one as "—". */
export function taskPriorityLabel(code: string | null | undefined): string {
  return labelOf(TASK_PRIORITY_LABELS, code);
}
