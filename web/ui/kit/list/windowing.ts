// Windowing of long lists: only the items in and near view are drawn; the rest
// are replaced by spacers of their (measured or estimated) height, so the list
// keeps its full scroll height.

/** A run of drawn items, or a spacer standing in for items `start`..`end - 1`. */
export type WindowPart =
  | { kind: 'items'; start: number; end: number }
  | { kind: 'gap'; start: number; end: number; height: number };

/**
 * The parts of a list whose items have `heights` and are `gap` apart: the items that
 * overlap `from`..`to` (list coordinates) are drawn, and so is every index in `pinned`
 * wherever it lies (a card being dragged or holding the focus must stay in the page).
 */
export function windowParts(
  heights: readonly number[],
  gap: number,
  from: number,
  to: number,
  pinned: readonly number[] = [],
): WindowPart[] {
  const count = heights.length;
  const drawn = new Uint8Array(count);
  let top = 0;
  for (let index = 0; index < count; index += 1) {
    const bottom = top + heights[index];
    if (bottom >= from && top <= to) drawn[index] = 1;
    top = bottom + gap;
  }
  for (const index of pinned) if (index >= 0 && index < count) drawn[index] = 1;

  const parts: WindowPart[] = [];
  let start = 0;
  while (start < count) {
    let end = start;
    let height = -gap;
    while (end < count && drawn[end] === drawn[start]) {
      height += heights[end] + gap;
      end += 1;
    }
    // A spacer spans its items and the gaps between them; the list's own gap surrounds it.
    parts.push(drawn[start] ? { kind: 'items', start, end } : { kind: 'gap', start, end, height });
    start = end;
  }
  return parts;
}

/** The height to assume for an item not measured yet: the mean of those measured, else `fallback`. */
export function estimatedHeight(measured: ReadonlyMap<string, number>, fallback: number): number {
  if (measured.size === 0) return fallback;
  let sum = 0;
  for (const height of measured.values()) sum += height;
  return sum / measured.size;
}

/**
 * The parts of a list of `count` rows of one fixed height: the rows that overlap `from`..`to`
 * are drawn, and so is every index in `pinned`. Unlike `windowParts` it needs no height per row,
 * so a list of a whole table costs nothing for the rows out of view.
 */
export function fixedRowParts(count: number, rowHeight: number, from: number, to: number, pinned: readonly number[] = []): WindowPart[] {
  const first = Math.max(0, Math.floor(from / rowHeight));
  const end = Math.min(count, Math.max(first, Math.ceil(to / rowHeight)));
  const runs: [number, number][] = first < end ? [[first, end]] : [];
  for (const index of pinned) {
    if (index < 0 || index >= count || (index >= first && index < end)) continue;
    runs.push([index, index + 1]);
  }
  runs.sort((a, b) => a[0] - b[0]);

  const parts: WindowPart[] = [];
  let next = 0;
  for (const [start, stop] of runs) {
    if (start < next) continue;
    if (start > next) parts.push({ kind: 'gap', start: next, end: start, height: (start - next) * rowHeight });
    parts.push({ kind: 'items', start, end: stop });
    next = stop;
  }
  if (next < count) parts.push({ kind: 'gap', start: next, end: count, height: (count - next) * rowHeight });
  return parts;
}

/** What a window draws, in list order: each drawn item, and one spacer for each gap. */
export function drawWindow<Item, Drawn>(
  parts: readonly WindowPart[],
  items: readonly Item[],
  drawItem: (item: Item) => Drawn,
  drawGap: (gap: WindowPart & { kind: 'gap' }) => Drawn,
): Drawn[] {
  const drawn: Drawn[] = [];
  for (const part of parts) {
    if (part.kind === 'gap') drawn.push(drawGap(part));
    else for (const item of items.slice(part.start, part.end)) drawn.push(drawItem(item));
  }
  return drawn;
}
