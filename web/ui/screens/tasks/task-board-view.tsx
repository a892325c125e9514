import { useCallback } from 'react';
import { mergeClasses } from '../../kit/merge-classes';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../../kit/select';
import { useBoardDrag } from '../../kit/list/use-board-drag';
import type { TaskStatus } from '../../kit/task-codes';
import type { TaskListRow } from '../../../data/tasks';
import { columnCountText, isOverLimit, visibleBoardColumns, type BoardColumn } from './board-columns';
import { DueDateShiftMenu } from './due-date-shift-menu';
import { groupTasksByColumn } from './task-filters';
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
            {cards.map((task) => (
              <div
                key={task.id}
                data-slot="board-card"
                data-task-id={task.id}
                className={mergeClasses('glass-card grid cursor-grab gap-1.5 rounded-md p-2 text-sm', drag.draggedId === task.id && 'opacity-50')}
                {...drag.cardProps(task.id)}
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
                <UiSelect value={task.status ?? ''} onValueChange={(status) => onStatusChange(task, status)}>
                  <UiSelectTrigger aria-label="Статус задачи" className="h-7 text-xs">
                    <UiSelectValue />
                  </UiSelectTrigger>
                  <UiSelectContent>
                    {columns.map((option) => (
                      <UiSelectItem key={option.code} value={option.code}>
                        → {option.label}
                      </UiSelectItem>
                    ))}
                  </UiSelectContent>
                </UiSelect>
              </div>
            ))}
          </div>
        );
      })}
    </div>
  );
}
