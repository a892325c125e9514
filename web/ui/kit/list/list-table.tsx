import { useMemo, type ReactNode } from 'react';
import { UiTableHead, UiTableHeader, UiTableRow } from '../table';
import { listRowState, type ListRowState } from './row-state';
import type { UseSelectionResult } from './use-selection';
import { WindowedTable, type WindowedTableProps } from './windowed-table';

/** A header cell; its class shows it from the breakpoint of the row cells below it. */
export type ListTableHead = { label: string; className?: string };

export type ListTableProps<Item> = Omit<WindowedTableProps<Item>, 'columns' | 'header' | 'renderItem' | 'pinned' | 'className'> & {
  /** The header cells between the select-all box and the action column. */
  heads: readonly ListTableHead[];
  /**
   * The columns take the widths their heads give (a head without one shares what is left), and the
   * action column is as wide as its three buttons: no text column is squeezed below its width.
   */
  fixedColumns?: boolean;
  selection: UseSelectionResult;
  /** The expanded row is drawn wherever it lies in the list. */
  expandedId: string | null;
  onExpand: (id: string | null) => void;
  /** One `<tbody>` per item, a memoised row. */
  renderRow: (item: Item, state: ListRowState) => ReactNode;
};

/** What a list's table keeps from render to render: its rows' key and key attribute, their height before any is measured, the heads. */
export type ListTableLayout<Item> = Pick<ListTableProps<Item>, 'keyOf' | 'keyAttribute' | 'estimate' | 'heads' | 'fixedColumns'>;

// Three icon buttons (2.25rem each) and the cell's padding.
const ACTIONS_WIDTH = 'w-31';

/** Columns of a list table: the select-all box, the heads and the action column. */
export function listTableColumns(heads: readonly ListTableHead[]): number {
  return heads.length + 2;
}

/** A list's windowed table in a glass card, its header led by the select-all box. */
export function ListTable<Item>({ heads, fixedColumns = false, selection, expandedId, onExpand, renderRow, ...table }: ListTableProps<Item>) {
  const pinned = useMemo(() => [expandedId], [expandedId]);
  return (
    <div className="glass-card rounded-lg">
      <WindowedTable
        {...table}
        columns={listTableColumns(heads)}
        pinned={pinned}
        className={fixedColumns ? 'table-fixed' : undefined}
        renderItem={(item) => renderRow(item, listRowState(table.keyOf(item), selection, expandedId, onExpand))}
        header={
          <UiTableHeader>
            <UiTableRow>
              <UiTableHead className="w-8">
                <input type="checkbox" aria-label="Выбрать все" checked={selection.allVisible} onChange={selection.toggleAllVisible} />
              </UiTableHead>
              {heads.map((head) => (
                <UiTableHead key={head.label} className={head.className}>
                  {head.label}
                </UiTableHead>
              ))}
              <UiTableHead className={fixedColumns ? ACTIONS_WIDTH : undefined} />
            </UiTableRow>
          </UiTableHeader>
        }
      />
    </div>
  );
}
