// What the user is told when the backend refuses a transaction for good, and the file of what was refused.
import type { UploadOperation } from '../session/backend-api';

/** One operation the backend refused for good, as kept on the device for its author. */
export type RefusedEntry = { status: number; error: string; refusedAt: string; op: UploadOperation; title: string | null };

/** Tables by the name the user knows them by. */
export const TABLE_LABELS: Record<string, string> = {
  Task: 'Задача',
  TaskReminder: 'Напоминание',
  Project: 'Проект',
  User: 'Участник команды',
  Company: 'Компания',
  Contact: 'Контакт',
  Pipeline: 'Воронка',
  Stage: 'Этап',
  Deal: 'Сделка',
  DealItem: 'Позиция сделки',
  Lead: 'Лид',
  ChecklistItem: 'Пункт чек-листа',
  TaskComment: 'Комментарий',
  TimeLog: 'Запись времени',
  DealActivity: 'Событие сделки',
  CustomFieldDef: 'Поле сделки',
  AutomationRule: 'Правило автоматизации',
  ServiceItem: 'Услуга',
  Invoice: 'Счёт',
  InvoiceItem: 'Позиция счёта',
  InvoicePayment: 'Платёж',
  TaskTemplate: 'Шаблон задач',
  TaskTemplateItem: 'Пункт шаблона',
};

/** The columns that make a record's title, joined by a space; tables without one are named by the table alone. */
export const TITLE_COLUMNS: Record<string, readonly string[]> = {
  Task: ['title'],
  Project: ['name'],
  User: ['name'],
  Company: ['name'],
  Contact: ['firstName', 'lastName'],
  Pipeline: ['name'],
  Stage: ['name'],
  Deal: ['title'],
  DealItem: ['name'],
  Lead: ['name'],
  ChecklistItem: ['text'],
  TimeLog: ['description'],
  CustomFieldDef: ['label'],
  AutomationRule: ['name'],
  ServiceItem: ['name'],
  Invoice: ['number'],
  InvoiceItem: ['name'],
  TaskTemplate: ['name'],
  TaskTemplateItem: ['title'],
};

const TITLE_MAX_CHARS = 80;

export const REFUSED_ACTION = 'Сохранить в файл';
export const REFUSED_FILE = 'refused-changes.json';
export const REFUSED_FILE_TYPE = 'application/json;charset=utf-8';

/** The title made of a row's title columns, or null when it has none. */
export function titleOfRow(table: string, row: Record<string, unknown> | null | undefined): string | null {
  const columns = TITLE_COLUMNS[table];
  if (!columns || !row) return null;
  const text = columns
    .map((column) => row[column])
    .filter((value) => typeof value === 'string' || typeof value === 'number')
    .map(String)
    .join(' ')
    .trim();
  if (text === '') return null;
  return text.length > TITLE_MAX_CHARS ? `${text.slice(0, TITLE_MAX_CHARS - 1)}…` : text;
}

/** The statement that reads a row's title columns; table and columns come from the fixed lists above. */
export function titleQuery(table: string): string | null {
  const columns = TITLE_COLUMNS[table];
  if (!columns) return null;
  return `SELECT ${columns.map((column) => `"${column}"`).join(', ')} FROM "${table}" WHERE id = ?`;
}

/** The record as the user knows it: the table's label and the record's title. */
export function recordName(table: string, title: string | null): string {
  const label = TABLE_LABELS[table] ?? table;
  return title ? `${label} «${title}»` : label;
}

/** Why a change is kept when no request carrying it gets through: a proxy's body limit, or a link too poor for its size. */
export const TOO_LARGE_FOR_NETWORK = 'Изменение слишком велико для сети между приложением и сервером';

/** What the backend said, or its status when it said nothing. */
export function refusalReason(entry: Pick<RefusedEntry, 'status' | 'error'>): string {
  return entry.error || `Сервер ответил ${entry.status}`;
}

export function refusalToastTitle(count: number): string {
  return `Сервер отклонил изменения: ${count}`;
}

export function refusalToastDescription(first: Pick<RefusedEntry, 'op' | 'title'>): string {
  return `${recordName(first.op.table, first.title)}. Изменения сохранены на устройстве: их можно отправить снова или удалить в настройках.`;
}

/** The file's text: every refused operation with the backend's answer, in the order they were refused. */
export function refusedFileText(entries: readonly RefusedEntry[], savedAt: string): string {
  return JSON.stringify(
    { savedAt, refusals: entries.map((entry) => ({ status: entry.status, error: entry.error, refusedAt: entry.refusedAt, ops: [entry.op] })) },
    null,
    2,
  );
}
