import { memo } from 'react';
import { mergeClasses } from '../../kit/merge-classes';
import { taskPriorityLabel } from '../../kit/task-codes';
import type { CalendarTaskRow } from '../../../data/records/calendar';
import { DAY_TASKS_SHOWN, priorityDotColor } from './calendar-model';

export type CalendarDayCellProps = {
  dayKey: string;
  dayNumber: number;
  inMonth: boolean;
  today: boolean;
  tasks: readonly CalendarTaskRow[];
  onOpenTask: (id: string) => void;
};

const hoverTitle = (task: CalendarTaskRow) => {
  const label = taskPriorityLabel(task.priority);
  return `${task.title ?? ''} · ${label === '—' || label === task.priority ? '' : label}`;
};

export const CalendarDayCell = memo(function CalendarDayCell({ dayKey, dayNumber, inMonth, today, tasks, onOpenTask }: CalendarDayCellProps) {
  const extra = tasks.length - DAY_TASKS_SHOWN;
  return (
    <div
      data-slot="calendar-day"
      data-day={dayKey}
      data-outside={inMonth ? undefined : true}
      className={mergeClasses('grid min-h-24 content-start gap-1 border-t border-l border-border p-1', !inMonth && 'bg-muted/30')}
    >
      <div className="flex items-center gap-1">
        <span
          data-slot="calendar-day-number"
          data-today={today || undefined}
          className={mergeClasses(
            'flex size-6 items-center justify-center rounded-full text-xs',
            today && 'bg-primary text-primary-foreground',
            !today && !inMonth && 'text-muted-foreground',
          )}
        >
          {dayNumber}
        </span>
        {tasks.length > DAY_TASKS_SHOWN && (
          <span data-slot="calendar-day-count" className="rounded bg-muted px-1 text-[10px] text-muted-foreground">
            {tasks.length}
          </span>
        )}
      </div>
      {tasks.slice(0, DAY_TASKS_SHOWN).map((task) => {
        const done = task.status === 'DONE';
        return (
          <button
            key={task.id}
            type="button"
            data-slot="calendar-task"
            data-task-id={task.id}
            title={hoverTitle(task)}
            onClick={() => onOpenTask(task.id)}
            className="flex min-w-0 items-center gap-1 rounded px-1 text-left text-xs hover:bg-muted"
          >
            <span data-slot="calendar-task-dot" className={mergeClasses('size-1.5 shrink-0 rounded-full', priorityDotColor(task.priority))} aria-hidden="true" />
            <span className={mergeClasses('truncate', done && 'text-muted-foreground line-through')}>{task.title ?? ''}</span>
          </button>
        );
      })}
      {extra > 0 && (
        <span data-slot="calendar-day-more" className="px-1 text-[10px] text-muted-foreground">
          +{extra} ещё
        </span>
      )}
    </div>
  );
});
