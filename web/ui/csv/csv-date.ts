import { parseInstant, utcMidnight, validCalendarDate, type CalendarDate } from '../kit/dates';

const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const DAY_FIRST_DATE = /^(\d{1,2})\.(\d{1,2})\.(\d{4})$/;

function utcMidnightText(date: CalendarDate | null): string | null {
  return date ? utcMidnight(date).toISOString() : null;
}

/**
 * A date cell of an imported file as stored ISO UTC text: an ISO date, an ISO
 * date-time (without a zone it is local time) or DD.MM.YYYY. A date alone is UTC
 * midnight of that date. Anything else is null; the engine's lenient parser is never used.
 */
export function parseCsvDate(cell: string | null | undefined): string | null {
  const text = (cell ?? '').trim();
  if (text === '') return null;
  const iso = ISO_DATE.exec(text);
  if (iso) return utcMidnightText(validCalendarDate(Number(iso[1]), Number(iso[2]), Number(iso[3])));
  const dayFirst = DAY_FIRST_DATE.exec(text);
  if (dayFirst) {
    return utcMidnightText(validCalendarDate(Number(dayFirst[3]), Number(dayFirst[2]), Number(dayFirst[1])));
  }
  return parseInstant(text)?.toISOString() ?? null;
}
