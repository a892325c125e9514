// Tasks and everything hanging off a task card: subtasks, checklist, comments,
// time entries and reminders. SQL lives here only; screens call these functions
// and hooks. Every timestamp an action writes is the one `now` its caller took.
import { serializeIdList, parseIdList } from '../../shared/id-list';
import { useDatabase, useLiveQuery } from '../org-database';
import { patchRow, type PatchColumns } from '../database/row-patch';
import type { RowGone } from '../../shared/row-gone';
import { executeInChunks, insertInChunks, type InsertProgress } from '../database/sql-chunks';
import { TASKS_LIST_SQL } from './tasks-sql';

export type TaskTransaction = {
  execute: (sql: string, parameters?: unknown[]) => Promise<unknown>;
  getOptional: <Row>(sql: string, parameters?: unknown[]) => Promise<Row | null>;
};

export type TaskDatabase = TaskTransaction & {
  writeTransaction: <Result>(callback: (tx: TaskTransaction) => Promise<Result>) => Promise<Result>;
};

/** Ids per `IN` list of a bulk statement on tasks. */
export const TASK_BULK_CHUNK = 50;

// ---- Reads -----------------------------------------------------------------

export type TaskListRow = {
  id: string;
  title: string | null;
  description: string | null;
  status: string | null;
  priority: string | null;
  dueDate: string | null;
  projectId: string | null;
  assigneeIds: string | null;
  projectName: string | null;
  subCount: number;
  subDone: number;
};

export { TASKS_LIST_SQL };

export type ProjectOption = { id: string; name: string | null };

export const PROJECT_OPTIONS_SQL = `SELECT id, name FROM "Project" ORDER BY name COLLATE NOCASE ASC`;

export type ActiveUserRow = { id: string; name: string | null; email: string | null };

export const ACTIVE_USERS_SQL = `SELECT id, name, email FROM "User"
WHERE isActive IS NULL OR isActive = 1 ORDER BY name COLLATE NOCASE ASC`;

export type TaskEditRow = {
  id: string;
  title: string | null;
  description: string | null;
  status: string | null;
  priority: string | null;
  dueDate: string | null;
  projectId: string | null;
  estimateHours: number | null;
  assigneeIds: string | null;
};

export const TASK_EDIT_SQL = `SELECT id, title, description, status, priority, dueDate, projectId, estimateHours, assigneeIds
FROM "Task" WHERE id = ?`;

export type TaskCardRow = { id: string; assigneeIds: string | null; estimateHours: number | null; dueDate: string | null };

export const TASK_CARD_SQL = `SELECT id, assigneeIds, estimateHours, dueDate FROM "Task" WHERE id = ?`;

export type SubtaskRow = { id: string; title: string | null; status: string | null };

export const SUBTASKS_SQL = `SELECT id, title, status FROM "Task" WHERE parentId = ? ORDER BY createdAt ASC`;

export type ChecklistRow = { id: string; text: string | null; isDone: number | null; order: number | null };

export const CHECKLIST_SQL = `SELECT id, text, isDone, "order" FROM "ChecklistItem" WHERE taskId = ?
ORDER BY "order" ASC, createdAt ASC`;

export type CommentRow = { id: string; body: string | null; authorName: string | null; createdAt: string | null };

export const COMMENTS_SQL = `SELECT id, body, authorName, createdAt FROM "TaskComment" WHERE taskId = ? ORDER BY createdAt ASC`;

export type TimeLogRow = { id: string; durationSeconds: number | null; description: string | null };

export const TIME_LOGS_SQL = `SELECT id, durationSeconds, description FROM "TimeLog" WHERE taskId = ? ORDER BY createdAt DESC`;

export type ReminderRow = {
  id: string;
  leadMinutes: number | null;
  remindAt: string | null;
  repeatEvery: string | null;
  notified: number | null;
};

export const REMINDERS_SQL = `SELECT id, leadMinutes, remindAt, repeatEvery, notified FROM "TaskReminder"
WHERE taskId = ? ORDER BY remindAt ASC`;

/** The top-level task a task belongs to (itself when it has no parent); null when it does not exist. */
export async function findTopLevelTaskId(db: TaskTransaction, id: string): Promise<string | null> {
  let current = id;
  // A few levels at most; a cycle in synced data must not hang the screen.
  for (let depth = 0; depth < 16; depth += 1) {
    const row = await db.getOptional<{ id: string; parentId: string | null }>(
      `SELECT id, parentId FROM "Task" WHERE id = ?`,
      [current],
    );
    if (!row) return depth === 0 ? null : current;
    if (!row.parentId) return row.id;
    current = row.parentId;
  }
  return current;
}

// ---- Task writes -----------------------------------------------------------

export type NewTask = { id: string; title: string; now: string; parentId?: string | null };

