// The month grid of the calendar and the placing of tasks on its days.
import { localDateText, parseInstant } from '../../kit/dates';
import { idListHas } from '../../../shared/id-list';
import type { CalendarTaskRow } from '../../../data/records/calendar';

export const WEEKDAY_LABELS = ['Пн', 'Вт', 'Ср', 'Чт', 'Пт', 'Сб', 'Вс'] as const;

export const MONTH_LABELS = [
  'Январь', 'Февраль', 'Март', 'Апрель', 'Май', 'Июнь', 'Июль', 'Август', 'Сентябрь', 'Октябрь', 'Ноябрь', 'Декабрь',
] as const;

export const PRIORITY_DOT_COLORS: Readonly<Record<string, string>> = {
  URGENT: 'bg-rose-500',
  HIGH: 'bg-amber-500',
  MEDIUM: 'bg-sky-500',
  LOW: 'bg-muted-foreground/40',
};

export const GRID_DAYS = 42;
export const DAY_TASKS_SHOWN = 3;

export function priorityDotColor(priority: string | null): string {
  return (priority && Object.hasOwn(PRIORITY_DOT_COLORS, priority) ? PRIORITY_DOT_COLORS[priority] : null) ?? PRIORITY_DOT_COLORS.MEDIUM;
}

/** The local calendar date of an instant, "yyyy-mm-dd". */
export const localDateKey = localDateText;

/** Local midnight of the first day of the month that holds `date`, shifted by `months`. */
export function monthStart(date: Date, months = 0): Date {
  return new Date(date.getFullYear(), date.getMonth() + months, 1);
}

export type CalendarGrid = { start: Date; end: Date; days: Date[] };

/**
 * Six weeks from the Monday on or before the first of the month. Every day is its own
 * local midnight (counted by calendar days, so a daylight-saving change moves nothing).
 */
export function calendarGrid(month: Date): CalendarGrid {
  const first = monthStart(month);
  const offset = (first.getDay() + 6) % 7;
  const day = (n: number) => new Date(first.getFullYear(), first.getMonth(), 1 - offset + n);
  return { start: day(0), end: day(GRID_DAYS), days: Array.from({ length: GRID_DAYS }, (_, n) => day(n)) };
}

export type PlaceOptions = { hideDone: boolean; mineOnly: boolean; userId: string };

/** The tasks of each local day, in deadline order, after the two toggles. */
export function placeTasks(tasks: readonly CalendarTaskRow[], options: PlaceOptions): Map<string, CalendarTaskRow[]> {
  const days = new Map<string, CalendarTaskRow[]>();
  for (const task of tasks) {
    if (options.hideDone && task.status === 'DONE') continue;
    // "Mine" is membership of the assignee list; without a user every task passes.
    if (options.mineOnly && options.userId !== '' && !idListHas(task.assigneeIds, options.userId)) continue;
    const due = parseInstant(task.dueDate);
    if (!due) continue;
    const key = localDateKey(due);
    const list = days.get(key);
    if (list) list.push(task);
    else days.set(key, [task]);
  }
  return days;
}
