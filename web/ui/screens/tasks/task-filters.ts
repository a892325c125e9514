import { TASK_STATUS_LABELS, type TaskStatus } from '../../kit/task-codes';
import { ownEntry } from '../../kit/label-lookup';
import { idListHas } from '../../../shared/id-list';
import { parseInstant } from '../../kit/dates';
import type { BoardColumn } from './board-columns';

export type TaskFilters = {
  search: string;
  /** "ALL" or a status code. */
  status: string;
  /** "ALL", "NONE" or a project id. */
  project: string;
  overdue: boolean;
  mine: boolean;
};

export const INITIAL_TASK_FILTERS: TaskFilters = { search: '', status: 'ALL', project: 'ALL', overdue: false, mine: false };

type FilterableTask = {
  title: string | null;
  status: string | null;
  projectId: string | null;
  dueDate: string | null;
  assigneeIds: string | null;
};

/** Not done, with a deadline that parses and lies before today's local midnight. */
export function isTaskOverdue(task: Pick<FilterableTask, 'status' | 'dueDate'>, todayMidnightIso: string): boolean {
  if (task.status === 'DONE') return false;
  const due = parseInstant(task.dueDate);
  const bound = parseInstant(todayMidnightIso);
  return due !== null && bound !== null && due.getTime() < bound.getTime();
}

/**
 * The visible tasks, in their order. "Мои" is membership of the user's id in the
 * parsed assignee list; without a signed-in user it lets every task through.
 */
export function filterTasks<T extends FilterableTask>(
  tasks: readonly T[],
  filters: TaskFilters,
  userId: string | null | undefined,
  todayMidnightIso: string,
): T[] {
  const needle = filters.search.trim().toLowerCase();
  return tasks.filter((task) => {
    if (filters.status !== 'ALL' && task.status !== filters.status) return false;
    if (filters.project === 'NONE' ? !!task.projectId : filters.project !== 'ALL' && task.projectId !== filters.project) {
      return false;
    }
    if (needle !== '' && !(task.title ?? '').toLowerCase().includes(needle)) return false;
    if (filters.overdue && !isTaskOverdue(task, todayMidnightIso)) return false;
    if (filters.mine && userId && !idListHas(task.assigneeIds, userId)) return false;
    return true;
  });
}

/** The board's label of a status, else the standard label, else the code ("—" when there is none). */
export function statusLabel(code: string | null | undefined, columns: readonly BoardColumn[]): string {
  if (code === null || code === undefined || code === '') return '—';
  return columns.find((column) => column.code === code)?.label ?? ownEntry<string>(TASK_STATUS_LABELS, code) ?? code;
}

/** Tasks per visible column, in task order; a status without a visible column is on none. */
export function groupTasksByColumn<T extends { status: string | null }>(
  tasks: readonly T[],
  columns: readonly BoardColumn[],
): Map<TaskStatus, T[]> {
  const groups = new Map<TaskStatus, T[]>();
  for (const column of columns) if (!column.hidden) groups.set(column.code, []);
  for (const task of tasks) {
    const group = task.status ? groups.get(task.status as TaskStatus) : undefined;
    group?.push(task);
  }
  return groups;
}

/** The user's id when it is usable for membership tests. */
export { currentUserId } from '../../../data/session/session-store';
