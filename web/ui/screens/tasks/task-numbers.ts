import { parseUserNumber, readFormNumber } from '../../kit/numbers';
import { plainNumberText } from '../../kit/plain-number';

export type ManualMinutes = { ok: true; minutes: number } | { ok: false };

/** Typed minutes rounded to whole minutes; refused when not a finite number or not above 0. */
export function parseManualMinutes(text: string): ManualMinutes {
  const parsed = parseUserNumber(text, 'minutes');
  if (!parsed.ok || parsed.value === null) return { ok: false };
  const minutes = Math.round(parsed.value);
  return minutes > 0 ? { ok: true, minutes } : { ok: false };
}

export const NEGATIVE_ESTIMATE_MESSAGE = 'Оценка не может быть отрицательной';

export type EstimateInput = { ok: true; value: number | null } | { ok: false; message: string };

/**
 * The estimate field: empty is no estimate; a typed text that is no number, or a negative one, is
 * refused. A field still showing `filledText` is the stored estimate, past any bound.
 */
export function parseEstimateHours(text: string, filledText?: string | null): EstimateInput {
  // Signed, so that a negative estimate gets its own message below.
  const parsed = readFormNumber(text, filledText, (typed) => parseUserNumber(typed, 'hours', { signed: true }));
  if (!parsed.ok) return { ok: false, message: parsed.message };
  if (parsed.value !== null && parsed.value < 0) return { ok: false, message: NEGATIVE_ESTIMATE_MESSAGE };
  return { ok: true, value: parsed.value };
}

/** The estimate as the form shows it: stored hours as plain decimal text, none as "". */
export function estimateText(stored: number | null | undefined): string {
  return plainNumberText(stored);
}
