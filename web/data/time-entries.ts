// Time entries of the whole organisation for the timesheets tab, and their writes.
import { useLiveQuery } from './org-database';
import type { TaskTransaction } from './tasks';
import { TIME_ENTRIES_SQL } from './time-entries-sql';

export type TimeEntryRow = {
  id: string;
  durationSeconds: number | null;
  description: string | null;
  startedAt: string | null;
  createdAt: string | null;
  taskTitle: string | null;
  projectName: string | null;
};

export { TIME_ENTRIES_SQL };

export type OpenTaskOption = { id: string; title: string | null };

export const ENTRY_TASK_OPTIONS_SQL = `SELECT id, title FROM "Task" WHERE status IS NULL OR status != 'DONE'
ORDER BY updatedAt DESC LIMIT 200`;

export type NewTimeEntry = {
  id: string;
  taskId: string;
  userId: string;
  durationSeconds: number;
  startedAt: string;
  description: string | null;
  now: string;
};

export async function insertManualTimeEntry(db: TaskTransaction, entry: NewTimeEntry): Promise<void> {
  await db.execute(
    `INSERT INTO "TimeLog" (id, durationSeconds, isManual, startedAt, description, taskId, userId, createdAt, updatedAt)
     VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?)`,
    [entry.id, entry.durationSeconds, entry.startedAt, entry.description, entry.taskId, entry.userId, entry.now, entry.now],
  );
}

export async function updateTimeEntry(
  db: TaskTransaction,
  id: string,
  change: { durationSeconds: number; description: string | null; now: string },
): Promise<void> {
  await db.execute(`UPDATE "TimeLog" SET durationSeconds = ?, description = ?, updatedAt = ? WHERE id = ?`, [
    change.durationSeconds,
    change.description,
    change.now,
    id,
  ]);
}

export async function deleteTimeEntry(db: TaskTransaction, id: string): Promise<void> {
  await db.execute(`DELETE FROM "TimeLog" WHERE id = ?`, [id]);
}

export function useTimeEntries(): { entries: TimeEntryRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<TimeEntryRow>(TIME_ENTRIES_SQL);
  return { entries: data, isLoading };
}

export function useEntryTaskOptions(): { tasks: OpenTaskOption[] } {
  return { tasks: useLiveQuery<OpenTaskOption>(ENTRY_TASK_OPTIONS_SQL).data };
}
