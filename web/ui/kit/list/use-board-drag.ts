import { useCallback, useState, type DragEvent } from 'react';
import { BOARD_DRAG_TYPE, droppedId, leftContainer } from './board-drag';

export type UseBoardDragOptions<Column extends string> = {
  /** Called with the dropped card's id and the column under it. */
  onDrop: (id: string, column: Column) => void;
};

export type BoardCardDragProps = {
  draggable: true;
  onDragStart: (event: DragEvent<HTMLElement>) => void;
  onDragEnd: () => void;
};

export type BoardColumnDropProps = {
  onDragOver: (event: DragEvent<HTMLElement>) => void;
  onDragLeave: (event: DragEvent<HTMLElement>) => void;
  onDrop: (event: DragEvent<HTMLElement>) => void;
};

export function useBoardDrag<Column extends string>({ onDrop }: UseBoardDragOptions<Column>) {
  const [draggedId, setDraggedId] = useState<string | null>(null);
  const [dropTarget, setDropTarget] = useState<Column | null>(null);

  const cardProps = useCallback(
    (id: string): BoardCardDragProps => ({
      draggable: true,
      onDragStart: (event) => {
        // A fast first move starts a text selection in the next card before the engine starts the drag.
        window.getSelection()?.removeAllRanges();
        event.dataTransfer.setData(BOARD_DRAG_TYPE, id);
        event.dataTransfer.effectAllowed = 'move';
        setDraggedId(id);
      },
      onDragEnd: () => {
        setDraggedId(null);
        setDropTarget(null);
      },
    }),
    [],
  );

  const columnProps = useCallback(
    (column: Column): BoardColumnDropProps => ({
      onDragOver: (event) => {
        event.preventDefault();
        event.dataTransfer.dropEffect = 'move';
        setDropTarget((current) => (current === column ? current : column));
      },
      onDragLeave: (event) => {
        if (leftContainer(event.currentTarget, event.relatedTarget)) {
          setDropTarget((current) => (current === column ? null : current));
        }
      },
      onDrop: (event) => {
        event.preventDefault();
        const id = droppedId(event.dataTransfer.getData(BOARD_DRAG_TYPE), draggedId);
        setDropTarget(null);
        setDraggedId(null);
        if (id) onDrop(id, column);
      },
    }),
    [draggedId, onDrop],
  );

  return { draggedId, dropTarget, cardProps, columnProps };
}
