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
