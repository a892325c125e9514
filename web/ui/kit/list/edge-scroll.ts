// Scrolling a board (and the page around it) while a dragged card is held near an edge. WebKitGTK
// sends no dragover while the pointer rests, so the scrolling runs on animation frames from the last
// pointer position the drag reported, not on the drag's own events.

/** How near an edge (px) the pointer scrolls its scroller. */
export const EDGE_ZONE_PX = 48;
/** Speed at the very edge, px per second; it falls to nothing at the zone's inner end. */
export const EDGE_MAX_SPEED = 900;
/** A late frame (a busy machine) moves no farther than this many ms of scrolling. */
const LONGEST_FRAME_MS = 50;

export type Span = { start: number; end: number };

/**
 * Scrolling speed along one axis for a pointer at `position` within the visible `span` of a
 * scroller: negative towards the start, positive towards the end, faster nearer the edge; 0 outside
 * the span or away from its edges.
 */
export function edgeSpeed(position: number, span: Span, zone = EDGE_ZONE_PX, maxSpeed = EDGE_MAX_SPEED): number {
  if (position < span.start || position > span.end) return 0;
  const fromStart = position - span.start;
  const fromEnd = span.end - position;
  // A scroller narrower than two zones splits at its middle.
  const edgeZone = Math.min(zone, (span.end - span.start) / 2);
  if (edgeZone <= 0) return 0;
  const speed = (distance: number) => maxSpeed * (1 - distance / edgeZone);
  if (fromStart < edgeZone && fromStart <= fromEnd) return -speed(fromStart);
  if (fromEnd < edgeZone) return speed(fromEnd);
  return 0;
}

/** Pixels to scroll for a speed over the time since the last frame. */
export function edgeStep(speed: number, elapsedMs: number): number {
  const step = (speed * Math.min(Math.max(elapsedMs, 0), LONGEST_FRAME_MS)) / 1000;
  // Less than a pixel would be rounded away and the board would never start to move.
  return step === 0 ? 0 : Math.sign(step) * Math.max(1, Math.abs(step));
}

type Axis = 'x' | 'y';

const scrollsAlong = (element: Element, axis: Axis): boolean => {
  const overflow = getComputedStyle(element)[axis === 'x' ? 'overflowX' : 'overflowY'];
  if (overflow !== 'auto' && overflow !== 'scroll') return element === document.scrollingElement;
  return axis === 'x' ? element.scrollWidth > element.clientWidth : element.scrollHeight > element.clientHeight;
};

const roomAlong = (element: Element, axis: Axis, direction: number): boolean => {
  if (axis === 'x') return direction < 0 ? element.scrollLeft > 0 : element.scrollLeft + element.clientWidth < element.scrollWidth - 1;
  return direction < 0 ? element.scrollTop > 0 : element.scrollTop + element.clientHeight < element.scrollHeight - 1;
};

/** The part of a scroller that shows in the window, in client coordinates. */
function visibleSpan(element: Element, axis: Axis): Span {
  if (element === document.scrollingElement) return axis === 'x' ? { start: 0, end: innerWidth } : { start: 0, end: innerHeight };
  const rect = element.getBoundingClientRect();
  return axis === 'x'
    ? { start: Math.max(rect.left, 0), end: Math.min(rect.right, innerWidth) }
    : { start: Math.max(rect.top, 0), end: Math.min(rect.bottom, innerHeight) };
}

const within = (position: number, span: Span) => position >= span.start && position <= span.end;

/**
 * The innermost scrollers under the point that its place near an edge moves, one per axis, with
 * their speeds. A scroller counts only while `accepts` takes it, the point lies over it and it has
 * room that way.
 */
export function edgeScrollers(x: number, y: number, accepts: (element: Element) => boolean): { element: Element; axis: Axis; speed: number }[] {
  const found: { element: Element; axis: Axis; speed: number }[] = [];
  const pending = new Set<Axis>(['x', 'y']);
  for (let node = document.elementFromPoint(x, y); node && pending.size > 0; node = node.parentElement) {
    if (!accepts(node)) continue;
    for (const axis of [...pending]) {
      if (!scrollsAlong(node, axis)) continue;
      const along = visibleSpan(node, axis);
      const across = visibleSpan(node, axis === 'x' ? 'y' : 'x');
      if (!within(axis === 'x' ? y : x, across)) continue;
      const speed = edgeSpeed(axis === 'x' ? x : y, along);
      if (speed !== 0 && roomAlong(node, axis, speed)) {
        found.push({ element: node, axis, speed });
        pending.delete(axis);
      }
    }
  }
  return found;
}

export type EdgeScroll = {
  /** The pointer's place as the drag last reported it; null when it has left the page. */
  point: (position: { x: number; y: number } | null) => void;
  stop: () => void;
};

/**
 * Runs the edge scrolling on animation frames until `stop`, over the scrollers that `accepts` takes.
 * `onScrolled` is told the pointer's place after each frame that moved something, since the engine
 * tells the page nothing while it rests.
 */
export function startEdgeScroll(accepts: (element: Element) => boolean, onScrolled: (x: number, y: number) => void): EdgeScroll {
  let position: { x: number; y: number } | null = null;
  let last = performance.now();
  let frame = 0;
  const tick = (now: number) => {
    const elapsed = now - last;
    last = now;
    if (position) {
      let moved = false;
      for (const { element, axis, speed } of edgeScrollers(position.x, position.y, accepts)) {
        const step = edgeStep(speed, elapsed);
        const before = axis === 'x' ? element.scrollLeft : element.scrollTop;
        element.scrollBy(axis === 'x' ? { left: step, behavior: 'instant' } : { top: step, behavior: 'instant' });
        if ((axis === 'x' ? element.scrollLeft : element.scrollTop) !== before) moved = true;
      }
      if (moved) onScrolled(position.x, position.y);
    }
    frame = requestAnimationFrame(tick);
  };
  frame = requestAnimationFrame(tick);
  return {
    point: (next) => {
      position = next;
    },
    stop: () => cancelAnimationFrame(frame),
  };
}
