import { useCallback, useMemo, useState } from 'react';
import { allVisibleSelected, presentSelection, toggleSelectAllVisible, toggleSelected } from './selection';

export type UseSelectionResult = {
  selected: ReadonlySet<string>;
  size: number;
  isSelected: (id: string) => boolean;
  toggle: (id: string) => void;
  allVisible: boolean;
  toggleAllVisible: () => void;
  clear: () => void;
  /** The ids in a stable array, for a bulk write. */
  ids: () => string[];
};

/**
 * `visibleIds`: the rows the filters show; `presentIds`: every row of the list's query. The count,
 * the checks and the bulk ids cover present rows only, so a row deleted meanwhile is neither
 * counted nor handed to a bulk action.
 */
export function useSelection(visibleIds: readonly string[], presentIds: readonly string[]): UseSelectionResult {
  const [stored, setStored] = useState<ReadonlySet<string>>(() => new Set());
  // Derived, not pruned: a row that leaves the query without being deleted (a deal that moves to
  // the other view of the board) is selected again when it comes back.
  const selected = useMemo(() => presentSelection(stored, presentIds), [stored, presentIds]);
  const toggle = useCallback((id: string) => setStored((current) => toggleSelected(current, id)), []);
  const clear = useCallback(() => setStored(new Set()), []);
  const toggleAllVisible = useCallback(
    () => setStored((current) => toggleSelectAllVisible(current, visibleIds)),
    [visibleIds],
  );
  return useMemo(
    () => ({
      selected,
      size: selected.size,
      isSelected: (id: string) => selected.has(id),
      toggle,
      allVisible: allVisibleSelected(selected, visibleIds),
      toggleAllVisible,
      clear,
      ids: () => [...selected],
    }),
    [selected, visibleIds, toggle, toggleAllVisible, clear],
  );
}
