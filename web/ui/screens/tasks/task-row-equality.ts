import type { TaskListRow } from '../../../data/records/tasks';

const FIELDS: readonly (keyof TaskListRow)[] = [
  'id',
  'title',
  'description',
  'status',
  'priority',
  'dueDate',
  'projectId',
  'assigneeIds',
  'projectName',
  'subCount',
  'subDone',
];

/** Every live-query run delivers new row objects; a row is unchanged when its fields are. */
export function sameTaskRow(a: TaskListRow, b: TaskListRow): boolean {
  return a === b || FIELDS.every((field) => a[field] === b[field]);
}

/** Props equal by identity, except `task`, compared by its fields. */
export function samePropsWithTask<P extends { task: TaskListRow }>(previous: P, next: P): boolean {
  for (const key of Object.keys(next) as (keyof P)[]) {
    if (key === 'task') continue;
    if (previous[key] !== next[key]) return false;
  }
  return sameTaskRow(previous.task, next.task);
}
