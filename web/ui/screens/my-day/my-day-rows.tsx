import { AlarmClock, Handshake } from 'lucide-react';
import type { MyIdleDealRow, MyReminderRow } from '../../../data/records/my-day';
import { formatMoney } from '../../kit/money';
import { mergeClasses } from '../../kit/merge-classes';
import { taskPriorityLabel } from '../../kit/task-codes';
import { daysAgo, formatReminderTime, formatTaskDate, isPast, type MyDayTask } from './my-day-model';

type Navigate = (tab: string, id?: string | null) => void;

export type MyTaskLineProps = { task: MyDayTask; onComplete: (taskId: string) => void; onNavigate: Navigate };

export function MyTaskLine({ task, onComplete, onNavigate }: MyTaskLineProps) {
  return (
    <li data-task-id={task.id} className="flex items-center gap-3 py-1.5">
      <button
        type="button"
        title="Отметить выполненной"
        aria-label="Отметить выполненной"
        onClick={() => onComplete(task.id)}
        className="size-4 shrink-0 rounded-full border-2 border-muted-foreground/60 transition-colors hover:border-emerald-500 hover:bg-emerald-500"
      />
      <button type="button" onClick={() => onNavigate('tasks', task.id)} className="min-w-0 flex-1 text-left">
        <div className="truncate text-sm hover:text-primary">{task.title ?? ''}</div>
        <div className="truncate text-xs text-muted-foreground">
          {task.projectName || 'Личное'} · {taskPriorityLabel(task.priority)}
        </div>
      </button>
      <span data-slot="date" className={mergeClasses('shrink-0 text-xs', task.overdue ? 'font-medium text-rose-500' : 'text-muted-foreground')}>
        {task.overdue ? 'просрочено ' : ''}
        {formatTaskDate(task.dueDate)}
      </span>
    </li>
  );
}

export function MyReminderLine({ reminder, now, onNavigate }: { reminder: MyReminderRow; now: Date; onNavigate: Navigate }) {
  const past = isPast(reminder.remindAt, now);
  return (
    <li className="flex items-center gap-3 py-1.5">
      <AlarmClock className={mergeClasses('size-4 shrink-0', past ? 'text-rose-500' : 'text-muted-foreground')} aria-hidden="true" />
      <button type="button" onClick={() => onNavigate('tasks', reminder.taskId)} className="min-w-0 flex-1 truncate text-left text-sm hover:text-primary">
        {reminder.taskTitle || 'Задача'}
      </button>
      <span data-slot="time" className={mergeClasses('shrink-0 text-xs', past ? 'font-medium text-rose-500' : 'text-muted-foreground')}>
        {formatReminderTime(reminder.remindAt)}
      </span>
    </li>
  );
}

export function MyIdleDealLine({ deal, now, onNavigate }: { deal: MyIdleDealRow; now: Date; onNavigate: Navigate }) {
  return (
    <li className="flex items-center gap-3 py-1.5">
      <Handshake className="size-4 shrink-0 text-muted-foreground" aria-hidden="true" />
      <button type="button" onClick={() => onNavigate('deals', deal.id)} className="min-w-0 flex-1 text-left">
        <div className="truncate text-sm hover:text-primary">{deal.title ?? ''}</div>
        <div className="truncate text-xs text-muted-foreground">
          {deal.stageName || '—'} · {formatMoney(deal.budget, deal.budgetCurrency)}
        </div>
      </button>
      <span data-slot="days" className="shrink-0 text-xs text-muted-foreground">
        {daysAgo(deal.updatedAt, now)} дн. назад
      </span>
    </li>
  );
}
