import type { MyDayBounds, MyTaskRow } from '../../../data/records/my-day';
import { localMidnightInDays, parseInstant } from '../../kit/dates';

const DAY_MS = 86_400_000;

/** My day's bounds for an instant (the caller passes the minute it is in). */
export function myDayBounds(now: Date): MyDayBounds {
  return {
    now: now.toISOString(),
    tomorrow: localMidnightInDays(1, now),
    weekAhead: new Date(now.getTime() + 7 * DAY_MS).toISOString(),
    weekAgo: new Date(now.getTime() - 7 * DAY_MS).toISOString(),
  };
}

export type MyDayTask = MyTaskRow & { overdue: boolean };

/** Overdue tasks first, then the rest; each group keeps the deadline order it came in. */
export function orderMyTasks(tasks: readonly MyTaskRow[], todayIso: string): MyDayTask[] {
  const today = parseInstant(todayIso)?.getTime() ?? Number.NEGATIVE_INFINITY;
  const marked = tasks.map((task) => {
    const due = parseInstant(task.dueDate);
    return { ...task, overdue: due !== null && due.getTime() < today };
  });
  return [...marked.filter((task) => task.overdue), ...marked.filter((task) => !task.overdue)];
}

// Formatters are made per call: they keep the time zone they were made in.
const TASK_DATE: Intl.DateTimeFormatOptions = { day: 'numeric', month: 'short' };
const REMINDER_TIME: Intl.DateTimeFormatOptions = { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' };

/** "14 дек."; "—" when missing or unreadable. */
export function formatTaskDate(stored: string | null): string {
  const instant = parseInstant(stored);
  return instant ? instant.toLocaleString('ru-RU', TASK_DATE) : '—';
}

/** "14 дек., 09:30"; "—" when missing or unreadable. */
export function formatReminderTime(stored: string | null): string {
  const instant = parseInstant(stored);
  return instant ? instant.toLocaleString('ru-RU', REMINDER_TIME) : '—';
}

/** Whether a stored instant lies before now; unreadable text never does. */
export function isPast(stored: string | null, now: Date): boolean {
  const instant = parseInstant(stored);
  return instant !== null && instant.getTime() < now.getTime();
}

/** Whole days from a stored instant to now; 0 when missing or unreadable. */
export function daysAgo(stored: string | null, now: Date): number {
  const instant = parseInstant(stored);
  if (instant === null) return 0;
  return Math.max(0, Math.floor((now.getTime() - instant.getTime()) / DAY_MS));
}
