import { memo, useMemo, type ReactNode } from 'react';
import { mergeClasses } from '../../kit/merge-classes';
import { sumMoneyByCurrency } from '../../kit/money';
import type { BoardColumnDropProps } from '../../kit/list/use-board-drag';
import { useWindowedList } from '../../kit/list/use-windowed-list';
import type { DealBoardRow, DealProjectLink, DealStageRow, DealView } from '../../../data/records/deals';
import { stageTypeOf } from '../../../shared/stage-types';
import type { QuickMoves } from './deal-card-actions';
import { DealCard, type DealCardHandlers } from './deal-card';

export type DealBoardColumnProps = {
  column: DealStageRow;
  cards: readonly DealBoardRow[];
  view: DealView;
  stages: readonly DealStageRow[];
  quickMoves: QuickMoves;
  projects: ReadonlyMap<string, DealProjectLink>;
  now: number;
  selectedIds: ReadonlySet<string>;
  expandedId: string | null;
  draggedId: string | null;
  focusedId: string | null;
  dropTarget: boolean;
  dropProps: BoardColumnDropProps;
  handlers: DealCardHandlers;
};

const dealKey = (deal: DealBoardRow) => deal.id;
// A card with its badges, stage select and the two quick buttons, before any is measured.
const CARD_ESTIMATE_PX = 150;

// Windowed, so a column of thousands of deals draws the few around the view.
export const DealBoardColumn = memo(function DealBoardColumn(props: DealBoardColumnProps) {
  const { column, cards, view, stages, quickMoves, projects, now, selectedIds, expandedId, draggedId, focusedId, handlers } = props;
  const pinned = useMemo(() => [draggedId, focusedId, expandedId], [draggedId, focusedId, expandedId]);
  const { listRef, parts } = useWindowedList(cards, { keyOf: dealKey, keyAttribute: 'data-deal-id', estimate: CARD_ESTIMATE_PX, pinned });
  const total = useMemo(() => sumMoneyByCurrency(cards), [cards]);
  const columnType = stageTypeOf(column.type);

  const drawn: ReactNode[] = [];
  for (const part of parts) {
    if (part.kind === 'gap') {
      drawn.push(<div key={`gap-${part.start}`} data-slot="board-column-gap" aria-hidden="true" style={{ height: part.height }} />);
      continue;
    }
    for (const deal of cards.slice(part.start, part.end)) {
      drawn.push(
        <DealCard
          key={deal.id}
          deal={deal}
          view={view}
          columnType={columnType}
          probability={column.probability}
          stages={stages}
          quickMoves={quickMoves}
          project={projects.get(deal.id)}
          now={now}
          selected={selectedIds.has(deal.id)}
          expanded={expandedId === deal.id}
          dragged={draggedId === deal.id}
          handlers={handlers}
        />,
      );
    }
  }

  return (
    <div
      data-slot="deal-column"
      data-stage-id={column.id}
      data-drop-target={props.dropTarget || undefined}
      className={mergeClasses(
        'flex w-64 shrink-0 flex-col gap-2 rounded-lg bg-muted/40 p-2',
        props.dropTarget && 'bg-primary/5 ring-2 ring-primary/50',
      )}
      {...props.dropProps}
    >
      <div className="flex items-center gap-2 px-1 text-sm">
        <span className="size-2.5 shrink-0 rounded-full" style={{ backgroundColor: column.color ?? undefined }} aria-hidden="true" />
        <span data-slot="deal-column-name" className="min-w-0 flex-1 truncate font-bold">
          {column.name ?? ''}
        </span>
        <span data-slot="deal-column-count" className="text-xs text-muted-foreground tabular-nums">
          {cards.length}
        </span>
      </div>
      <div data-slot="deal-column-sum" className="px-1 text-xs text-muted-foreground tabular-nums">
        {total}
      </div>
      <div ref={listRef} data-slot="deal-column-cards" className="flex flex-col gap-2 empty:hidden">
        {drawn}
      </div>
    </div>
  );
});
