// The choices of a record picker: fixed entries ("— без компании —", "Все проекты"…), then the
// records. A stored value that names no record is offered by neither: the picker keeps it unshown.

export type RecordOption = { value: string; label: string };

/**
 * The text a label is compared in: lower case, Cyrillic included, so "ромашка" finds "РОМАШКА".
 * Russian has no casing rules of its own, and the plain mapping is many times quicker over a table.
 */
export function searchFold(text: string): string {
  return text.toLowerCase();
}

/** Choices read by position, so that a list of a whole table is never copied to be shown. */
export type ChoiceList = { readonly count: number; at: (index: number) => RecordOption };

/**
 * Where `value` lies among the fixed choices and then the records, or -1. Found once per value
 * and list of records; the picker shows the choice and starts its highlight from it.
 */
export function choicePosition(fixed: readonly RecordOption[], records: readonly RecordOption[], value: string): number {
  const inFixed = fixed.findIndex((option) => option.value === value);
  if (inFixed >= 0) return inFixed;
  const inRecords = records.findIndex((option) => option.value === value);
  return inRecords < 0 ? -1 : fixed.length + inRecords;
}

/** The fixed choices, then the records. */
export function choiceList(fixed: readonly RecordOption[], records: readonly RecordOption[]): ChoiceList {
  return {
    count: fixed.length + records.length,
    at: (index) => (index < fixed.length ? fixed[index] : records[index - fixed.length]),
  };
}

// The folded labels of each list of records, made on its first search and dropped with the list,
// so a keystroke costs one pass of `includes` and a new query result is folded again.
const foldedLists = new WeakMap<readonly RecordOption[], readonly string[]>();

function foldedLabels(records: readonly RecordOption[]): readonly string[] {
  let folded = foldedLists.get(records);
  if (folded === undefined) {
    folded = records.map((option) => searchFold(option.label));
    foldedLists.set(records, folded);
  }
  return folded;
}

/** The choices of `choiceList(fixed, records)` whose label holds the typed text, in their order. */
export function matchingChoices(fixed: readonly RecordOption[], records: readonly RecordOption[], query: string): RecordOption[] {
  const needle = searchFold(query.trim());
  const holds = (option: RecordOption) => searchFold(option.label).includes(needle);
  const found = fixed.filter(holds);
  const folded = foldedLabels(records);
  for (let index = 0; index < records.length; index += 1) if (folded[index].includes(needle)) found.push(records[index]);
  return found;
}

/**
 * The position of `value` in `list`, or -1: `hint`, where it was a moment ago, is tried first, so
 * following the highlight through a table costs nothing while the list stays the same.
 */
export function positionOf(list: ChoiceList, value: string, hint: number): number {
  if (hint >= 0 && hint < list.count && list.at(hint).value === value) return hint;
  for (let index = 0; index < list.count; index += 1) if (list.at(index).value === value) return index;
  return -1;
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
