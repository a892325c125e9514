// The text form of a date field: dd.mm.yyyy, as Russian users write dates. The field's value stays
// the date-only form (yyyy-mm-dd or empty) that the stored-value helpers read and write.
import { parseDateOnly, validCalendarDate, type CalendarDate } from './dates';

export const DATE_TEXT_PLACEHOLDER = 'дд.мм.гггг';
export const DATE_FORMAT_MESSAGE = 'Введите дату в виде дд.мм.гггг';
export const NO_SUCH_DATE_MESSAGE = 'Такой даты нет';

// Day, month and a four-digit year, with dots, slashes, dashes or blanks between; or eight digits.
const SEPARATED = /^(\d{1,2})[./\-\s]+(\d{1,2})[./\-\s]+(\d{4})$/;
const COMPACT = /^(\d{2})(\d{2})(\d{4})$/;

const pad = (n: number, width = 2) => String(n).padStart(width, '0');

/** The shown text of a field value: "29.12.2026" for "2026-12-29"; empty for none or a value that is no date. */
export function formatDateText(value: string): string {
  const date = parseDateOnly(value);
  return date ? `${pad(date.day)}.${pad(date.month)}.${pad(date.year, 4)}` : '';
}

export type ParsedDateText = { ok: true; value: string } | { ok: false; message: string };

/** A typed text as a field value: blank gives the empty value; text that is no real date is refused. */
export function parseDateText(text: string): ParsedDateText {
  const trimmed = text.trim();
  if (trimmed === '') return { ok: true, value: '' };
  const match = SEPARATED.exec(trimmed) ?? COMPACT.exec(trimmed);
  if (!match) return { ok: false, message: DATE_FORMAT_MESSAGE };
  const date = validCalendarDate(Number(match[3]), Number(match[2]), Number(match[1]));
  return date ? { ok: true, value: dateValueOf(date) } : { ok: false, message: NO_SUCH_DATE_MESSAGE };
}

export function dateValueOf(date: CalendarDate): string {
  return `${pad(date.year, 4)}-${pad(date.month)}-${pad(date.day)}`;
}

/** The calendar's day (a local Date at midnight) of a field value; undefined for none. */
export function calendarDayOf(value: string): Date | undefined {
  const date = parseDateOnly(value);
  if (!date) return undefined;
  const day = new Date(2000, 0, 1);
  day.setFullYear(date.year, date.month - 1, date.day);
  return day;
}

/** The field value of a day chosen in the calendar (its local calendar date). */
export function valueOfCalendarDay(day: Date): string {
  return dateValueOf({ year: day.getFullYear(), month: day.getMonth() + 1, day: day.getDate() });
}
