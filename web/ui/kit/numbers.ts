// The one reader of numbers that users type: "1 234,5", "1 234.5", "-7".
// Spaces (no-break ones included) group digits; "," or "." is the decimal mark.

export const INVALID_NUMBER_MESSAGE = 'Введите число';

export type ParsedNumber =
  | { ok: true; value: number | null }
  | { ok: false; message: string };

const GROUP_SPACES = /[\s\u00a0\u202f\u2009]/g;
const PLAIN_DECIMAL = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)$/;

/** Empty text gives value null; a text that is no finite number is refused, never read as 0. */
export function parseUserNumber(text: string | null | undefined): ParsedNumber {
  const compact = (text ?? '').replace(GROUP_SPACES, '');
  if (compact === '') return { ok: true, value: null };
  const marks = compact.match(/[.,]/g) ?? [];
  if (marks.length > 1) return { ok: false, message: INVALID_NUMBER_MESSAGE };
  const normalised = compact.replace(',', '.');
  if (!PLAIN_DECIMAL.test(normalised)) return { ok: false, message: INVALID_NUMBER_MESSAGE };
  const value = Number(normalised);
  if (!Number.isFinite(value)) return { ok: false, message: INVALID_NUMBER_MESSAGE };
  return { ok: true, value: value === 0 ? 0 : value };
}
