// My day: the signed-in user's open tasks due by today, reminders of the coming week and own deals
// nobody touched for a week. A task is the user's when the user's id is an element of its assignee
// list: SQL only narrows by the id's text, the list itself is parsed here.
import { idListHas } from '../shared/id-list';
import { useLiveQuery } from './org-database';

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

// `?1` is the user id; an empty id matches nothing.
export const MY_DAY_SQL = {
  tasks: `SELECT t.id, t.title, t.priority, t.status, t.dueDate, t.assigneeIds,
(SELECT p.name FROM "Project" p WHERE p.id = t.projectId) AS projectName
FROM "Task" t
WHERE (t.status IS NULL OR t.status != 'DONE') AND ?1 != '' AND instr(t.assigneeIds, ?1) > 0
AND t.dueDate IS NOT NULL AND t.dueDate < ?2
ORDER BY t.dueDate ASC`,
  reminders: `SELECT r.id, r.remindAt, r.taskId, t.title AS taskTitle, t.assigneeIds
FROM "TaskReminder" r JOIN "Task" t ON t.id = r.taskId
WHERE (r.notified IS NULL OR r.notified = 0) AND r.remindAt IS NOT NULL AND r.remindAt <= ?2
AND (t.status IS NULL OR t.status != 'DONE') AND ?1 != '' AND instr(t.assigneeIds, ?1) > 0
ORDER BY r.remindAt ASC`,
  idleDeals: `SELECT d.id, d.title, d.budget, d.budgetCurrency, d.updatedAt, s.name AS stageName
FROM "Deal" d LEFT JOIN "Stage" s ON s.id = d.stageId
WHERE ?1 != '' AND d.ownerId = ?1 AND d.updatedAt < ?2 AND (s.type IS NULL OR s.type = 'OPEN')
ORDER BY d.updatedAt ASC LIMIT 10`,
} as const;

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
