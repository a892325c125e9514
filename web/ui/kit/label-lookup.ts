/** The table's own entry for a code, or undefined; inherited names such as "constructor" never match. */
export function ownEntry<V>(table: Readonly<Record<string, V>>, code: string): V | undefined {
  return Object.hasOwn(table, code) ? table[code] : undefined;
}

/** Label of a code: the table's label, the raw code when it has none, "—" when the code is missing. */
export function labelOf(table: Readonly<Record<string, string>>, code: string | null | undefined): string {
  if (code === null || code === undefined || code === '') return '—';
  return ownEntry(table, code) ?? code;
}
