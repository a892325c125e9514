import { useCallback, useMemo, useState, type FocusEvent } from 'react';
import { useBoardDrag } from '../../kit/list/use-board-drag';
import type { DealBoardRow, DealProjectLink, DealStageRow, DealView } from '../../../data/records/deals';
import type { QuickMoves } from './deal-card-actions';
import type { DealCardHandlers } from './deal-card';
import { DealBoardColumn } from './deal-board-column';
import { groupDealsByColumn } from './deal-rules';

export type DealBoardViewProps = {
  deals: readonly DealBoardRow[];
  columns: readonly DealStageRow[];
  view: DealView;
  stages: readonly DealStageRow[];
  quickMoves: QuickMoves;
  projects: ReadonlyMap<string, DealProjectLink>;
  now: number;
  selectedIds: ReadonlySet<string>;
  expandedId: string | null;
  onDrop: (deal: DealBoardRow, column: DealStageRow) => void;
  handlers: Omit<DealCardHandlers, 'cardProps'>;
};

const cardIdOf = (target: EventTarget | null) =>
  target instanceof Element ? (target.closest('[data-slot="deal-card"]')?.getAttribute('data-deal-id') ?? null) : null;

export function DealBoardView(props: DealBoardViewProps) {
  const { deals, columns, onDrop } = props;
  const handleDrop = useCallback(
    (id: string, columnId: string) => {
      const deal = deals.find((candidate) => candidate.id === id);
      const column = columns.find((candidate) => candidate.id === columnId);
      if (deal && column && deal.stageId !== column.id) onDrop(deal, column);
    },
    [deals, columns, onDrop],
  );
  const drag = useBoardDrag<string>({ onDrop: handleDrop });
  const groups = useMemo(() => groupDealsByColumn(deals, columns), [deals, columns]);
  const handlers = useMemo(() => ({ ...props.handlers, cardProps: drag.cardProps }), [props.handlers, drag.cardProps]);
  // The card holding the focus stays drawn while it is scrolled out of view.
  const [focusedId, setFocusedId] = useState<string | null>(null);

  return (
    <div
      data-slot="deal-board"
      className="flex gap-3 overflow-x-auto pb-2 select-none"
      onFocus={(event: FocusEvent) => setFocusedId(cardIdOf(event.target))}
      onBlur={(event: FocusEvent) => setFocusedId(cardIdOf(event.relatedTarget))}
    >
      {columns.map((column) => (
        <DealBoardColumn
          key={column.id}
          column={column}
          cards={groups.get(column.id) ?? []}
          view={props.view}
          stages={props.stages}
          quickMoves={props.quickMoves}
          projects={props.projects}
          now={props.now}
          selectedIds={props.selectedIds}
          expandedId={props.expandedId}
          draggedId={drag.draggedId}
          focusedId={focusedId}
          dropTarget={drag.dropTarget === column.id}
          dropProps={drag.columnProps(column.id)}
          handlers={handlers}
        />
      ))}
    </div>
  );
}
