import { memo } from 'react';
import { ChevronDown, ChevronRight, Trash2 } from 'lucide-react';
import { UiBadge } from '../../kit/badge';
import { UiButton } from '../../kit/button';
import { mergeClasses } from '../../kit/merge-classes';
import { UiSelect, UiSelectContent, UiSelectItem, UiSelectTrigger, UiSelectValue } from '../../kit/select';
import type { UseSelectionResult } from '../../kit/list/use-selection';
import { useProgressiveCount } from '../../kit/list/use-progressive-count';
import type { TaskListRow } from '../../../data/tasks';
import type { BoardColumn } from './board-columns';
import { DueDateShiftMenu } from './due-date-shift-menu';
import { TaskDetailPanel } from './task-detail-panel';
import { samePropsWithTask } from './task-row-equality';
import { PriorityBadge, SubtaskBadge, TaskDeadline, TaskRowActions } from './task-row-parts';

export type TaskListViewProps = {
  tasks: readonly TaskListRow[];
  columns: readonly BoardColumn[];
  selection: UseSelectionResult;
  expandedId: string | null;
  today: string;
  onExpand: (id: string | null) => void;
  onToggleDone: (task: TaskListRow) => void;
  onEdit: (id: string) => void;
  onDelete: (id: string) => void;
  onBulkStatus: (status: string) => void;
  onBulkDelete: () => void;
};

export function TaskListView(props: TaskListViewProps) {
  const { tasks, columns, selection, expandedId, today } = props;
  const shown = useProgressiveCount(tasks.length);
  return (
    <div data-slot="task-list" className="glass-card divide-y divide-border rounded-lg">
      <div data-slot="task-selection-bar" className="flex min-h-11 flex-wrap items-center gap-2 px-3 py-1.5 text-sm">
        <input
          type="checkbox"
          aria-label="Выбрать все задачи"
          checked={selection.allVisible}
          onChange={selection.toggleAllVisible}
        />
        {selection.size === 0 ? (
          <span className="text-muted-foreground">Выбрать все</span>
        ) : (
          <>
            <span>Выбрано: {selection.size}</span>
            <UiSelect value="" onValueChange={props.onBulkStatus}>
              <UiSelectTrigger aria-label="В статус" className="h-8 w-40">
                <UiSelectValue placeholder="В статус →" />
              </UiSelectTrigger>
              <UiSelectContent>
                {columns.map((column) => (
                  <UiSelectItem key={column.code} value={column.code}>
                    {column.label}
                  </UiSelectItem>
                ))}
              </UiSelectContent>
            </UiSelect>
            <UiButton variant="destructive" size="sm" onClick={props.onBulkDelete}>
              <Trash2 />
              Удалить
            </UiButton>
            <UiButton variant="ghost" size="sm" onClick={selection.clear}>
              Снять
            </UiButton>
          </>
        )}
      </div>
      {tasks.slice(0, shown).map((task) => (
        <TaskListRowView
          key={task.id}
          task={task}
          expanded={task.id === expandedId}
          selected={selection.isSelected(task.id)}
          today={today}
          onToggleSelected={selection.toggle}
          onExpand={props.onExpand}
          onToggleDone={props.onToggleDone}
          onEdit={props.onEdit}
          onDelete={props.onDelete}
        />
      ))}
    </div>
  );
}

type TaskListRowViewProps = {
  task: TaskListRow;
  expanded: boolean;
  selected: boolean;
  today: string;
  onToggleSelected: (id: string) => void;
  onExpand: (id: string | null) => void;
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
