import { useCallback, useEffect, useRef, useState, type DragEvent } from 'react';
import { BOARD_DRAG_TYPE, droppedId, leftContainer, lostDropColumn, type DragPoint } from './board-drag';
import { startEdgeScroll, type EdgeScroll } from './edge-scroll';

export type UseBoardDragOptions<Column extends string> = {
  /** Called with the dropped card's id and the column under it. */
  onDrop: (id: string, column: Column) => void;
};

export type BoardCardDragProps = {
  draggable: true;
  onDragStart: (event: DragEvent<HTMLElement>) => void;
  onDragEnd: (event: DragEvent<HTMLElement>) => void;
};

export type BoardColumnDropProps = {
  'data-drop-column': string;
  onDragEnter: (event: DragEvent<HTMLElement>) => void;
  onDragOver: (event: DragEvent<HTMLElement>) => void;
  onDragLeave: (event: DragEvent<HTMLElement>) => void;
  onDrop: (event: DragEvent<HTMLElement>) => void;
};

const COLUMN_ATTRIBUTE = 'data-drop-column';

/** One drag of a card, from its start to its end. */
type DragSession = {
  id: string;
  /** The pointer's last place the engine reported. */
  point: DragPoint | null;
  /** The pointer went off the page. */
  left: boolean;
  edgeScroll: EdgeScroll;
  release: () => void;
};

export function useBoardDrag<Column extends string>({ onDrop }: UseBoardDragOptions<Column>) {
  const [draggedId, setDraggedId] = useState<string | null>(null);
  const [dropTarget, setDropTarget] = useState<Column | null>(null);
  // The lit column as the handlers of this same task see it, before React renders it.
  const lit = useRef<Column | null>(null);
  // The board's columns by their attribute, so a place on the screen leads back to its column.
  const columns = useRef(new Map<string, Column>());
  const session = useRef<DragSession | null>(null);

  const light = useCallback((column: Column | null) => {
    lit.current = column;
    setDropTarget(column);
  }, []);

  const columnAt = useCallback((x: number, y: number): Column | null => {
    const key = document.elementFromPoint(x, y)?.closest(`[${COLUMN_ATTRIBUTE}]`)?.getAttribute(COLUMN_ATTRIBUTE);
    return key === undefined || key === null ? null : (columns.current.get(key) ?? null);
  }, []);

  const endSession = useCallback((): DragSession | null => {
    const ended = session.current;
    session.current = null;
    ended?.edgeScroll.stop();
    ended?.release();
    return ended;
  }, []);

  const startSession = useCallback(
    (id: string, card: Element, x: number, y: number) => {
      endSession();
      // What holds the card (its board, the page) or lies in a column scrolls; a side bar or a menu
      // the card passes over does not.
      const accepts = (element: Element) => element.contains(card) || element.closest(`[${COLUMN_ATTRIBUTE}]`) !== null;
      // The board moves under a resting pointer: the column now under it is the one a drop reaches.
      const edgeScroll = startEdgeScroll(accepts, (px, py) => light(columnAt(px, py)));
      edgeScroll.point({ x, y });
      // WebKitGTK sends a dragenter for the element under the pointer and then, in the same task, the
      // dragleave of the one before, with no related target: a dragleave that no dragenter came with
      // means that the pointer left the page.
      let entered = false;
      const onPlace = (event: globalThis.DragEvent) => {
        const point = { x: event.clientX, y: event.clientY };
        if (session.current) Object.assign(session.current, { point, left: false });
        edgeScroll.point(point);
      };
      const onEnter = (event: globalThis.DragEvent) => {
        entered = true;
        setTimeout(() => (entered = false));
        onPlace(event);
      };
      const onLeave = () => {
        if (entered || !session.current) return;
        session.current.left = true;
        edgeScroll.point(null);
        light(null);
      };
      const listeners: [string, EventListener][] = [
        ['dragenter', onEnter as EventListener],
        ['dragleave', onLeave],
        ['dragover', onPlace as EventListener],
      ];
      for (const [name, listener] of listeners) window.addEventListener(name, listener, true);
      session.current = {
        id,
        point: { x, y },
        left: false,
        edgeScroll,
        release: () => {
          for (const [name, listener] of listeners) window.removeEventListener(name, listener, true);
        },
      };
    },
    [columnAt, endSession, light],
  );

  useEffect(() => () => void endSession(), [endSession]);

  const cardProps = useCallback(
    (id: string): BoardCardDragProps => ({
      draggable: true,
      onDragStart: (event) => {
        // A fast first move starts a text selection in the next card before the engine starts the drag.
        window.getSelection()?.removeAllRanges();
        event.dataTransfer.setData(BOARD_DRAG_TYPE, id);
        event.dataTransfer.effectAllowed = 'move';
        setDraggedId(id);
        startSession(id, event.currentTarget, event.clientX, event.clientY);
      },
      onDragEnd: (event) => {
        // A drop that reached a column has ended the session already.
        const ended = endSession();
        const column =
          ended === null
            ? null
            : lostDropColumn({
                left: ended.left,
                dropEffect: event.dataTransfer.dropEffect,
                lit: lit.current,
                underPointer: ended.point ? columnAt(ended.point.x, ended.point.y) : null,
              });
        setDraggedId(null);
        light(null);
        if (ended && column !== null) onDrop(ended.id, column);
      },
    }),
    [startSession, endSession, columnAt, light, onDrop],
  );

  const columnProps = useCallback(
    (column: Column): BoardColumnDropProps => {
      columns.current.set(column, column);
      // Entering counts as accepting, as a dragover does: a busy engine may let go before its next dragover.
      const accept = (event: DragEvent<HTMLElement>) => {
        event.preventDefault();
        event.dataTransfer.dropEffect = 'move';
        if (lit.current !== column) light(column);
      };
      return {
        [COLUMN_ATTRIBUTE]: column,
        onDragEnter: accept,
        onDragOver: accept,
        onDragLeave: (event) => {
          // Leaving one of its cards for another place inside it keeps the column lit.
          if (lit.current === column && leftContainer(event.currentTarget, event.relatedTarget) && columnAt(event.clientX, event.clientY) !== column) {
            light(null);
          }
        },
        onDrop: (event) => {
          event.preventDefault();
          const current = endSession();
          const id = droppedId(event.dataTransfer.getData(BOARD_DRAG_TYPE), current?.id ?? draggedId);
          // The engine hands the drop to the column of the last dragover; the board may have scrolled
          // another one under the resting pointer since.
          const target = columnAt(event.clientX, event.clientY) ?? column;
          light(null);
          setDraggedId(null);
          if (id) onDrop(id, target);
        },
      };
    },
    [draggedId, onDrop, columnAt, endSession, light],
  );

  return { draggedId, dropTarget, cardProps, columnProps };
}
