import type { ReactNode } from 'react';
import { UiTable } from '../table';
import { useWindowedList } from './use-windowed-list';
import { drawWindow } from './windowing';

export type WindowedTableProps<Item> = {
  items: readonly Item[];
  keyOf: (item: Item) => string;
  /** Attribute carrying an item's key on the `<tbody>` that `renderItem` returns. */
  keyAttribute: string;
  estimate: number;
  columns: number;
  header: ReactNode;
  /** One `<tbody>` per item, so a row and its expanded panel are measured together. */
  renderItem: (item: Item) => ReactNode;
  pinned?: readonly (string | null)[];
  /** Classes of the table (its layout). */
  className?: string;
};

/** A table of thousands of records that draws only the rows around the view. */
export function WindowedTable<Item>({ items, keyOf, keyAttribute, estimate, columns, header, renderItem, pinned, className }: WindowedTableProps<Item>) {
  const { listRef, parts } = useWindowedList(items, { keyOf, keyAttribute, estimate, pinned });
  const drawn = drawWindow(parts, items, renderItem, (gap) => (
    <tbody key={`gap-${gap.start}`} aria-hidden="true">
      <tr>
        <td colSpan={columns} style={{ height: gap.height, padding: 0 }} />
      </tr>
    </tbody>
  ));
  return (
    <UiTable ref={listRef} className={className}>
      {header}
      {drawn}
    </UiTable>
  );
}