export async function insertTask(db: TaskTransaction, task: NewTask): Promise<void> {
  await db.execute(
    `INSERT INTO "Task" (id, title, status, priority, parentId, createdAt, updatedAt) VALUES (?, ?, 'TODO', 'MEDIUM', ?, ?, ?)`,
    [task.id, task.title, task.parentId ?? null, task.now, task.now],
  );
}

export async function setTaskStatus(db: TaskTransaction, id: string, status: string, now: string): Promise<void> {
  await db.execute(`UPDATE "Task" SET status = ?, updatedAt = ? WHERE id = ?`, [status, now, id]);
}

export async function setTaskDueDate(db: TaskTransaction, id: string, dueDate: string | null, now: string): Promise<void> {
  await db.execute(`UPDATE "Task" SET dueDate = ?, updatedAt = ? WHERE id = ?`, [dueDate, now, id]);
}

export async function deleteTask(db: TaskTransaction, id: string): Promise<void> {
  await db.execute(`DELETE FROM "Task" WHERE id = ?`, [id]);
}

/** One transaction, one statement per chunk of ids. */
export async function bulkSetTaskStatus(db: TaskDatabase, ids: readonly string[], status: string, now: string): Promise<void> {
  if (ids.length === 0) return;
  await db.writeTransaction((tx) =>
    executeInChunks(tx, `UPDATE "Task" SET status = ?, updatedAt = ? WHERE id IN (?…)`, ids, TASK_BULK_CHUNK, [status, now]),
  );
}

export async function bulkDeleteTasks(db: TaskDatabase, ids: readonly string[]): Promise<void> {
  if (ids.length === 0) return;
  await db.writeTransaction((tx) => executeInChunks(tx, `DELETE FROM "Task" WHERE id IN (?…)`, ids, TASK_BULK_CHUNK));
}

export type ImportedTask = {
  id: string;
  title: string;
  status: string;
  priority: string;
  dueDate: string | null;
  description: string | null;
};

/** All rows in one transaction, in file order; resolves to the number inserted. */
export async function insertImportedTasks(
  db: TaskDatabase,
  rows: readonly ImportedTask[],
  now: string,
  onProgress?: InsertProgress,
): Promise<number> {
  if (rows.length === 0) return 0;
  await db.writeTransaction((tx) =>
    insertInChunks(
      tx,
      `INSERT INTO "Task" (id, title, status, priority, dueDate, description, createdAt, updatedAt) VALUES`,
      '(?, ?, ?, ?, ?, ?, ?, ?)',
      rows.map((row) => [row.id, row.title, row.status, row.priority, row.dueDate, row.description, now, now]),
      onProgress,
    ),
  );
  return rows.length;
}

export type TaskEdit = {
  title: string;
  description: string | null;
  status: string;
  priority: string;
  dueDate: string | null;
  projectId: string | null;
  estimateHours: number | null;
  assigneeIds: string;
};

const TASK_COLUMNS: PatchColumns<TaskEdit> = {
  title: ['title'],
  description: ['description'],
  status: ['status'],
  priority: ['priority'],
  dueDate: ['dueDate'],
  projectId: ['projectId'],
  estimateHours: ['estimateHours'],
  assigneeIds: ['assigneeIds'],
};

/** Writes the fields the dialog changed; ROW_GONE when the task no longer exists (nothing written). */
export function updateTaskFields(db: TaskDatabase, id: string, patch: Partial<TaskEdit>, now: string): Promise<RowGone | undefined> {
  return patchRow(db, 'Task', id, patch, TASK_COLUMNS, now);
}

/**
 * Adds or removes one assignee, reading the stored list inside the transaction,
 * so quick clicks on several chips never overwrite each other. False when the task is gone.
 */
export async function toggleTaskAssignee(db: TaskDatabase, taskId: string, userId: string, now: string): Promise<boolean> {
  return db.writeTransaction(async (tx) => {
    const row = await tx.getOptional<{ assigneeIds: string | null }>(`SELECT assigneeIds FROM "Task" WHERE id = ?`, [taskId]);
    if (!row) return false;
    const ids = parseIdList(row.assigneeIds);
    const next = ids.includes(userId) ? ids.filter((id) => id !== userId) : [...ids, userId];
    await tx.execute(`UPDATE "Task" SET assigneeIds = ?, updatedAt = ? WHERE id = ?`, [serializeIdList(next), now, taskId]);
    return true;
  });
}

// ---- Card parts ------------------------------------------------------------

export async function insertChecklistItem(
  db: TaskTransaction,
  item: { id: string; taskId: string; text: string; order: number; now: string },
): Promise<void> {
  await db.execute(`INSERT INTO "ChecklistItem" (id, text, isDone, "order", taskId, createdAt) VALUES (?, ?, 0, ?, ?, ?)`, [
    item.id,
    item.text,
    item.order,
    item.taskId,
    item.now,
  ]);
}

