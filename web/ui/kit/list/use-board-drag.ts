import { useCallback, useEffect, useRef, useState, type DragEvent } from 'react';
import { BOARD_DRAG_TYPE, droppedId, leftContainer } from './board-drag';
import { startEdgeScroll, type EdgeScroll } from './edge-scroll';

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
  'data-drop-column': string;
  onDragOver: (event: DragEvent<HTMLElement>) => void;
  onDragLeave: (event: DragEvent<HTMLElement>) => void;
  onDrop: (event: DragEvent<HTMLElement>) => void;
};

const COLUMN_ATTRIBUTE = 'data-drop-column';

export function useBoardDrag<Column extends string>({ onDrop }: UseBoardDragOptions<Column>) {
  const [draggedId, setDraggedId] = useState<string | null>(null);
  const [dropTarget, setDropTarget] = useState<Column | null>(null);
  // The board's columns by their attribute, so a place on the screen leads back to its column.
  const columns = useRef(new Map<string, Column>());
  const edgeScroll = useRef<{ scroll: EdgeScroll; release: () => void } | null>(null);

  const columnAt = useCallback((x: number, y: number): Column | null => {
    const key = document.elementFromPoint(x, y)?.closest(`[${COLUMN_ATTRIBUTE}]`)?.getAttribute(COLUMN_ATTRIBUTE);
    return key === undefined || key === null ? null : (columns.current.get(key) ?? null);
  }, []);

  const stopEdgeScroll = useCallback(() => {
    edgeScroll.current?.scroll.stop();
    edgeScroll.current?.release();
    edgeScroll.current = null;
  }, []);

  const startEdgeScrolling = useCallback(
    (card: Element, x: number, y: number) => {
      stopEdgeScroll();
      // What holds the card (its board, the page) or lies in a column scrolls; a side bar or a menu
      // the card passes over does not.
      const accepts = (element: Element) => element.contains(card) || element.closest(`[${COLUMN_ATTRIBUTE}]`) !== null;
      // The board moves under a resting pointer: the column now under it is the one a drop reaches.
      const scroll = startEdgeScroll(accepts, (px, py) => setDropTarget(columnAt(px, py)));
      scroll.point({ x, y });
      // A dragleave that no dragenter came with in the same task means that the pointer left the page.
      let entered = false;
      const onEnter = () => {
        entered = true;
        setTimeout(() => (entered = false));
      };
      const onLeave = () => {
        if (!entered) scroll.point(null);
      };
      const onOver = (event: globalThis.DragEvent) => scroll.point({ x: event.clientX, y: event.clientY });
      const listeners: [string, EventListener][] = [
        ['dragenter', onEnter],
        ['dragleave', onLeave],
        ['dragover', onOver as EventListener],
        ['drop', stopEdgeScroll],
        ['dragend', stopEdgeScroll],
      ];
      for (const [name, listener] of listeners) window.addEventListener(name, listener, true);
      edgeScroll.current = {
        scroll,
        release: () => {
          for (const [name, listener] of listeners) window.removeEventListener(name, listener, true);
        },
      };
    },
    [columnAt, stopEdgeScroll],
  );

  useEffect(() => stopEdgeScroll, [stopEdgeScroll]);

  const cardProps = useCallback(
    (id: string): BoardCardDragProps => ({
      draggable: true,
      onDragStart: (event) => {
        // A fast first move starts a text selection in the next card before the engine starts the drag.
        window.getSelection()?.removeAllRanges();
        event.dataTransfer.setData(BOARD_DRAG_TYPE, id);
        event.dataTransfer.effectAllowed = 'move';
        setDraggedId(id);
        startEdgeScrolling(event.currentTarget, event.clientX, event.clientY);
      },
      onDragEnd: () => {
        stopEdgeScroll();
        setDraggedId(null);
        setDropTarget(null);
      },
    }),
    [startEdgeScrolling, stopEdgeScroll],
  );

  const columnProps = useCallback(
    (column: Column): BoardColumnDropProps => {
      columns.current.set(column, column);
      return {
        [COLUMN_ATTRIBUTE]: column,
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
          stopEdgeScroll();
          const id = droppedId(event.dataTransfer.getData(BOARD_DRAG_TYPE), draggedId);
          // The engine hands the drop to the column of the last dragover; the board may have scrolled
          // another one under the resting pointer since.
          const target = columnAt(event.clientX, event.clientY) ?? column;
          setDropTarget(null);
          setDraggedId(null);
          if (id) onDrop(id, target);
        },
      };
    },
    [draggedId, onDrop, columnAt, stopEdgeScroll],
  );

  return { draggedId, dropTarget, cardProps, columnProps };
}
