import { parseInstant } from '../../kit/dates';

export type ReminderPreset = { minutes: number; label: string };

export const REMINDER_PRESETS: readonly ReminderPreset[] = [
  { minutes: 0, label: 'Во время' },
  { minutes: 5, label: 'За 5 мин' },
  { minutes: 60, label: 'За 1 час' },
  { minutes: 1440, label: 'За 1 день' },
  { minutes: 2880, label: 'За 2 дня' },
  { minutes: 4320, label: 'За 3 дня' },
];

export const REPEAT_NONE = 'none';

export const REMINDER_REPEATS: readonly { value: string; label: string }[] = [
  { value: REPEAT_NONE, label: 'Один раз' },
  { value: 'HOURLY', label: 'Каждый час' },
  { value: 'DAILY', label: 'Каждый день' },
  { value: 'WEEKLY', label: 'Каждую неделю' },
];

export function reminderLeadLabel(minutes: number): string {
  return REMINDER_PRESETS.find((preset) => preset.minutes === minutes)?.label ?? `за ${minutes} мин`;
}

const two = (n: number) => String(n).padStart(2, '0');

/** "09.05 14:30" in local time; "—" for text that is no instant. */
export function formatReminderTime(iso: string | null | undefined): string {
  const instant = parseInstant(iso);
  if (!instant) return '—';
  return `${two(instant.getDate())}.${two(instant.getMonth() + 1)} ${two(instant.getHours())}:${two(instant.getMinutes())}`;
}

/** The value of a local date-and-time field as ISO UTC text; null when empty or not a date-time. */
export function datetimeLocalToIso(value: string | null | undefined): string | null {
  const text = (value ?? '').trim();
  if (!/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d+)?)?$/.test(text)) return null;
  return parseInstant(text)?.toISOString() ?? null;
}

/** The deadline as an instant; a deadline that does not parse counts as none. */
export function reminderDeadline(dueDate: string | null | undefined): Date | null {
  return parseInstant(dueDate);
}

/** When a preset reminds for this deadline; null without a usable deadline. */
export function presetRemindAt(dueDate: string | null | undefined, minutes: number): string | null {
  const deadline = reminderDeadline(dueDate);
  return deadline ? new Date(deadline.getTime() - minutes * 60_000).toISOString() : null;
}

/** Lead minutes to reminder id; of two rows with the same minutes the later one (in list order) wins. */
export function presetReminderIds(rows: readonly { id: string; leadMinutes: number | null }[]): Map<number, string> {
  const map = new Map<number, string>();
  for (const row of rows) if (row.leadMinutes !== null && row.leadMinutes !== undefined) map.set(row.leadMinutes, row.id);
  return map;
}

export function repeatSelectValue(stored: string | null | undefined): string {
  return stored ? stored : REPEAT_NONE;
}

export function repeatStoredValue(value: string): string | null {
  return value === REPEAT_NONE ? null : value;
}

/** A stored repeat code outside the table still needs an entry in the select. */
export function repeatOptions(stored: string | null | undefined): readonly { value: string; label: string }[] {
  if (!stored || REMINDER_REPEATS.some((repeat) => repeat.value === stored)) return REMINDER_REPEATS;
  return [...REMINDER_REPEATS, { value: stored, label: stored }];
}
