import { memo } from 'react';
import { mergeClasses } from '../../kit/merge-classes';
import { inputClasses } from '../../kit/input';
import type { BoardCardDragProps } from '../../kit/list/use-board-drag';
import type { TaskListRow } from '../../../data/records/tasks';
import type { BoardColumn } from './board-columns';
import { DueDateShiftMenu } from './due-date-shift-menu';
import { samePropsWithTask } from './task-row-equality';
import { PriorityBadge, SubtaskBadge, TaskDeadline, TaskRowActions } from './task-row-parts';

export type BoardCardProps = {
  task: TaskListRow;
  columns: readonly BoardColumn[];
  today: string;
  dragged: boolean;
  cardProps: (id: string) => BoardCardDragProps;
  onStatusChange: (task: TaskListRow, status: string) => void;
  onEdit: (id: string) => void;
  onDelete: (id: string) => void;
};

// Memoised, with a native select: a change redraws only the card that moved.
export const BoardCard = memo(function BoardCard({ task, columns, today, dragged, cardProps, onStatusChange, onEdit, onDelete }: BoardCardProps) {
  const known = columns.some((column) => column.code === task.status);
  return (
    <div
      data-slot="board-card"
      data-task-id={task.id}
      className={mergeClasses('glass-card grid cursor-grab grid-cols-[minmax(0,1fr)] gap-1.5 rounded-md p-2 text-sm select-none', dragged && 'opacity-50')}
      {...cardProps(task.id)}
    >
      {/* A title too long for the row beside the icons takes the whole row and the icons move under it. */}
      <div className="flex flex-wrap items-start gap-1">
        <span data-slot="board-card-title" className="max-w-full min-w-0 flex-auto font-bold break-words">
          {task.title ?? ''}
        </span>
        <div className="ml-auto flex shrink-0 items-start gap-1">
          <DueDateShiftMenu taskId={task.id} />
          <TaskRowActions onEdit={() => onEdit(task.id)} onDelete={() => onDelete(task.id)} />
        </div>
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
