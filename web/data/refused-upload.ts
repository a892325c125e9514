// What the user is told when the backend refuses a transaction for good, and the file of what was refused.
import type { UploadOperation } from './backend-api';

/** One refused request of a transaction: the backend's answer and the operations it refused. */
export type RefusedPart = { status: number; error: string; ops: UploadOperation[] };

/** The record a refusal is named by: the first refused operation's table and title. */
export type RefusedRecord = { table: string; title: string | null };

export type UploadRefusal = { parts: RefusedPart[]; record: RefusedRecord; otherRecords: number };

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

export const REFUSED_TITLE = 'Сервер отклонил изменения';
export const REFUSED_ACTION = 'Сохранить в файл';
export const REFUSED_FILE = 'refused-changes.json';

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

/** Distinct records (table and id) that the operations touch. */
export function countRecords(ops: readonly UploadOperation[]): number {
  return new Set(ops.map((op) => `${op.table}\u0000${op.id}`)).size;
}

export function refusalDescription(refusal: UploadRefusal): string {
  const { record } = refusal;
  const label = TABLE_LABELS[record.table] ?? record.table;
  const named = record.title ? `${label} «${record.title}»` : label;
  const more = refusal.otherRecords > 0 ? ` и ещё ${refusal.otherRecords}` : '';
  const reasons = [...new Set(refusal.parts.map((part) => part.error || `Сервер ответил ${part.status}`))].join('; ');
  return `${named}${more}: ${reasons}. Эти изменения не будут отправлены повторно.`;
}

/** The file's text: every refused request with its answer and operations, in queue order. */
export function refusalFileText(refusal: UploadRefusal, refusedAt: string): string {
  return JSON.stringify({ refusedAt, refusals: refusal.parts }, null, 2);
}
