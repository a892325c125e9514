// A select option cannot carry an empty value: the option that means
// "nothing chosen" carries this text and is stored as NULL.

export const NONE_VALUE = '__none__';

/** The select value of a stored reference: NONE_VALUE for NULL or empty text. */
export function toSelectValue(stored: string | null | undefined): string {
  return stored === null || stored === undefined || stored === '' ? NONE_VALUE : stored;
}

/** The stored value of a select value: NULL for NONE_VALUE. */
export function fromSelectValue(value: string): string | null {
  return value === NONE_VALUE ? null : value;
}
