import { memo, useCallback } from 'react';
import { mergeClasses } from '../../kit/merge-classes';
import { inputClasses } from '../../kit/input';
import { useBoardDrag, type BoardCardDragProps } from '../../kit/list/use-board-drag';
import { useProgressiveCount } from '../../kit/list/use-progressive-count';
import type { TaskStatus } from '../../kit/task-codes';
import type { TaskListRow } from '../../../data/tasks';
import { columnCountText, isOverLimit, visibleBoardColumns, type BoardColumn } from './board-columns';
import { DueDateShiftMenu } from './due-date-shift-menu';
import { groupTasksByColumn } from './task-filters';
import { samePropsWithTask } from './task-row-equality';
import { PriorityBadge, SubtaskBadge, TaskDeadline, TaskRowActions } from './task-row-parts';

export type TaskBoardViewProps = {
  tasks: readonly TaskListRow[];
  /** Every top-level task: a drop looks its card up here, not only among the visible ones. */
  allTasks: readonly TaskListRow[];
  columns: readonly BoardColumn[];
  today: string;
  onStatusChange: (task: TaskListRow, status: string) => void;
  onEdit: (id: string) => void;
  onDelete: (id: string) => void;
};

export function TaskBoardView({ tasks, allTasks, columns, today, onStatusChange, onEdit, onDelete }: TaskBoardViewProps) {
  const handleDrop = useCallback(
    (id: string, status: TaskStatus) => {
      const task = allTasks.find((candidate) => candidate.id === id);
      if (task) onStatusChange(task, status);
    },
    [allTasks, onStatusChange],
  );
  const drag = useBoardDrag<TaskStatus>({ onDrop: handleDrop });
  const groups = groupTasksByColumn(tasks, columns);
  const longest = Math.max(0, ...[...groups.values()].map((group) => group.length));
  const shown = useProgressiveCount(longest, 40, 100);

  return (
    <div data-slot="task-board" className="flex gap-3 overflow-x-auto pb-2">
      {visibleBoardColumns(columns).map((column) => {
        const cards = groups.get(column.code) ?? [];
        const over = isOverLimit(column, cards.length);
        const target = drag.dropTarget === column.code;
        return (
          <div
            key={column.code}
            data-slot="board-column"
            data-code={column.code}
            data-over-limit={over || undefined}
            data-drop-target={target || undefined}
            className={mergeClasses(
              'flex w-64 shrink-0 flex-col gap-2 rounded-lg bg-muted/40 p-2 outline outline-1 outline-transparent',
              target && 'bg-primary/5 outline-primary',
              over && !target && 'outline-amber-500',
            )}
            {...drag.columnProps(column.code)}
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
            {cards.slice(0, shown).map((task) => (
              <BoardCard
                key={task.id}
                task={task}
                columns={columns}
                today={today}
                dragged={drag.draggedId === task.id}
                cardProps={drag.cardProps}
                onStatusChange={onStatusChange}
                onEdit={onEdit}
                onDelete={onDelete}
              />
            ))}
          </div>
        );
      })}
    </div>
  );
}

type BoardCardProps = {
  task: TaskListRow;
  columns: readonly BoardColumn[];
  today: string;
  dragged: boolean;
  cardProps: (id: string) => BoardCardDragProps;
  onStatusChange: (task: TaskListRow, status: string) => void;
  onEdit: (id: string) => void;
  onDelete: (id: string) => void;
};

// Memoised, with a native select: a board of thousands of cards redraws only the card that moved.
const BoardCard = memo(function BoardCard({ task, columns, today, dragged, cardProps, onStatusChange, onEdit, onDelete }: BoardCardProps) {
  const known = columns.some((column) => column.code === task.status);
  return (
    <div
      data-slot="board-card"
      data-task-id={task.id}
      className={mergeClasses('glass-card grid cursor-grab gap-1.5 rounded-md p-2 text-sm [contain-intrinsic-size:auto_8rem] [content-visibility:auto]', dragged && 'opacity-50')}
      {...cardProps(task.id)}
    >
      <div className="flex items-start gap-1">
        <span className="flex-1 font-bold break-words">{task.title ?? ''}</span>
        <DueDateShiftMenu taskId={task.id} />
        <TaskRowActions onEdit={() => onEdit(task.id)} onDelete={() => onDelete(task.id)} />
      </div>
      <div className="flex flex-wrap items-center gap-1.5">
        <PriorityBadge task={task} />
        <SubtaskBadge task={task} />
        <TaskDeadline task={task} today={today} />
      </div>
      {task.description && task.description.trim() !== '' && (
        <div className="line-clamp-2 text-xs whitespace-pre-line text-muted-foreground">{task.description}</div>
      )}
      {task.projectName && <div className="truncate text-xs text-muted-foreground">{task.projectName}</div>}
      <select
        aria-label="Статус задачи"
        value={task.status ?? ''}
        onChange={(event) => onStatusChange(task, event.target.value)}
        className={mergeClasses(inputClasses, 'h-7 cursor-pointer py-0 text-xs')}
      >
        {!known && <option value={task.status ?? ''}>{task.status ?? '—'}</option>}
        {columns.map((option) => (
          <option key={option.code} value={option.code}>
            → {option.label}
          </option>
        ))}
      </select>
    </div>
  );
}, samePropsWithTask);
