// Date-only values and stored instants. Task deadlines and invoice dates are
// stored as the instant of local midnight of the chosen date and edited as the
// local calendar date of that instant. Outside text is parsed here by pattern,
// never by the engine's lenient Date parser (and never new Date("YYYY-MM-DD"),
// which is UTC midnight). Text that does not parse counts as absent.

const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;
const DATE_TIME =
  /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?\s*(?:(Z)|([+-])(\d{2}):?(\d{2})?)?$/i;

export type CalendarDate = { year: number; month: number; day: number };

function daysInMonth(year: number, month: number): number {
  if (month === 2) return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0 ? 29 : 28;
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

export function validCalendarDate(year: number, month: number, day: number): CalendarDate | null {
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  return { year, month, day };
}

/** A yyyy-mm-dd text as a calendar date, or null when it is no real date. */
export function parseDateOnly(text: string | null | undefined): CalendarDate | null {
  const match = DATE_ONLY.exec((text ?? '').trim());
  if (!match) return null;
  return validCalendarDate(Number(match[1]), Number(match[2]), Number(match[3]));
}

/** Local time of a calendar date; setFullYear keeps years below 100 as they are. */
export function localDateTime(date: CalendarDate, hours = 0, minutes = 0, seconds = 0, ms = 0): Date {
  const result = new Date(2000, 0, 1);
  result.setFullYear(date.year, date.month - 1, date.day);
  result.setHours(hours, minutes, seconds, ms);
  return result;
}

/** UTC midnight of a calendar date. */
export function utcMidnight(date: CalendarDate): Date {
  const result = new Date(0);
  result.setUTCFullYear(date.year, date.month - 1, date.day);
  return result;
}

// The form every instant is written in (toISOString): read by position, since lists of thousands of
// rows read one per row. Other forms take the general pattern.
const STORED_INSTANT = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;

function digitsAt(text: string, from: number, count: number): number {
  let value = 0;
  for (let i = from; i < from + count; i += 1) value = value * 10 + text.charCodeAt(i) - 48;
  return value;
}

function storedInstant(text: string): Date | null {
  const date = validCalendarDate(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
  const hours = digitsAt(text, 11, 2);
  const minutes = digitsAt(text, 14, 2);
  const seconds = digitsAt(text, 17, 2);
  if (!date || hours > 23 || minutes > 59 || seconds > 59) return null;
  const utc = utcMidnight(date);
  utc.setUTCHours(hours, minutes, seconds, digitsAt(text, 20, 3));
  return utc;
}

/**
 * A stored instant: ISO-8601 date-time with "T" or a blank, optional seconds and
 * fraction, and "Z", an offset, or no zone (local time). A date alone is UTC
 * midnight, as in ISO-8601 and the engine. Anything else gives null.
 */
export function parseInstant(text: string | null | undefined): Date | null {
  if (typeof text !== 'string') return null;
  if (STORED_INSTANT.test(text)) return storedInstant(text);
  const trimmed = text.trim();
  const dateOnly = parseDateOnly(trimmed);
  if (dateOnly) return utcMidnight(dateOnly);
  const m = DATE_TIME.exec(trimmed);
  if (!m) return null;
  const date = validCalendarDate(Number(m[1]), Number(m[2]), Number(m[3]));
  const hours = Number(m[4]);
  const minutes = Number(m[5]);
  const seconds = m[6] === undefined ? 0 : Number(m[6]);
  const ms = m[7] === undefined ? 0 : Number(m[7].slice(0, 3).padEnd(3, '0'));
  if (!date || hours > 23 || minutes > 59 || seconds > 59) return null;
  if (m[8] === undefined && m[9] === undefined) return localDateTime(date, hours, minutes, seconds, ms);
  let offsetMinutes = 0;
  if (m[9] !== undefined) {
    const offsetHours = Number(m[10]);
    const offsetRest = m[11] === undefined ? 0 : Number(m[11]);
    if (offsetHours > 23 || offsetRest > 59) return null;
    offsetMinutes = (m[9] === '-' ? -1 : 1) * (offsetHours * 60 + offsetRest);
  }
  const utc = utcMidnight(date);
  utc.setUTCHours(hours, minutes, seconds, ms);
  return new Date(utc.getTime() - offsetMinutes * 60_000);
}

const pad = (n: number, width = 2) => String(n).padStart(width, '0');

/** The local calendar date of an instant as yyyy-mm-dd. */
export function localDateText(instant: Date): string {
  return `${pad(instant.getFullYear(), 4)}-${pad(instant.getMonth() + 1)}-${pad(instant.getDate())}`;
}

/** The value of a date field for a stored date or instant; "" for none or for text that does not parse. */
export function dateInputValue(stored: string | null | undefined): string {
  if (typeof stored !== 'string') return '';
  const trimmed = stored.trim();
  if (trimmed === '') return '';
  if (parseDateOnly(trimmed)) return trimmed;
  const instant = parseInstant(trimmed);
  return instant ? localDateText(instant) : '';
}

/** The stored form of a date field value: ISO UTC text of local midnight on that date; null for none. */
export function localMidnightIso(value: string | null | undefined): string | null {
  const date = parseDateOnly(value);
  return date ? localDateTime(date).toISOString() : null;
}

function localDayAfter(now: Date, days: number, hours: number): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + days, hours, 0, 0, 0);
}

/** Local midnight of the day that lies `days` days after today, as ISO UTC text. */
export function localMidnightInDays(days: number, now: Date = new Date()): string {
  return localDayAfter(now, days, 0).toISOString();
}

/** Today's local midnight as ISO UTC text: the bound of "today" and of overdue deadlines. */
export function todayLocalMidnightIso(now: Date = new Date()): string {
  return localMidnightInDays(0, now);
}

/** 12:00 local time on the day that lies `days` days after today, as ISO UTC text. */
export function localNoonInDays(days: number, now: Date = new Date()): string {
  return localDayAfter(now, days, 12).toISOString();
}

/** 00:00 local time on the first day of a month (monthIndex 0-11, may run over), as ISO UTC text. */
export function localMonthStartIso(year: number, monthIndex: number): string {
  return new Date(year, monthIndex, 1).toISOString();
}

/** The date field value of a stored UTC-midnight date (deals' expected close): its UTC calendar date; "" when it does not parse. */
export function utcDateInputValue(stored: string | null | undefined): string {
  if (typeof stored !== 'string') return '';
  const head = stored.trim().slice(0, 10);
  return parseDateOnly(head) ? head : '';
}

/** The stored form of a UTC-midnight date field: "YYYY-MM-DDT00:00:00.000Z"; null for none. */
export function utcMidnightIso(value: string | null | undefined): string | null {
  const date = parseDateOnly(value);
  return date ? utcMidnight(date).toISOString() : null;
}
