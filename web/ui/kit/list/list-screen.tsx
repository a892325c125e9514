import type { ReactNode } from 'react';
import type { LucideIcon } from 'lucide-react';
import { EmptyState } from '../empty-state';
import { ListSkeleton } from '../list-skeleton';
import { NOTHING_FOUND_TEXT } from '../record-picker';
import { SelectionBar } from './selection-bar';
import type { UseSelectionResult } from './use-selection';

/** The empty state of a list without any record; "nothing found" shows the same icon. */
export type ListEmptyTexts = { icon: LucideIcon; title: string; hint: string };

/** The loading bars: their height class and the data-slot of their column. */
export type ListPlaceholder = { className: string; slot?: string };

export type ListBulkActions<Row> = {
  selection: UseSelectionResult;
  keyOf: (row: Row) => string;
  /** Receives the selected rows that pass the filters, in list order. */
  onExport: (rows: Row[]) => void;
  onDelete: () => Promise<void>;
  /** Further bulk controls, between the count and the export button. */
  controls?: ReactNode;
};

export type ListScreenProps<Row> = {
  isLoading: boolean;
  /** Rows of the list's query before search and filters. */
  total: number;
  /** Rows that pass the search and filters. */
  rows: readonly Row[];
  placeholder: ListPlaceholder;
  empty: ListEmptyTexts;
  /** The selection bar over the list while rows are selected. */
  bulk?: ListBulkActions<Row>;
  /** The list itself, drawn while some row passes. */
  children: ReactNode;
};

/** The states of a list screen: loading bars, no record, nothing found, then the list under its selection bar. */
export function ListScreen<Row>({ isLoading, total, rows, placeholder, empty, bulk, children }: ListScreenProps<Row>) {
  if (isLoading) return <ListSkeleton data-slot={placeholder.slot} rowClassName={placeholder.className} />;
  if (total === 0) return <EmptyState icon={empty.icon} title={empty.title} hint={empty.hint} />;
  if (rows.length === 0) return <EmptyState icon={empty.icon} title={NOTHING_FOUND_TEXT} />;
  return (
    <>
      {bulk && bulk.selection.size > 0 && (
        <SelectionBar
          size={bulk.selection.size}
          onExport={() => bulk.onExport(rows.filter((row) => bulk.selection.isSelected(bulk.keyOf(row))))}
          onDelete={() => void bulk.onDelete()}
          onClear={bulk.selection.clear}
        >
          {bulk.controls}
        </SelectionBar>
      )}
      {children}
    </>
  );
}
