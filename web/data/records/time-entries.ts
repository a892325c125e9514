// Time entries of the whole organisation for the timesheets tab, and their writes.
import { useLiveQuery } from '../org-database';
import type { TaskDatabase, TaskTransaction } from './tasks';
import { TIME_ENTRIES_SQL } from './time-entries-sql';
import { patchRow, type PatchColumns, type PatchDatabase } from '../database/row-patch';
import { ROW_GONE, type RowGone } from '../../shared/row-gone';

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

/** An entry for a task deleted meanwhile (another device, a sync) is not written: ROW_GONE. */
export function insertManualTimeEntry(db: TaskDatabase, entry: NewTimeEntry): Promise<RowGone | undefined> {
  return db.writeTransaction(async (tx) => {
    if (!(await tx.getOptional<{ id: string }>(`SELECT id FROM "Task" WHERE id = ?`, [entry.taskId]))) return ROW_GONE;
    await tx.execute(
      `INSERT INTO "TimeLog" (id, durationSeconds, isManual, startedAt, description, taskId, userId, createdAt, updatedAt)
       VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?)`,
      [entry.id, entry.durationSeconds, entry.startedAt, entry.description, entry.taskId, entry.userId, entry.now, entry.now],
    );
    return undefined;
  });
}

export type TimeEntryFields = { durationSeconds: number; description: string | null };

const TIME_ENTRY_COLUMNS: PatchColumns<TimeEntryFields> = { durationSeconds: ['durationSeconds'], description: ['description'] };

/** Writes the fields the dialog changed; ROW_GONE when the entry no longer exists (nothing written). */
export function updateTimeEntry(db: PatchDatabase, id: string, patch: Partial<TimeEntryFields>, now: string): Promise<RowGone | undefined> {
  return patchRow(db, 'TimeLog', id, patch, TIME_ENTRY_COLUMNS, now);
}

export async function deleteTimeEntry(db: TaskTransaction, id: string): Promise<void> {
  await db.execute(`DELETE FROM "TimeLog" WHERE id = ?`, [id]);
}

export function useTimeEntries(): { entries: TimeEntryRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<TimeEntryRow>(TIME_ENTRIES_SQL);
  return { entries: data, isLoading };
}

export type TimeEntryEditRow = { id: string; durationSeconds: number | null; description: string | null };

export const TIME_ENTRY_EDIT_SQL = `SELECT id, durationSeconds, description FROM "TimeLog" WHERE id = ?`;

export function useTimeEntryEditRow(id: string): { entry: TimeEntryEditRow | null; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<TimeEntryEditRow>(TIME_ENTRY_EDIT_SQL, [id]);
  return { entry: data[0] ?? null, isLoading };
}

export function useEntryTaskOptions(): { tasks: OpenTaskOption[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<OpenTaskOption>(ENTRY_TASK_OPTIONS_SQL);
  return { tasks: data, isLoading };
}
