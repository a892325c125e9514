import type { ComponentProps, ReactNode } from 'react';
import { Trash2 } from 'lucide-react';
import { UiButton } from '../button';
import { mergeClasses } from '../merge-classes';
import { listRowState, type ListRowState } from './row-state';
import type { UseSelectionResult } from './use-selection';
import { useProgressiveCount } from './use-progressive-count';

export type CardListProps<Row extends { id: string }> = Omit<ComponentProps<'div'>, 'children'> & {
  rows: readonly Row[];
  /** One memoised row element per row. */
  renderRow: (row: Row, state: ListRowState) => ReactNode;
  selection: UseSelectionResult;
  expandedId: string | null;
  onExpand: (id: string | null) => void;
  /** Accessible name of the select-all box. */
  selectAllLabel: string;
  /** The data-slot of the selection row. */
  selectionSlot: string;
  onBulkDelete: () => void;
  /** Further bulk controls, between the count and the delete button. */
  bulkControls?: ReactNode;
};

/**
 * A glass card of rows under its selection row; a long list draws a screenful first and
 * the rest frame by frame.
 */
export function CardList<Row extends { id: string }>({
  rows,
  renderRow,
  selection,
  expandedId,
  onExpand,
  selectAllLabel,
  selectionSlot,
  onBulkDelete,
  bulkControls,
  className,
  ...props
}: CardListProps<Row>) {
  const shown = useProgressiveCount(rows.length);
  return (
    <div data-slot="card-list" className={mergeClasses('glass-card divide-y divide-border rounded-lg', className)} {...props}>
      <div data-slot={selectionSlot} className="flex min-h-11 flex-wrap items-center gap-2 px-3 py-1.5 text-sm">
        <input type="checkbox" aria-label={selectAllLabel} checked={selection.allVisible} onChange={selection.toggleAllVisible} />
        {selection.size === 0 ? (
          <span className="text-muted-foreground">Выбрать все</span>
        ) : (
          <>
            <span>Выбрано: {selection.size}</span>
            {bulkControls}
            <UiButton variant="destructive" size="sm" onClick={onBulkDelete}>
              <Trash2 />
              Удалить
            </UiButton>
            <UiButton variant="ghost" size="sm" onClick={selection.clear}>
              Снять
            </UiButton>
          </>
        )}
      </div>
      {rows.slice(0, shown).map((row) => renderRow(row, listRowState(row.id, selection, expandedId, onExpand)))}
    </div>
  );
}
