// Pure rules of the timesheets tab: the day of an entry, the period filter, the groups and the CSV rows.
import { localDateTime, parseDateOnly, parseInstant } from '../../kit/dates';
import { parseUserNumber } from '../../kit/numbers';
import { plainNumberText } from '../../kit/plain-number';
import type { TimeEntryRow } from '../../../data/records/time-entries';

export type TimesheetPeriod = '7' | '30' | 'all';
export type TimesheetGrouping = 'day' | 'project';

export const TIMESHEET_PERIODS: readonly { key: TimesheetPeriod; label: string; days: number | null }[] = [
  { key: '7', label: '7 дней', days: 7 },
  { key: '30', label: '30 дней', days: 30 },
  { key: 'all', label: 'Всё', days: null },
];

export const NO_DAY = '—';
const NO_DATE_HEADING = 'Без даты';
export const NO_PROJECT = 'Без проекта';

type EntryTimes = Pick<TimeEntryRow, 'startedAt' | 'createdAt'>;

/** The entry's start: `startedAt`, else `createdAt`, else "". */
export function timeEntryStart(entry: EntryTimes): string {
  return entry.startedAt || entry.createdAt || '';
}

/** The UTC date of the start (the chosen date for manual entries, which start at noon UTC), or "—". */
export function timeEntryDay(entry: EntryTimes): string {
  const start = timeEntryStart(entry);
  return start === '' ? NO_DAY : start.slice(0, 10);
}

const DAY_FORMAT_OPTIONS: Intl.DateTimeFormatOptions = { weekday: 'short', day: 'numeric', month: 'long' };

/** "пн, 14 декабря" for a day; "Без даты" for "—" and for text that is no date. */
export function formatTimesheetDay(day: string): string {
  const date = parseDateOnly(day);
  if (!date) return NO_DATE_HEADING;
  try {
    // A formatter per call: it takes the zone that is current now.
    return new Intl.DateTimeFormat('ru-RU', DAY_FORMAT_OPTIONS).format(localDateTime(date));
  } catch {
    return NO_DATE_HEADING;
  }
}

/** Every word's first letter in upper case: the day headings. */
export function capitalizeWords(text: string): string {
  return text.replace(/(^|[\s,])(\p{L})/gu, (_, before: string, letter: string) => before + letter.toUpperCase());
}


/** The heading of a day group: "Пн, 14 Декабря"; "Без даты" as it is, not capitalised word by word. */
export function timesheetDayHeading(day: string): string {
  const text = formatTimesheetDay(day);
  return text === NO_DATE_HEADING ? text : capitalizeWords(text);
}

/** Entries of the period: with no bound all pass, and so does an entry whose start is no readable instant. */
export function entriesInPeriod<Row extends EntryTimes>(entries: readonly Row[], period: TimesheetPeriod, nowMs: number): Row[] {
  const days = TIMESHEET_PERIODS.find((p) => p.key === period)?.days ?? null;
  if (days === null) return [...entries];
  const bound = nowMs - days * 86_400_000;
  return entries.filter((entry) => {
    const start = parseInstant(timeEntryStart(entry));
    return start === null || start.getTime() >= bound;
  });
}

const seconds = (entry: Pick<TimeEntryRow, 'durationSeconds'>) =>
  typeof entry.durationSeconds === 'number' && Number.isFinite(entry.durationSeconds) ? entry.durationSeconds : 0;

export function totalSeconds(entries: readonly Pick<TimeEntryRow, 'durationSeconds'>[]): number {
  return entries.reduce((sum, entry) => sum + seconds(entry), 0);
}

export type DayGroup<Row> = { day: string; seconds: number; entries: Row[] };

/** Groups by day in order of first entry (newest first in query order), "—" last. */
export function groupByDay<Row extends TimeEntryRow>(entries: readonly Row[]): DayGroup<Row>[] {
  const groups = new Map<string, DayGroup<Row>>();
  for (const entry of entries) {
    const day = timeEntryDay(entry);
    let group = groups.get(day);
    if (!group) {
      group = { day, seconds: 0, entries: [] };
      groups.set(day, group);
    }
    group.entries.push(entry);
    group.seconds += seconds(entry);
  }
  const list = [...groups.values()];
  return [...list.filter((g) => g.day !== NO_DAY), ...list.filter((g) => g.day === NO_DAY)];
}

export type ProjectGroup = { name: string; seconds: number; share: number };

/** Groups by project name ("Без проекта" without one), most seconds first, ties in first-seen order. */
export function groupByProject(entries: readonly TimeEntryRow[]): ProjectGroup[] {
  const sums = new Map<string, number>();
  for (const entry of entries) {
    const name = entry.projectName ?? NO_PROJECT;
    sums.set(name, (sums.get(name) ?? 0) + seconds(entry));
  }
  const total = totalSeconds(entries);
  return [...sums.entries()]
    .map(([name, sum]) => ({ name, seconds: sum, share: total > 0 ? Math.round((sum / total) * 100) : 0 }))
    .sort((a, b) => b.seconds - a.seconds);
}

export const TIMESHEET_CSV_COLUMNS = [
  { key: 'date', label: 'Дата' },
  { key: 'task', label: 'Задача' },
  { key: 'project', label: 'Проект' },
  { key: 'hours', label: 'Часы' },
  { key: 'description', label: 'Описание' },
];

export const timesheetCsvFile = (period: TimesheetPeriod) => `timesheets-${period}.csv`;

export function timesheetCsvRows(entries: readonly TimeEntryRow[]) {
  return entries.map((entry) => ({
    date: timeEntryDay(entry),
    task: entry.taskTitle ?? '',
    project: entry.projectName ?? '',
    hours: (seconds(entry) / 3600).toFixed(2),
    description: entry.description ?? '',
  }));
}

/** A refused field carries the number reader's message; blank text and too few minutes carry none. */
export type MinutesResult = { ok: true; minutes: number } | { ok: false; message: string | null };

/** Whole minutes of a minutes field; blank, junk, values past the bound and values below `min` are refused. */
export function readMinutes(text: string, min: number): MinutesResult {
  if (text.trim() === '') return { ok: false, message: null };
  const parsed = parseUserNumber(text, 'minutes');
  if (!parsed.ok) return { ok: false, message: parsed.message };
  if (parsed.value === null) return { ok: false, message: null };
  const minutes = Math.round(parsed.value);
  return minutes >= min ? { ok: true, minutes } : { ok: false, message: null };
}

/** The minutes field of an entry being edited. */
export const minutesText = (durationSeconds: number | null) => plainNumberText(Math.round((durationSeconds ?? 0) / 60));

/**
 * The seconds an edit stores: the stored seconds while the minutes field still shows them
 * (a description edit must not round a 20-second entry to 0), else the minutes × 60.
 */
export function editedSeconds(stored: number | null, text: string): number | null {
  if (text.trim() === minutesText(stored)) return stored ?? 0;
  const read = readMinutes(text, 0);
  return read.ok ? read.minutes * 60 : null;
}

/** The stored start of a manual entry for a chosen date: noon UTC of that date; null without a real date. */
export function manualEntryStart(date: string): string | null {
  return parseDateOnly(date) ? `${date}T12:00:00.000Z` : null;
}
