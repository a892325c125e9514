import { formatDuration } from '../../kit/durations';
import { mergeClasses } from '../../kit/merge-classes';
import { toastError } from '../../kit/toast';
import { withToast } from '../../kit/with-toast';
import { useSession } from '../../../data/session/session-store';
import { insertTimeLog, useTaskCardRow, useTaskDatabase, useTaskTimeLogs } from '../../../data/records/tasks';
import { CardAddRow, CardHeading } from './card-add-row';
import { currentUserId } from './task-filters';
import { parseManualMinutes } from './task-numbers';
import { TaskTimer } from './task-timer';
import { loggedHoursText, totalLoggedSeconds } from './task-time';

export type TaskTimeSectionProps = { taskId: string };

export function TaskTimeSection({ taskId }: TaskTimeSectionProps) {
  const db = useTaskDatabase();
  const { user } = useSession();
  const userId = currentUserId(user);
  const { logs } = useTaskTimeLogs(taskId);
  const { task } = useTaskCardRow(taskId);
  const total = totalLoggedSeconds(logs);
  const estimate = task?.estimateHours ?? null;
  const logged = loggedHoursText(total, estimate);

  const handleManual = async (text: string) => {
    const parsed = parseManualMinutes(text);
    if (!parsed.ok) return false;
    if (!userId) {
      toastError('Войдите в систему, чтобы списать время');
      return false;
    }
    const now = new Date().toISOString();
    const done = await withToast(() =>
      insertTimeLog(db, {
        id: crypto.randomUUID(),
        taskId,
        userId,
        durationSeconds: parsed.minutes * 60,
        isManual: true,
        startedAt: null,
        endedAt: null,
        now,
      }),
    );
    return done !== null;
  };

  return (
    <section data-slot="task-time">
      <CardHeading>
        Время · всего {formatDuration(total)}
        {logged && (
          <span
            title="Факт / оценка (списано / план)"
            className={mergeClasses('ml-1 normal-case', logged.over ? 'text-rose-500' : 'text-emerald-600')}
          >
            {' · '}
            {logged.text}
          </span>
        )}
      </CardHeading>
      <div className="grid gap-2">
        <TaskTimer taskId={taskId} />
        <CardAddRow placeholder="Минут (вручную)…" inputMode="decimal" button="Списать" onSubmit={handleManual} />
      </div>
    </section>
  );
}
