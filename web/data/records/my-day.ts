// My day: the signed-in user's open tasks due by today, reminders of the coming week and own deals
// nobody touched for a week. A task is the user's when the user's id is an element of its assignee
// list: SQL only narrows by the id's text, the list itself is parsed here.
import { idListHas } from '../../shared/id-list';
import { MY_DAY_SQL } from './my-day-sql';
import { useLiveQuery } from '../org-database';

export type MyDayBounds = { now: string; tomorrow: string; weekAhead: string; weekAgo: string };

export type MyTaskRow = {
  id: string;
  title: string | null;
  priority: string | null;
  status: string | null;
  dueDate: string | null;
  projectName: string | null;
  assigneeIds: string | null;
};

export type MyReminderRow = {
  id: string;
  remindAt: string | null;
  taskId: string | null;
  taskTitle: string | null;
  assigneeIds: string | null;
};

export type MyIdleDealRow = {
  id: string;
  title: string | null;
  budget: number | null;
  budgetCurrency: string | null;
  updatedAt: string | null;
  stageName: string | null;
};

export const MY_TASKS_LIMIT = 50;
export const MY_REMINDERS_LIMIT = 30;

export const COMPLETE_TASK_SQL = `UPDATE "Task" SET status = 'DONE', completedAt = ?, updatedAt = ? WHERE id = ?`;

/** The rows whose assignee list holds the user, at most `limit` of them, in their order. */
export function ownRows<Row extends { assigneeIds: string | null }>(rows: readonly Row[], userId: string, limit: number): Row[] {
  if (userId === '') return [];
  const own: Row[] = [];
  for (const row of rows) {
    if (own.length >= limit) break;
    if (idListHas(row.assigneeIds, userId)) own.push(row);
  }
  return own;
}

export type MyDayData = {
  isLoading: boolean;
  tasks: MyTaskRow[];
  reminders: MyReminderRow[];
  idleDeals: MyIdleDealRow[];
};

export function useMyDayData(bounds: MyDayBounds, userId: string): MyDayData {
  const tasks = useLiveQuery<MyTaskRow>(MY_DAY_SQL.tasks, [userId, bounds.tomorrow]);
  const reminders = useLiveQuery<MyReminderRow>(MY_DAY_SQL.reminders, [userId, bounds.weekAhead]);
  const idleDeals = useLiveQuery<MyIdleDealRow>(MY_DAY_SQL.idleDeals, [userId, bounds.weekAgo]);
  return {
    isLoading: tasks.isLoading,
    tasks: ownRows(tasks.data, userId, MY_TASKS_LIMIT),
    reminders: ownRows(reminders.data, userId, MY_REMINDERS_LIMIT),
    idleDeals: userId === '' ? [] : idleDeals.data,
  };
}

type Executor = { execute: (sql: string, parameters?: unknown[]) => Promise<unknown> };

/** Marks a task done; `now` is the instant the user clicked. */
export async function completeTask(db: Executor, taskId: string, now: string): Promise<void> {
  await db.execute(COMPLETE_TASK_SQL, [now, now, taskId]);
}
