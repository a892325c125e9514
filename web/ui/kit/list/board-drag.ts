// In-page drag and drop of board cards between columns. The card's id travels
// as "text/plain" drag data; the id remembered at drag start covers engines
// that hand back empty data on drop.

export const BOARD_DRAG_TYPE = 'text/plain';

/** The id a drop carries: the drag data, else the remembered id. */
export function droppedId(dragData: string | null | undefined, remembered: string | null): string | null {
  const text = (dragData ?? '').trim();
  return text !== '' ? text : remembered;
}

/** A drag leaves a column only when the pointer goes outside it, not onto one of its children. */
export function leftContainer(container: Node, related: EventTarget | null): boolean {
  return !(related instanceof Node && container.contains(related));
}

export type DragPoint = { x: number; y: number };

/** What the page knows when a drag ends that no drop reached. */
export type LostDropFacts<Column> = {
  /** The pointer went off the page before the end. */
  left: boolean;
  /** The drag end's drop effect: "none" when the engine saw no target take the card. */
  dropEffect: string;
  /** The lit column. */
  lit: Column | null;
  /** The column under the pointer's last reported place. */
  underPointer: Column | null;
};

/**
 * The column a drag end with no drop still moves the card to: WebKitGTK on a busy machine may let go
 * over a lit column without handing the page its drop, and ends the drag with the effect "none". A
 * drag cancelled with Escape ends with the effect of the last dragover and no drop: nothing moves.
 */
export function lostDropColumn<Column>({ left, dropEffect, lit, underPointer }: LostDropFacts<Column>): Column | null {
  if (left || dropEffect !== 'none' || lit === null) return null;
  return underPointer === lit ? lit : null;
}
