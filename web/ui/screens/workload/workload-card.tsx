import { memo } from 'react';
import { ChevronDown, ChevronRight } from 'lucide-react';
import { UiBadge } from '../../kit/badge';
import { parseInstant } from '../../kit/dates';
import { mergeClasses } from '../../kit/merge-classes';
import { TASK_PRIORITY_LABELS, TASK_STATUS_LABELS } from '../../kit/task-codes';
import type { WorkloadTaskRow } from '../../../data/records/workload';
import { hoursText, loadBarPercent, loadColor, loadRatio, shortDeadline, type WorkloadBucket } from './workload-model';

export type WorkloadCardProps = {
  bucket: WorkloadBucket;
  open: boolean;
  onToggle: (key: string) => void;
  onOpenTask: (id: string) => void;
};

const rawLabel = (table: Readonly<Record<string, string>>, code: string | null) =>
  code !== null && Object.hasOwn(table, code) ? table[code] : (code ?? '—');

export const WorkloadCard = memo(function WorkloadCard({ bucket, open, onToggle, onOpenTask }: WorkloadCardProps) {
  const ratio = loadRatio(bucket);
  return (
    <div data-slot="workload-card" data-key={bucket.key} className="glass-card grid rounded-lg">
      <button type="button" aria-expanded={open} className="flex items-center gap-3 p-3 text-left" onClick={() => onToggle(bucket.key)}>
        {open ? <ChevronDown className="size-4 shrink-0" /> : <ChevronRight className="size-4 shrink-0" />}
        <div className="grid min-w-0 flex-1 gap-1.5">
          <div className="flex items-center gap-2">
            <span data-slot="workload-name" className="truncate text-sm font-medium">
              {bucket.name}
            </span>
            {bucket.unestimatedCount > 0 && (
              <UiBadge variant="outline" data-slot="workload-unestimated" className="shrink-0 text-[10px]">
                без оценки: {bucket.unestimatedCount}
              </UiBadge>
            )}
          </div>
          <div className="h-1.5 overflow-hidden rounded-full bg-muted">
            <div data-slot="workload-bar" className={mergeClasses('h-full rounded-full', loadColor(ratio))} style={{ width: `${loadBarPercent(ratio)}%` }} />
          </div>
        </div>
        <div className="shrink-0 text-right">
          <div data-slot="workload-hours" className="text-sm font-semibold tabular-nums">
            {hoursText(bucket.plannedHours)}
          </div>
          <div data-slot="workload-summary" className="text-xs text-muted-foreground tabular-nums">
            {bucket.openCount} задач · {Math.round(ratio * 100)}%
          </div>
        </div>
      </button>
      {open && (
        <div className="grid border-t border-border">
          {bucket.tasks.map((task) => (
            <WorkloadTaskLine key={task.id} task={task} onOpenTask={onOpenTask} />
          ))}
        </div>
      )}
    </div>
  );
});

function WorkloadTaskLine({ task, onOpenTask }: { task: WorkloadTaskRow; onOpenTask: (id: string) => void }) {
  const estimate = typeof task.estimateHours === 'number' && task.estimateHours > 0 ? `${task.estimateHours} ч` : '—';
  const deadline = task.dueDate ? shortDeadline(parseInstant(task.dueDate)) : '';
  return (
    <button
      type="button"
      data-slot="workload-task"
      data-task-id={task.id}
      onClick={() => onOpenTask(task.id)}
      className="flex items-center gap-2 px-3 py-1.5 text-left text-sm hover:bg-muted/50 [contain-intrinsic-size:auto_2.5rem] [content-visibility:auto]"
    >
      <div className="min-w-0 flex-1">
        <div className="truncate">{task.title ?? ''}</div>
        <div data-slot="workload-task-meta" className="truncate text-xs text-muted-foreground">
          {task.projectName ?? 'Личное'} · {rawLabel(TASK_STATUS_LABELS, task.status)} · {rawLabel(TASK_PRIORITY_LABELS, task.priority)}
        </div>
      </div>
      <span data-slot="workload-task-estimate" className="shrink-0 text-xs text-muted-foreground tabular-nums">
        {estimate}
        {deadline !== '' ? ` · ${deadline}` : ''}
      </span>
    </button>
  );
}
