export * from './device-storage';
export * from './selection';
export { useSelection, type UseSelectionResult } from './use-selection';
export * from './board-drag';
export { useBoardDrag, type BoardCardDragProps, type BoardColumnDropProps, type UseBoardDragOptions } from './use-board-drag';
export { useProgressiveCount } from './use-progressive-count';
export * from './windowing';
export { useWindowedList, type UseWindowedListOptions, type UseWindowedListResult } from './use-windowed-list';
export { sameRowFields, samePropsWithRow } from './row-equality';
