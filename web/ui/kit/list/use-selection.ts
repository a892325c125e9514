import { useCallback, useMemo, useState } from 'react';
import { allVisibleSelected, toggleSelectAllVisible, toggleSelected } from './selection';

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

export function useSelection(visibleIds: readonly string[]): UseSelectionResult {
  const [selected, setSelected] = useState<ReadonlySet<string>>(() => new Set());
  const toggle = useCallback((id: string) => setSelected((current) => toggleSelected(current, id)), []);
  const clear = useCallback(() => setSelected(new Set()), []);
  const toggleAllVisible = useCallback(
    () => setSelected((current) => toggleSelectAllVisible(current, visibleIds)),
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
