import type { DashboardBounds } from '../../../data/records/dashboard';
import { localMidnightInDays, localMonthStartIso, parseInstant, todayLocalMidnightIso } from '../../kit/dates';

const DAY_MS = 86_400_000;

/** The dashboard's bounds for an instant (the caller passes the minute it is in). */
export function dashboardBounds(now: Date): DashboardBounds {
  return {
    monthStart: localMonthStartIso(now.getFullYear(), now.getMonth()),
    weekAgo: new Date(now.getTime() - 7 * DAY_MS).toISOString(),
    today: todayLocalMidnightIso(now),
    tomorrow: localMidnightInDays(1, now),
    weekAhead: new Date(now.getTime() + 7 * DAY_MS).toISOString(),
  };
}

/** The greeting by the device's local hour. */
export function greeting(hour: number): string {
  if (hour < 6) return 'Доброй ночи';
  if (hour < 12) return 'Доброе утро';
  if (hour < 18) return 'Добрый день';
  return 'Добрый вечер';
}

/** The percent null when the revenue is a sum past what a number holds, which tells nothing. */
export type GoalProgress = { percent: number | null; reached: boolean };

/** The month's revenue against the goal; null when no goal is set. */
export function goalProgress(revenue: number, goal: number): GoalProgress | null {
  if (!(goal > 0) || !Number.isFinite(goal)) return null;
  if (!Number.isFinite(revenue)) return { percent: null, reached: false };
  const percent = Math.min(100, Math.floor((revenue / goal) * 100 + 0.5));
  return { percent, reached: revenue >= goal };
}


/** "Вторник, 15 Декабря": the long Russian date with every word capitalised. */
export function headerDate(now: Date): string {
  return now.toLocaleDateString('ru-RU', { weekday: 'long', day: 'numeric', month: 'long' }).replace(/(^|[\s,])(\p{L})/gu, (_, before: string, letter: string) => before + letter.toUpperCase());
}

/** A due task is overdue when its deadline lies before today's local midnight. */
export function isTaskOverdue(dueDate: string | null, todayIso: string): boolean {
  const due = parseInstant(dueDate);
  const today = parseInstant(todayIso);
  return due !== null && today !== null && due.getTime() < today.getTime();
}

/** An expected close is late only once its UTC calendar day has ended. */
export function isCloseLate(expectedCloseAt: string | null, now: Date): boolean {
  const close = parseInstant(expectedCloseAt);
  if (close === null) return false;
  const dayEnd = Date.UTC(close.getUTCFullYear(), close.getUTCMonth(), close.getUTCDate(), 23, 59, 59, 999);
  return dayEnd < now.getTime();
}

/** A lead's line: its name, else its e-mail, else "Без имени". */
export function leadTitle(name: string | null, email: string | null): string {
  const shownName = name?.trim();
  if (shownName) return shownName;
  const shownEmail = email?.trim();
  return shownEmail ? shownEmail : 'Без имени';
}
