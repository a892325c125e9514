export * from './device-storage';
export * from './selection';
export { useSelection, type UseSelectionResult } from './use-selection';
export * from './board-drag';
export { useBoardDrag, type BoardCardDragProps, type BoardColumnDropProps, type UseBoardDragOptions } from './use-board-drag';
export { useProgressiveCount } from './use-progressive-count';
