import type { CsvColumn, CsvRecord } from '../../csv/csv-column';
import { parseCsvDate } from '../../csv/csv-date';
import { dateInputValue } from '../../kit/dates';
import { DEFAULT_TASK_PRIORITY, DEFAULT_TASK_STATUS, isTaskPriority, isTaskStatus } from '../../kit/task-codes';

export const TASKS_CSV_FILE = 'tasks.csv';

export const TASK_EXPORT_COLUMNS: readonly CsvColumn[] = [
  { key: 'title', label: 'Название' },
  { key: 'status', label: 'Статус' },
  { key: 'priority', label: 'Приоритет' },
  { key: 'dueDate', label: 'Дедлайн' },
];

export const TASK_IMPORT_FIELDS: readonly CsvColumn[] = [...TASK_EXPORT_COLUMNS, { key: 'description', label: 'Описание' }];

type ExportableTask = { title: string | null; status: string | null; priority: string | null; dueDate: string | null };

/** Export rows: codes as stored, the deadline as its local calendar date (or empty). */
export function taskExportRows(tasks: readonly ExportableTask[]): Record<string, string>[] {
  return tasks.map((task) => ({
    title: task.title ?? '',
    status: task.status ?? '',
    priority: task.priority ?? '',
    dueDate: dateInputValue(task.dueDate),
  }));
}

export type ImportedTaskFields = {
  title: string;
  status: string;
  priority: string;
  dueDate: string | null;
  description: string | null;
};

/** Rows with a title, in file order; codes only (labels are not read), dates by the strict reader. */
export function mapImportedTasks(records: readonly CsvRecord[]): ImportedTaskFields[] {
  const rows: ImportedTaskFields[] = [];
  for (const record of records) {
    const title = (record.title ?? '').trim();
    if (title === '') continue;
    const status = (record.status ?? '').trim().toUpperCase();
    const priority = (record.priority ?? '').trim().toUpperCase();
    const description = (record.description ?? '').trim();
    rows.push({
      title,
      status: isTaskStatus(status) ? status : DEFAULT_TASK_STATUS,
      priority: isTaskPriority(priority) ? priority : DEFAULT_TASK_PRIORITY,
      dueDate: parseCsvDate(record.dueDate),
      description: description === '' ? null : description,
    });
  }
  return rows;
}
