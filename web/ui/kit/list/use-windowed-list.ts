import { useLayoutEffect, useMemo, useRef, useState } from 'react';
import { estimatedHeight, windowParts, type WindowPart } from './windowing';

export type UseWindowedListOptions<Item> = {
  keyOf: (item: Item) => string;
  /** Attribute that carries an item's key on its element, a direct child of the list. */
  keyAttribute: string;
  /** Height assumed for items before any is measured, in pixels. */
  estimate: number;
  /** Keys drawn wherever they lie in the list. */
  pinned?: readonly (string | null)[];
};

export type UseWindowedListResult = {
  /** Callback ref for the list element (a column with a CSS row gap). */
  listRef: (element: HTMLElement | null) => void;
  parts: WindowPart[];
};

// Items this far above and below the visible area are drawn too, so scrolling and
// keyboard focus find them in the page before they come into view.
const OVERSCAN_PX = 800;
// The view is tracked in steps, so scrolling re-renders the list only now and then.
const VIEW_STEP_PX = 100;

type View = { top: number; bottom: number; gap: number };

/**
 * Windowing over the page's scrolling: the list is drawn only around the part of it
 * that lies inside the window, items are measured as they are drawn, and spacers
 * keep the rest of the list's height.
 */
export function useWindowedList<Item>(items: readonly Item[], options: UseWindowedListOptions<Item>): UseWindowedListResult {
  const { keyOf, keyAttribute, estimate, pinned } = options;
  const [list, setList] = useState<HTMLElement | null>(null);
  const [heights, setHeights] = useState<ReadonlyMap<string, number>>(() => new Map());
  // Unknown until the list's place in the window is measured, which happens before the first paint.
  // Items drawn at a guessed place first would make the engine lay out the new page twice.
  const [view, setView] = useState<View | null>(null);

  useLayoutEffect(() => {
    if (!list) return;
    const gap = parseFloat(getComputedStyle(list).rowGap) || 0;
    let frame = 0;
    const update = () => {
      frame = 0;
      const top = list.getBoundingClientRect().top;
      const next = {
        top: Math.floor(-top / VIEW_STEP_PX) * VIEW_STEP_PX,
        bottom: Math.ceil((window.innerHeight - top) / VIEW_STEP_PX) * VIEW_STEP_PX,
        gap,
      };
      setView((current) => (current && current.top === next.top && current.bottom === next.bottom && current.gap === gap ? current : next));
    };
    const schedule = () => {
      if (frame === 0) frame = requestAnimationFrame(update);
    };
    update();
    // The list moves within the window when it scrolls or its page reflows.
    const reflow = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(schedule);
    reflow?.observe(list);
    // Any scrolling ancestor moves the list; capture sees scrolls of every element.
    document.addEventListener('scroll', schedule, { capture: true, passive: true });
    window.addEventListener('resize', schedule);
    return () => {
      if (frame !== 0) cancelAnimationFrame(frame);
      reflow?.disconnect();
      document.removeEventListener('scroll', schedule, { capture: true });
      window.removeEventListener('resize', schedule);
    };
  }, [list]);

  const observer = useRef<ResizeObserver | null>(null);
  const observed = useRef(new Set<Element>());
  useLayoutEffect(() => {
    if (!list || typeof ResizeObserver === 'undefined') return;
    const watching = observed.current;
    const resize = new ResizeObserver((entries) => {
      const measured: [string, number][] = [];
      for (const entry of entries) {
        const key = entry.target.getAttribute(keyAttribute);
        if (key === null || !entry.target.isConnected) continue;
        measured.push([key, entry.borderBoxSize?.[0]?.blockSize ?? entry.target.getBoundingClientRect().height]);
      }
      if (measured.length === 0) return;
      setHeights((current) => {
        let next: Map<string, number> | null = null;
        for (const [key, height] of measured) {
          if (Math.abs((current.get(key) ?? -1) - height) < 0.5) continue;
          next ??= new Map(current);
          next.set(key, height);
        }
        return next ?? current;
      });
    });
    observer.current = resize;
    return () => {
      resize.disconnect();
      watching.clear();
      observer.current = null;
    };
  }, [list, keyAttribute]);

  // After every commit: measure the items drawn now, stop watching those gone.
  useLayoutEffect(() => {
    const resize = observer.current;
    if (!list || !resize) return;
    const present = new Set<Element>();
    for (const child of list.children) if (child.hasAttribute(keyAttribute)) present.add(child);
    for (const element of observed.current) {
      if (!present.has(element)) {
        resize.unobserve(element);
        observed.current.delete(element);
      }
    }
    for (const element of present) {
      if (!observed.current.has(element)) {
        resize.observe(element);
        observed.current.add(element);
      }
    }
  });

  const parts = useMemo(() => {
    const fallback = estimatedHeight(heights, estimate);
    const keys = items.map(keyOf);
    const sizes = keys.map((key) => heights.get(key) ?? fallback);
    const pinnedIndexes = (pinned ?? []).flatMap((key) => (key === null ? [] : [keys.indexOf(key)]));
    if (!view) return windowParts(sizes, 0, Infinity, -Infinity, pinnedIndexes);
    return windowParts(sizes, view.gap, view.top - OVERSCAN_PX, view.bottom + OVERSCAN_PX, pinnedIndexes);
  }, [items, keyOf, heights, estimate, pinned, view]);

  return { listRef: setList, parts };
}
