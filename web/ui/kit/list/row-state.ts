import type { UseSelectionResult } from './use-selection';

/** What a list hands each of its rows besides the record: whether it is selected or expanded, and the calls that change that. */
export type ListRowState = {
  selected: boolean;
  expanded: boolean;
  onToggleSelected: (id: string) => void;
  onExpand: (id: string | null) => void;
};

/** The state of the row with this id; the calls are the same on every render, so memoised rows keep. */
export function listRowState(id: string, selection: UseSelectionResult, expandedId: string | null, onExpand: (id: string | null) => void): ListRowState {
  return { selected: selection.isSelected(id), expanded: id === expandedId, onToggleSelected: selection.toggle, onExpand };
}
