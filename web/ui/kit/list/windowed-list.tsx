import type { ComponentProps, ReactNode } from 'react';
import { useWindowedList, type UseWindowedListOptions } from './use-windowed-list';
import { drawWindow } from './windowing';

export type WindowedListProps<Item> = Omit<ComponentProps<'div'>, 'children' | 'ref'> &
  UseWindowedListOptions<Item> & {
    items: readonly Item[];
    /** One element per item, carrying its key in `keyAttribute`. */
    renderItem: (item: Item) => ReactNode;
  };

/** A column of thousands of items (a CSS row gap between them) that draws only those around the view. */
export function WindowedList<Item>({ items, keyOf, keyAttribute, estimate, pinned, renderItem, ...props }: WindowedListProps<Item>) {
  const { listRef, parts } = useWindowedList(items, { keyOf, keyAttribute, estimate, pinned });
  const drawn = drawWindow(parts, items, renderItem, (gap) => <div key={`gap-${gap.start}`} aria-hidden="true" style={{ height: gap.height }} />);
  return (
    <div ref={listRef} {...props}>
      {drawn}
    </div>
  );
}
