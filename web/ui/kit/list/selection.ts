// Selections of list rows for bulk actions. A selection holds ids, also of rows
// that the filters hide now or that vanished, until it is cleared.

export type Selection = ReadonlySet<string>;

export function toggleSelected(selection: Selection, id: string): Set<string> {
  const next = new Set(selection);
  if (next.has(id)) next.delete(id);
  else next.add(id);
  return next;
}

/** At least one row is visible and every visible row is selected. */
export function allVisibleSelected(selection: Selection, visibleIds: readonly string[]): boolean {
  return visibleIds.length > 0 && visibleIds.every((id) => selection.has(id));
}

/** The select-all checkbox: clears everything when all visible rows are selected, else selects exactly the visible rows. */
export function toggleSelectAllVisible(selection: Selection, visibleIds: readonly string[]): Set<string> {
  return allVisibleSelected(selection, visibleIds) ? new Set() : new Set(visibleIds);
}
