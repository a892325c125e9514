import { useMemo, type ReactNode } from 'react';
import { UiTableHead, UiTableHeader, UiTableRow } from '../table';
import { listRowState, type ListRowState } from './row-state';
import type { UseSelectionResult } from './use-selection';
import { WindowedTable, type WindowedTableProps } from './windowed-table';

/** A header cell; its class shows it from the breakpoint of the row cells below it. */
export type ListTableHead = { label: string; className?: string };

export type ListTableProps<Item> = Omit<WindowedTableProps<Item>, 'columns' | 'header' | 'renderItem' | 'pinned'> & {
  /** The header cells between the select-all box and the action column. */
  heads: readonly ListTableHead[];
  selection: UseSelectionResult;
  /** The expanded row is drawn wherever it lies in the list. */
  expandedId: string | null;
  onExpand: (id: string | null) => void;
  /** One `<tbody>` per item, a memoised row. */
  renderRow: (item: Item, state: ListRowState) => ReactNode;
};

/** What a list's table keeps from render to render: its rows' key and key attribute, their height before any is measured, the heads. */
export type ListTableLayout<Item> = Pick<ListTableProps<Item>, 'keyOf' | 'keyAttribute' | 'estimate' | 'heads'>;

/** Columns of a list table: the select-all box, the heads and the action column. */
export function listTableColumns(heads: readonly ListTableHead[]): number {
  return heads.length + 2;
}

/** A list's windowed table in a glass card, its header led by the select-all box. */
export function ListTable<Item>({ heads, selection, expandedId, onExpand, renderRow, ...table }: ListTableProps<Item>) {
  const pinned = useMemo(() => [expandedId], [expandedId]);
  return (
    <div className="glass-card rounded-lg">
      <WindowedTable
        {...table}
        columns={listTableColumns(heads)}
        pinned={pinned}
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
              <UiTableHead />
            </UiTableRow>
          </UiTableHeader>
        }
      />
    </div>
  );
}
