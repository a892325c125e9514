import { localNoonInDays } from '../../kit/dates';

export type DueDateShift = { label: string; days: number };

export const DUE_DATE_SHIFTS: readonly DueDateShift[] = [
  { label: 'Сегодня', days: 0 },
  { label: 'Завтра', days: 1 },
  { label: '+ неделя', days: 7 },
];

/** Noon of the target day: far from both midnights, so no zone or daylight-saving change moves the date. */
export function shiftedDueDate(shift: DueDateShift, now: Date = new Date()): string {
  return localNoonInDays(shift.days, now);
}

export function shiftSuccessText(shift: DueDateShift): string {
  return `Дедлайн: ${shift.label.toLowerCase()}`;
}
