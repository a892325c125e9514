import { useCallback, useMemo, useState, type FocusEvent } from 'react';
import { useBoardDrag } from '../../kit/list/use-board-drag';
import type { TaskStatus } from '../../kit/task-codes';
import type { TaskListRow } from '../../../data/records/tasks';
import { visibleBoardColumns, type BoardColumn } from './board-columns';
import { groupTasksByColumn } from './task-filters';
import { TaskBoardColumn } from './task-board-column';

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

const cardIdOf = (target: EventTarget | null) =>
  target instanceof Element ? (target.closest('[data-slot="board-card"]')?.getAttribute('data-task-id') ?? null) : null;

export function TaskBoardView({ tasks, allTasks, columns, today, onStatusChange, onEdit, onDelete }: TaskBoardViewProps) {
  const handleDrop = useCallback(
    (id: string, status: TaskStatus) => {
      const task = allTasks.find((candidate) => candidate.id === id);
      if (task) onStatusChange(task, status);
    },
    [allTasks, onStatusChange],
  );
  const drag = useBoardDrag<TaskStatus>({ onDrop: handleDrop });
  const groups = useMemo(() => groupTasksByColumn(tasks, columns), [tasks, columns]);
  // The card holding the focus stays drawn while it is scrolled out of view.
  const [focusedId, setFocusedId] = useState<string | null>(null);

  return (
    <div
      data-slot="task-board"
      className="flex min-h-64 flex-1 gap-3 overflow-x-auto pb-2"
      onFocus={(event: FocusEvent) => setFocusedId(cardIdOf(event.target))}
      onBlur={(event: FocusEvent) => setFocusedId(cardIdOf(event.relatedTarget))}
    >
      {visibleBoardColumns(columns).map((column) => (
        <TaskBoardColumn
          key={column.code}
          column={column}
          cards={groups.get(column.code) ?? []}
          columns={columns}
          today={today}
          dropTarget={drag.dropTarget === column.code}
          dropProps={drag.columnProps(column.code)}
          draggedId={drag.draggedId}
          focusedId={focusedId}
          cardProps={drag.cardProps}
          onStatusChange={onStatusChange}
          onEdit={onEdit}
          onDelete={onDelete}
        />
      ))}
    </div>
  );
}
