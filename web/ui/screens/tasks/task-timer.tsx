import { useEffect, useRef, useState } from 'react';
import { Play, Square } from 'lucide-react';
import { UiButton } from '../../kit/button';
import { formatStopwatch } from '../../kit/durations';
import { toastError } from '../../kit/toast';
import { withToast } from '../../kit/with-toast';
import { useSession } from '../../../data/session/session-store';
import { insertTimeLog, useTaskDatabase } from '../../../data/records/tasks';
import { currentUserId } from './task-filters';
import {
  STOPWATCH_NEEDS_USER_MESSAGE,
  clearStopwatchStart,
  readStopwatchStart,
  stopwatchElapsedSeconds,
  stopwatchEntry,
  writeStopwatchStart,
} from './task-stopwatch';

export type TaskTimerProps = { taskId: string };

export function TaskTimer({ taskId }: TaskTimerProps) {
  const db = useTaskDatabase();
  const { user } = useSession();
  const userId = currentUserId(user);
  const [start, setStart] = useState<string | null>(() => readStopwatchStart(taskId));
  const [now, setNow] = useState(() => Date.now());
  const stopping = useRef(false);

  useEffect(() => {
    if (!start) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [start]);

  const handleStart = () => {
    const started = new Date().toISOString();
    writeStopwatchStart(taskId, started);
    setNow(Date.now());
    setStart(started);
  };

  // The stored start goes only once its time entry is written: a failed write keeps the stopwatch running.
  const handleStop = async () => {
    if (!start || stopping.current) return;
    if (!userId) {
      toastError(STOPWATCH_NEEDS_USER_MESSAGE);
      return;
    }
    const entry = stopwatchEntry(start, new Date());
    if (entry) {
      stopping.current = true;
      const written = await withToast(() =>
        insertTimeLog(db, { id: crypto.randomUUID(), taskId, userId, isManual: false, now: entry.endedAt, ...entry }),
      );
      stopping.current = false;
      if (written === null) return;
    }
    clearStopwatchStart(taskId);
    setStart(null);
  };

  if (!start) {
    return (
      <UiButton variant="secondary" size="sm" onClick={handleStart}>
        <Play />
        Старт таймера
      </UiButton>
    );
  }
  return (
    <div className="flex flex-wrap items-center gap-2">
      <UiButton variant="destructive" size="sm" onClick={() => void handleStop()}>
        <Square />
        Стоп · {formatStopwatch(stopwatchElapsedSeconds(start, new Date(now)))}
      </UiButton>
      <span className="text-xs text-muted-foreground">идёт запись…</span>
      {!userId && <span className="text-xs text-destructive">Войдите в систему, чтобы остановить таймер</span>}
    </div>
  );
}
