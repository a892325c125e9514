import { TASK_STATUSES, TASK_STATUS_LABELS, isTaskStatus, type TaskStatus } from '../../kit/task-codes';
import { parseUserNumber } from '../../kit/numbers';
import { readDeviceValue, writeDeviceValue, type DeviceStorage } from '../../kit/list/device-storage';

export const BOARD_COLUMNS_KEY = 'norvane.tasks.columns';

export type BoardColumn = {
  code: TaskStatus;
  label: string;
  color: string;
  hidden: boolean;
  limit: number | null;
};

export const FALLBACK_COLUMN_COLOR = '#94a3b8';

export const DEFAULT_COLUMN_COLORS: Readonly<Record<TaskStatus, string>> = {
  TODO: '#94a3b8',
  IN_PROGRESS: '#3b82f6',
  IN_REVIEW: '#f59e0b',
  DONE: '#10b981',
};

const COLOR_PATTERN = /^#[0-9a-fA-F]{6}$/;

function defaultColumn(code: TaskStatus): BoardColumn {
  return { code, label: TASK_STATUS_LABELS[code], color: DEFAULT_COLUMN_COLORS[code] ?? FALLBACK_COLUMN_COLOR, hidden: false, limit: null };
}

export function defaultBoardColumns(): BoardColumn[] {
  return TASK_STATUSES.map(defaultColumn);
}

function repairLimit(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) && value >= 1 ? Math.trunc(value) : null;
}

function repairColumn(code: TaskStatus, entry: Record<string, unknown>): BoardColumn {
  const { label, color, hidden, limit } = entry;
  return {
    code,
    label: typeof label === 'string' && label.trim() !== '' ? label : TASK_STATUS_LABELS[code],
    color: typeof color === 'string' && COLOR_PATTERN.test(color) ? color : DEFAULT_COLUMN_COLORS[code],
    hidden: hidden === true,
    limit: repairLimit(limit),
  };
}

/** Exactly one column per status: stored entries in stored order, then the missing ones by default. */
export function repairBoardColumns(stored: unknown): BoardColumn[] {
  if (!Array.isArray(stored)) return defaultBoardColumns();
  const seen = new Set<TaskStatus>();
  const columns: BoardColumn[] = [];
  for (const entry of stored) {
    if (typeof entry !== 'object' || entry === null || Array.isArray(entry)) continue;
    const record = entry as Record<string, unknown>;
    const code = record.code === undefined || record.code === null ? '' : String(record.code);
    if (!isTaskStatus(code) || seen.has(code)) continue;
    seen.add(code);
    columns.push(repairColumn(code, record));
  }
  for (const code of TASK_STATUSES) if (!seen.has(code)) columns.push(defaultColumn(code));
  return columns;
}

export function loadBoardColumns(storage?: DeviceStorage | null): BoardColumn[] {
  const text = readDeviceValue(BOARD_COLUMNS_KEY, storage);
  if (text === null) return defaultBoardColumns();
  try {
    return repairBoardColumns(JSON.parse(text));
  } catch {
    return defaultBoardColumns();
  }
}

/** Stores the list; a failing storage is ignored, the caller keeps using the list. */
export function saveBoardColumns(columns: readonly BoardColumn[], storage?: DeviceStorage | null): void {
  const plain = columns.map(({ code, label, color, hidden, limit }) => ({ code, label, color, hidden, limit }));
  writeDeviceValue(BOARD_COLUMNS_KEY, JSON.stringify(plain), storage);
}

/** The dialog's working list in stored form: blank labels become the standard ones. */
export function normaliseBoardColumns(columns: readonly BoardColumn[]): BoardColumn[] {
  return repairBoardColumns(columns);
}

/** The limit field's text read as users' numbers are, its fraction dropped: at least 1, else no limit. */
export function parseColumnLimit(text: string): number | null {
  const parsed = parseUserNumber(text, 'quantity');
  if (!parsed.ok || parsed.value === null) return null;
  const limit = Math.trunc(parsed.value);
  return limit >= 1 ? limit : null;
}

/** Swaps the column at `index` with its neighbour `offset` (−1 up, +1 down) rows away. */
export function moveBoardColumn(columns: readonly BoardColumn[], index: number, offset: -1 | 1): BoardColumn[] {
  const target = index + offset;
  if (index < 0 || index >= columns.length || target < 0 || target >= columns.length) return [...columns];
  const next = [...columns];
  [next[index], next[target]] = [next[target], next[index]];
  return next;
}

export function visibleBoardColumns(columns: readonly BoardColumn[]): BoardColumn[] {
  return columns.filter((column) => !column.hidden);
}

/** More tasks than the limit: the column is marked, never closed. */
export function isOverLimit(column: BoardColumn, count: number): boolean {
  return column.limit !== null && count > column.limit;
}

/** The head count: "3", or "3/5" with a limit. */
export function columnCountText(column: BoardColumn, count: number): string {
  return column.limit === null ? String(count) : `${count}/${column.limit}`;
}
