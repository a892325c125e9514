import type { ReactNode } from 'react';
import { UiTable } from '../table';
import { useWindowedList } from './use-windowed-list';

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
};

/** A table of thousands of records that draws only the rows around the view. */
export function WindowedTable<Item>({ items, keyOf, keyAttribute, estimate, columns, header, renderItem, pinned }: WindowedTableProps<Item>) {
  const { listRef, parts } = useWindowedList(items, { keyOf, keyAttribute, estimate, pinned });
  const drawn: ReactNode[] = [];
  for (const part of parts) {
    if (part.kind === 'gap') {
      drawn.push(
        <tbody key={`gap-${part.start}`} aria-hidden="true">
          <tr>
            <td colSpan={columns} style={{ height: part.height, padding: 0 }} />
          </tr>
        </tbody>,
      );
      continue;
    }
    for (const item of items.slice(part.start, part.end)) drawn.push(renderItem(item));
  }
  return (
    <UiTable ref={listRef}>
      {header}
      {drawn}
    </UiTable>
  );
}
