// The kit's date field in the page: a text field that takes and shows dd.mm.yyyy, with a calendar
// beside it. The tests speak of dates as yyyy-mm-dd, the field's value.
import type { Locator } from 'playwright-core';

const ISO = /^(\d{4})-(\d{2})-(\d{2})$/;
const SHOWN = /^(\d{2})\.(\d{2})\.(\d{4})$/;

/** The text a user types for a yyyy-mm-dd date; the empty text stays empty. */
export function typedDate(iso: string): string {
  if (iso === '') return '';
  const match = ISO.exec(iso);
  if (!match) throw new Error(`not a yyyy-mm-dd date: ${iso}`);
  return `${match[3]}.${match[2]}.${match[1]}`;
}

/** Types a yyyy-mm-dd date (or clears the field) as a user would, then leaves the field. */
export async function fillDate(field: Locator, iso: string): Promise<void> {
  await field.fill(typedDate(iso));
  await field.blur();
}

/** The date the field shows, as yyyy-mm-dd; the empty text when it is empty; its text as it stands otherwise. */
export async function dateValue(field: Locator): Promise<string> {
  const text = await field.inputValue();
  const match = SHOWN.exec(text);
  return match ? `${match[3]}-${match[2]}-${match[1]}` : text;
}
