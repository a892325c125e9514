// Selections of list rows for bulk actions. A selection holds ids, also of rows that the filters
// hide now; ids of rows that are gone (deleted here, on another device or by sync) drop out.

export type Selection = ReadonlySet<string>;

export function toggleSelected(selection: Selection, id: string): Set<string> {
  const next = new Set(selection);
  if (next.has(id)) next.delete(id);
  else next.add(id);
  return next;
}

/** The selected ids whose rows are still present; the same set when all of them are. */
export function presentSelection(selection: Selection, presentIds: readonly string[]): Selection {
  if (selection.size === 0) return selection;
  const present = new Set(presentIds);
  let gone = false;
  for (const id of selection) gone = gone || !present.has(id);
  if (!gone) return selection;
  return new Set([...selection].filter((id) => present.has(id)));
}

/** At least one row is visible and every visible row is selected. */
export function allVisibleSelected(selection: Selection, visibleIds: readonly string[]): boolean {
  return visibleIds.length > 0 && visibleIds.every((id) => selection.has(id));
}

/** The select-all checkbox: clears everything when all visible rows are selected, else selects exactly the visible rows. */
export function toggleSelectAllVisible(selection: Selection, visibleIds: readonly string[]): Set<string> {
  return allVisibleSelected(selection, visibleIds) ? new Set() : new Set(visibleIds);
}
