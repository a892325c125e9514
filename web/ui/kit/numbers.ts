// The one reader of numbers that users type: "1 234,5", "1 234.5", "-7".
// Spaces (no-break ones included) group digits; "," or "." is the decimal mark.
// Every field reads its number as one kind, and each kind has a bound, so no typed figure
// can overflow a sum or a product into Infinity.

export const INVALID_NUMBER_MESSAGE = 'Введите число';

/**
 * Largest value of each kind:
 * - money (budgets, prices, rates, payments): a trillion roubles, far above any real deal;
 *   a line at the largest price times the largest quantity (1e18) still sums finitely;
 * - quantity (lines of invoices and estimates): a million;
 * - minutes (time entries): ten years of minutes; hours (estimates): ten years of hours;
 * - days (reminder delays): a hundred years;
 * - percent: 100;
 * - number (custom fields of any meaning): 1e15, within the integers a double holds exactly.
 */
export const NUMBER_BOUNDS = {
  money: 1e12,
  quantity: 1e6,
  minutes: 10 * 365 * 24 * 60,
  hours: 10 * 365 * 24,
  days: 100 * 365,
  percent: 100,
  number: 1e15,
} as const;

export type NumberKind = keyof typeof NUMBER_BOUNDS;

/** A kind is read from 0 up to its bound; a signed field also takes down to minus the bound. */
export type NumberReadOptions = { signed?: boolean };

export type ParsedNumber =
  | { ok: true; value: number | null }
  | { ok: false; message: string };

const GROUP_SPACES = /[\s\u00a0\u202f\u2009]/g;
const PLAIN_DECIMAL = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)$/;
const groupedNumber = new Intl.NumberFormat('ru-RU', { maximumFractionDigits: 0 });

export const numberTooLargeMessage = (kind: NumberKind) => `Введите число не больше ${groupedNumber.format(NUMBER_BOUNDS[kind])}`;

export function numberTooSmallMessage(kind: NumberKind, options: NumberReadOptions = {}): string {
  return options.signed ? `Введите число не меньше ${groupedNumber.format(-NUMBER_BOUNDS[kind])}` : 'Введите число не меньше 0';
}

/**
 * Empty text gives value null; a text that is no finite number is refused, never read as 0,
 * and so is a number past the kind's bound or, unless signed, below 0.
 */
export function parseUserNumber(text: string | null | undefined, kind: NumberKind, options: NumberReadOptions = {}): ParsedNumber {
  const compact = (text ?? '').replace(GROUP_SPACES, '');
  if (compact === '') return { ok: true, value: null };
  const marks = compact.match(/[.,]/g) ?? [];
  if (marks.length > 1) return { ok: false, message: INVALID_NUMBER_MESSAGE };
  const normalised = compact.replace(',', '.');
  if (!PLAIN_DECIMAL.test(normalised)) return { ok: false, message: INVALID_NUMBER_MESSAGE };
  const value = Number(normalised);
  if (!Number.isFinite(value)) return { ok: false, message: INVALID_NUMBER_MESSAGE };
  const bound = NUMBER_BOUNDS[kind];
  if (value > bound) return { ok: false, message: numberTooLargeMessage(kind) };
  if (value < (options.signed ? -bound : 0)) return { ok: false, message: numberTooSmallMessage(kind, options) };
  return { ok: true, value: value === 0 ? 0 : value };
}

/**
 * A number field of an edit form. While it still shows the text it was filled with, it reads as the
 * stored number itself, checked against no bound: bounds are for what users type, and a stored
 * value past one (synced from elsewhere) must not block the save of another field. Any other text
 * is read by `read`. Fields are filled with `plainNumberText`, whose text reads back exactly.
 */
export function readFormNumber(text: string, filledText: string | null | undefined, read: (text: string) => ParsedNumber): ParsedNumber {
  if (typeof filledText === 'string' && text === filledText) {
    const trimmed = text.trim();
    if (trimmed === '') return { ok: true, value: null };
    const stored = Number(trimmed);
    if (Number.isFinite(stored)) return { ok: true, value: stored };
  }
  return read(text);
}
