import { Pencil, Trash2 } from 'lucide-react';
import { UiBadge } from '../../kit/badge';
import { UiButton } from '../../kit/button';
import { dateInputValue } from '../../kit/dates';
import { mergeClasses } from '../../kit/merge-classes';
import { taskPriorityLabel } from '../../kit/task-codes';
import type { TaskListRow } from '../../../data/records/tasks';
import { isTaskOverdue } from './task-filters';

export function TaskDeadline({ task, today, className }: { task: TaskListRow; today: string; className?: string }) {
  const text = dateInputValue(task.dueDate);
  if (text === '') return null;
  const overdue = isTaskOverdue(task, today);
  return (
    <span
      data-slot="task-deadline"
      title={overdue ? 'Просрочено' : 'Дедлайн'}
      className={mergeClasses('text-xs tabular-nums text-muted-foreground', overdue && 'font-semibold text-destructive', className)}
    >
      {text}
    </span>
  );
}

export function SubtaskBadge({ task }: { task: TaskListRow }) {
  if (!(task.subCount > 0)) return null;
  return (
    <UiBadge variant="outline" title="Подзадачи" className="tabular-nums">
      {task.subDone}/{task.subCount}
    </UiBadge>
  );
}

export function PriorityBadge({ task }: { task: TaskListRow }) {
  return <UiBadge variant="secondary">{taskPriorityLabel(task.priority)}</UiBadge>;
}

export type TaskRowActionsProps = { onEdit: () => void; onDelete: () => void };

export function TaskRowActions({ onEdit, onDelete }: TaskRowActionsProps) {
  return (
    <>
      <UiButton variant="ghost" size="icon" className="size-7" aria-label="Редактировать" onClick={onEdit}>
        <Pencil />
      </UiButton>
      <UiButton variant="ghost" size="icon" className="size-7 hover:text-destructive" aria-label="Удалить" onClick={onDelete}>
        <Trash2 />
      </UiButton>
    </>
  );
}
