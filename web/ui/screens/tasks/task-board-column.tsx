import { memo, useMemo, type ReactNode } from 'react';
import { mergeClasses } from '../../kit/merge-classes';
import type { BoardCardDragProps, BoardColumnDropProps } from '../../kit/list/use-board-drag';
import { useWindowedList } from '../../kit/list/use-windowed-list';
import type { TaskListRow } from '../../../data/records/tasks';
import { columnCountText, isOverLimit, type BoardColumn } from './board-columns';
import { BoardCard } from './task-board-card';

export type TaskBoardColumnProps = {
  column: BoardColumn;
  cards: readonly TaskListRow[];
  /** Every column, for the cards' status selects. */
  columns: readonly BoardColumn[];
  today: string;
  dropTarget: boolean;
  dropProps: BoardColumnDropProps;
  draggedId: string | null;
  focusedId: string | null;
  cardProps: (id: string) => BoardCardDragProps;
  onStatusChange: (task: TaskListRow, status: string) => void;
  onEdit: (id: string) => void;
  onDelete: (id: string) => void;
};

const taskKey = (task: TaskListRow) => task.id;
// A card with its badges, status select and no description, before any card is measured.
const CARD_ESTIMATE_PX = 120;

// Windowed: a column of thousands of cards draws the few around the view, so a status
// change costs the same on a long board as on a short one.
export const TaskBoardColumn = memo(function TaskBoardColumn(props: TaskBoardColumnProps) {
  const { column, cards, columns, today, dropTarget, draggedId, focusedId } = props;
  const over = isOverLimit(column, cards.length);
  const pinned = useMemo(() => [draggedId, focusedId], [draggedId, focusedId]);
  const { listRef, parts } = useWindowedList(cards, { keyOf: taskKey, keyAttribute: 'data-task-id', estimate: CARD_ESTIMATE_PX, pinned });

  const drawn: ReactNode[] = [];
  for (const part of parts) {
    if (part.kind === 'gap') {
      drawn.push(<div key={`gap-${part.start}`} data-slot="board-column-gap" aria-hidden="true" style={{ height: part.height }} />);
      continue;
    }
    for (const task of cards.slice(part.start, part.end)) {
      drawn.push(
        <BoardCard
          key={task.id}
          task={task}
          columns={columns}
          today={today}
          dragged={draggedId === task.id}
          cardProps={props.cardProps}
          onStatusChange={props.onStatusChange}
          onEdit={props.onEdit}
          onDelete={props.onDelete}
        />,
      );
    }
  }

  return (
    <div
      data-slot="board-column"
      data-code={column.code}
      data-over-limit={over || undefined}
      data-drop-target={dropTarget || undefined}
      className={mergeClasses(
        'flex max-w-80 min-w-56 flex-1 basis-56 flex-col gap-2 rounded-lg bg-muted/40 p-2 outline outline-1 outline-transparent',
        dropTarget && 'bg-primary/5 outline-primary',
        over && !dropTarget && 'outline-amber-500',
      )}
      {...props.dropProps}
    >
      <div className="flex items-center gap-2 px-1 text-sm">
        <span className="size-2 rounded-full" style={{ backgroundColor: column.color }} aria-hidden="true" />
        <span className="font-bold">{column.label}</span>
        <span
          data-slot="board-column-count"
          title={column.limit === null ? undefined : `WIP-лимит: ${column.limit}`}
          className={mergeClasses('text-xs text-muted-foreground tabular-nums', over && 'font-semibold text-amber-500')}
        >
          {columnCountText(column, cards.length)}
        </span>
      </div>
      {/* The column scrolls its own cards, so the board's sideways scrollbar stays in view. */}
      <div data-slot="board-column-scroll" className="-mx-1 min-h-0 flex-1 overflow-y-auto px-1">
        <div ref={listRef} data-slot="board-column-cards" className="flex flex-col gap-2">
          {drawn}
        </div>
      </div>
    </div>
  );
});