export async function setChecklistItemDone(db: TaskTransaction, id: string, done: boolean): Promise<void> {
  await db.execute(`UPDATE "ChecklistItem" SET isDone = ? WHERE id = ?`, [done ? 1 : 0, id]);
}

export async function insertTaskComment(
  db: TaskTransaction,
  comment: { id: string; taskId: string; body: string; authorId: string | null; authorName: string; now: string },
): Promise<void> {
  await db.execute(`INSERT INTO "TaskComment" (id, body, authorId, authorName, taskId, createdAt) VALUES (?, ?, ?, ?, ?, ?)`, [
    comment.id,
    comment.body,
    comment.authorId,
    comment.authorName,
    comment.taskId,
    comment.now,
  ]);
}

export type NewTimeLog = {
  id: string;
  taskId: string;
  userId: string;
  durationSeconds: number;
  isManual: boolean;
  startedAt: string | null;
  endedAt: string | null;
  now: string;
};

export async function insertTimeLog(db: TaskTransaction, log: NewTimeLog): Promise<void> {
  await db.execute(
    `INSERT INTO "TimeLog" (id, durationSeconds, isManual, startedAt, endedAt, taskId, userId, createdAt, updatedAt)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    [log.id, log.durationSeconds, log.isManual ? 1 : 0, log.startedAt, log.endedAt, log.taskId, log.userId, log.now, log.now],
  );
}

export async function insertTaskReminder(
  db: TaskTransaction,
  reminder: { id: string; taskId: string; leadMinutes: number | null; remindAt: string; now: string },
): Promise<void> {
  await db.execute(
    `INSERT INTO "TaskReminder" (id, leadMinutes, remindAt, notified, repeatEvery, taskId, createdAt) VALUES (?, ?, ?, 0, NULL, ?, ?)`,
    [reminder.id, reminder.leadMinutes, reminder.remindAt, reminder.taskId, reminder.now],
  );
}

export async function deleteTaskReminder(db: TaskTransaction, id: string): Promise<void> {
  await db.execute(`DELETE FROM "TaskReminder" WHERE id = ?`, [id]);
}

export async function setTaskReminderRepeat(db: TaskTransaction, id: string, repeatEvery: string | null): Promise<void> {
  await db.execute(`UPDATE "TaskReminder" SET repeatEvery = ? WHERE id = ?`, [repeatEvery, id]);
}

// ---- Live queries ----------------------------------------------------------

/** The organisation's database in the shape the task writes need. */
export function useTaskDatabase(): TaskDatabase {
  return useDatabase();
}

export function useTasksList(): { tasks: TaskListRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<TaskListRow>(TASKS_LIST_SQL);
  return { tasks: data, isLoading };
}

export function useProjectOptions(): { projects: ProjectOption[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<ProjectOption>(PROJECT_OPTIONS_SQL);
  return { projects: data, isLoading };
}

export function useActiveUsers(): { users: ActiveUserRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<ActiveUserRow>(ACTIVE_USERS_SQL);
  return { users: data, isLoading };
}

export function useTaskEditRow(taskId: string | null): { task: TaskEditRow | null; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<TaskEditRow>(TASK_EDIT_SQL, [taskId ?? ''], { perRecord: true });
  return { task: data[0] ?? null, isLoading };
}

export function useTaskCardRow(taskId: string): { task: TaskCardRow | null; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<TaskCardRow>(TASK_CARD_SQL, [taskId], { perRecord: true });
  return { task: data[0] ?? null, isLoading };
}

export function useSubtasks(taskId: string): { subtasks: SubtaskRow[] } {
  return { subtasks: useLiveQuery<SubtaskRow>(SUBTASKS_SQL, [taskId], { perRecord: true }).data };
}

export function useChecklist(taskId: string): { items: ChecklistRow[] } {
  return { items: useLiveQuery<ChecklistRow>(CHECKLIST_SQL, [taskId], { perRecord: true }).data };
}

export function useTaskComments(taskId: string): { comments: CommentRow[] } {
  return { comments: useLiveQuery<CommentRow>(COMMENTS_SQL, [taskId], { perRecord: true }).data };
}

export function useTaskTimeLogs(taskId: string): { logs: TimeLogRow[] } {
  return { logs: useLiveQuery<TimeLogRow>(TIME_LOGS_SQL, [taskId], { perRecord: true }).data };
}

export function useTaskReminders(taskId: string): { reminders: ReminderRow[] } {
  return { reminders: useLiveQuery<ReminderRow>(REMINDERS_SQL, [taskId], { perRecord: true }).data };
}
