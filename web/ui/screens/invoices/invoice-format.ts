import { parseInstant } from '../../kit/dates';

const dayMonthYear = new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'short', year: 'numeric' });

/** The local calendar date of a stored instant, "12 мар. 2026 г."; "—" when absent or unreadable. */
export function formatInvoiceDate(stored: string | null | undefined): string {
  const instant = parseInstant(stored);
  return instant ? dayMonthYear.format(instant) : '—';
}
