// The screen's writes, each through withToast with its own texts; components call these.
import { toastError, toastSuccess } from '../../kit/toast';
import { withToast } from '../../kit/with-toast';
import {
  bulkDeleteTasks,
  bulkSetTaskStatus,
  deleteTask,
  insertImportedTasks,
  insertTask,
  setTaskDueDate,
  setTaskStatus,
  type TaskDatabase,
} from '../../../data/records/tasks';
import type { CsvImportProgress, CsvRecord } from '../../csv/csv-column';
import type { BoardColumn } from './board-columns';
import { shiftSuccessText, shiftedDueDate, type DueDateShift } from './due-date-shifts';
import { mapImportedTasks } from './task-csv';
import { statusLabel } from './task-filters';
import { withLargePageCache } from '../../../data/database/page-cache';

const nowIso = () => new Date().toISOString();
const newId = () => crypto.randomUUID();

/** Nothing happens for the task's own status; else one update with the toast "→ label". */
export async function changeTaskStatus(
  db: TaskDatabase,
  task: { id: string; status: string | null },
  status: string,
  columns: readonly BoardColumn[],
): Promise<void> {
  if (task.status === status) return;
  await withToast(() => setTaskStatus(db, task.id, status, nowIso()), { success: `→ ${statusLabel(status, columns)}` });
}

/** Resolves to whether the task was added; failures have their own toast and keep the text. */
export async function quickAddTask(db: TaskDatabase, title: string): Promise<boolean> {
  const trimmed = title.trim();
  if (trimmed === '') return false;
  try {
    await insertTask(db, { id: newId(), title: trimmed, now: nowIso() });
    toastSuccess('Задача добавлена');
    return true;
  } catch (error) {
    console.error('[tasks]', error);
    toastError('Не удалось добавить задачу');
    return false;
  }
}

export async function toggleTaskDone(db: TaskDatabase, task: { id: string; status: string | null }): Promise<void> {
  await withToast(() => setTaskStatus(db, task.id, task.status === 'DONE' ? 'TODO' : 'DONE', nowIso()));
}

export async function deleteOneTask(db: TaskDatabase, id: string): Promise<void> {
  await withToast(() => deleteTask(db, id), { success: 'Задача удалена' });
}

export async function shiftTaskDeadline(db: TaskDatabase, id: string, shift: DueDateShift): Promise<void> {
  await withToast(() => setTaskDueDate(db, id, shiftedDueDate(shift), nowIso()), { success: shiftSuccessText(shift) });
}

export async function bulkChangeStatus(db: TaskDatabase, ids: readonly string[], status: string): Promise<void> {
  if (ids.length === 0) return;
  await withToast(() => bulkSetTaskStatus(db, ids, status, nowIso()), { success: `Статус изменён: ${ids.length}` });
}

export async function bulkDelete(db: TaskDatabase, ids: readonly string[]): Promise<void> {
  if (ids.length === 0) return;
  await withToast(() => bulkDeleteTasks(db, ids), { success: `Удалено задач: ${ids.length}` });
}

/** The import dialog's handler: resolves to the number of tasks created; failures reach the dialog. */
export function importTasks(db: TaskDatabase, records: CsvRecord[], onProgress?: CsvImportProgress): Promise<number> {
  const rows = mapImportedTasks(records).map((row) => ({ id: newId(), ...row }));
  return withLargePageCache(db, () => insertImportedTasks(db, rows, nowIso(), onProgress));
}
