// The choices of a record picker: fixed entries ("— без компании —", "Все проекты"…), then the
// records, then a stored value that no longer names a record, so an edit never drops it unseen.

export type RecordOption = { value: string; label: string };

/** Every choice the picker offers for `value`: the fixed ones, the records, and `value` itself when neither holds it. */
export function pickerOptions(fixed: readonly RecordOption[], records: readonly RecordOption[], value: string): RecordOption[] {
  const all = fixed.length === 0 ? records.slice() : [...fixed, ...records];
  if (value !== '' && !all.some((option) => option.value === value)) all.push({ value, label: value });
  return all;
}

/**
 * The text a label is compared in: lower case, Cyrillic included, so "ромашка" finds "РОМАШКА".
 * Russian has no casing rules of its own, and the plain mapping is many times quicker over a table.
 */
export function searchFold(text: string): string {
  return text.toLowerCase();
}

/**
 * The choices whose label holds the typed text, in their order. `folded` holds the labels already
 * folded, computed once per list rather than per keystroke.
 */
export function matchingOptions(all: readonly RecordOption[], folded: readonly string[], query: string): readonly RecordOption[] {
  const needle = searchFold(query.trim());
  if (needle === '') return all;
  return all.filter((_, index) => folded[index].includes(needle));
}

/** The index a key moves the highlight to, within `count` choices; null for a key that does not move it. */
export function steppedIndex(key: string, current: number, count: number, page: number): number | null {
  if (count === 0) return null;
  const last = count - 1;
  switch (key) {
    case 'ArrowDown':
      return current < 0 ? 0 : Math.min(current + 1, last);
    case 'ArrowUp':
      return current < 0 ? last : Math.max(current - 1, 0);
    case 'PageDown':
      return Math.min(Math.max(current, 0) + page, last);
    case 'PageUp':
      return Math.max(current - page, 0);
    default:
      return null;
  }
}

/** Choices of rows shown by their name; `unnamed` stands for a row without one. */
export function namedOptions(rows: readonly { id: string; name: string | null }[], unnamed: string): RecordOption[] {
  return rows.map((row) => ({ value: row.id, label: row.name ?? unnamed }));
}

/** A row's name as its choice's text, "Без названия" for a row without one. */
export function nameOrUntitled(row: { name: string | null }): string {
  return row.name ?? 'Без названия';
}

/** A row's name as its choice's text, empty for a row without one. */
export function nameOrEmpty(row: { name: string | null }): string {
  return row.name ?? '';
}
