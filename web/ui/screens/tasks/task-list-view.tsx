import { memo } from 'react';
import { ChevronDown, ChevronRight } from 'lucide-react';
import { UiBadge } from '../../kit/badge';
import { mergeClasses } from '../../kit/merge-classes';
import { BulkSelect } from '../../kit/list/bulk-select';
import { CardList, type CardListProps } from '../../kit/list/card-list';
import type { ListRowState } from '../../kit/list/row-state';
import type { TaskListRow } from '../../../data/records/tasks';
import type { BoardColumn } from './board-columns';
import { DueDateShiftMenu } from './due-date-shift-menu';
import { TaskDetailPanel } from './task-detail-panel';
import { samePropsWithTask } from './task-row-equality';
import { PriorityBadge, SubtaskBadge, TaskDeadline, TaskRowActions } from './task-row-parts';

export type TaskListViewProps = Pick<CardListProps<TaskListRow>, 'selection' | 'expandedId' | 'onExpand' | 'onBulkDelete'> & {
  tasks: readonly TaskListRow[];
  columns: readonly BoardColumn[];
  today: string;
  onToggleDone: (task: TaskListRow) => void;
  onEdit: (id: string) => void;
  onDelete: (id: string) => void;
  onBulkStatus: (status: string) => void;
};

export function TaskListView({ tasks, columns, today, onToggleDone, onEdit, onDelete, onBulkStatus, ...list }: TaskListViewProps) {
  const statusOptions = columns.map((column) => ({ value: column.code, label: column.label }));
  const statusSelect = <BulkSelect label="В статус" placeholder="В статус →" options={statusOptions} onChoose={onBulkStatus} className="h-8 w-40" />;
  const renderRow = (task: TaskListRow, state: ListRowState) => (
    <TaskListRowView key={task.id} task={task} {...state} today={today} onToggleDone={onToggleDone} onEdit={onEdit} onDelete={onDelete} />
  );
  return <CardList data-slot="task-list" selectionSlot="task-selection-bar" selectAllLabel="Выбрать все задачи" bulkControls={statusSelect} rows={tasks} {...list} renderRow={renderRow} />;
}

type TaskListRowViewProps = ListRowState & {
  task: TaskListRow;
  today: string;
  onToggleDone: (task: TaskListRow) => void;
  onEdit: (id: string) => void;
  onDelete: (id: string) => void;
};

// Memoised: a change of one task re-renders its row only, also among thousands.
const TaskListRowView = memo(function TaskListRowView({
  task,
  expanded,
  selected,
  today,
  onToggleSelected,
  onExpand,
  onToggleDone,
  onEdit,
  onDelete,
}: TaskListRowViewProps) {
  const done = task.status === 'DONE';
  return (
    <div
      data-slot="task-row"
      data-task-id={task.id}
      className={expanded ? undefined : '[contain-intrinsic-size:auto_2.75rem] [content-visibility:auto]'}
    >
      <div className="group flex items-center gap-2 px-3 py-2">
        <input
          type="checkbox"
          aria-label="Выбрать задачу"
          checked={selected}
          onChange={() => onToggleSelected(task.id)}
          className={mergeClasses(!selected && 'opacity-0 group-hover:opacity-100 focus-visible:opacity-100')}
        />
        <input type="checkbox" aria-label="Отметить выполненной" checked={done} onChange={() => onToggleDone(task)} />
        <button
          type="button"
          data-slot="task-title"
          aria-expanded={expanded}
          className="flex min-w-0 flex-1 items-center gap-1 text-left text-sm"
          onClick={() => onExpand(expanded ? null : task.id)}
        >
          {expanded ? <ChevronDown className="size-4 shrink-0" /> : <ChevronRight className="size-4 shrink-0" />}
          <span className={mergeClasses('truncate', done && 'text-muted-foreground line-through')}>{task.title ?? ''}</span>
        </button>
        <SubtaskBadge task={task} />
        {task.projectName && (
          <UiBadge variant="outline" title={task.projectName} className="hidden max-w-40 truncate @2xl:inline-block">
            {task.projectName}
          </UiBadge>
        )}
        <TaskDeadline task={task} today={today} className="hidden sm:inline" />
        <PriorityBadge task={task} />
        <DueDateShiftMenu taskId={task.id} />
        <TaskRowActions onEdit={() => onEdit(task.id)} onDelete={() => onDelete(task.id)} />
      </div>
      {expanded && <TaskDetailPanel taskId={task.id} />}
    </div>
  );
}, samePropsWithTask);
