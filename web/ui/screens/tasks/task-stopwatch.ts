import { parseInstant } from '../../kit/dates';
import { readDeviceValue, removeDeviceValue, writeDeviceValue, type DeviceStorage } from '../../kit/list/device-storage';

export const STOPWATCH_KEY_PREFIX = 'norvane.timer.task.';

export const STOPWATCH_NEEDS_USER_MESSAGE = 'Войдите в систему, чтобы остановить таймер: время записывается на пользователя';

export function stopwatchKey(taskId: string): string {
  return `${STOPWATCH_KEY_PREFIX}${taskId}`;
}

/** The running start as stored; a stored text that is no instant counts as not running. */
export function readStopwatchStart(taskId: string, storage?: DeviceStorage | null): string | null {
  const text = readDeviceValue(stopwatchKey(taskId), storage);
  return text !== null && parseInstant(text) !== null ? text : null;
}

export function writeStopwatchStart(taskId: string, startIso: string, storage?: DeviceStorage | null): boolean {
  return writeDeviceValue(stopwatchKey(taskId), startIso, storage);
}

export function clearStopwatchStart(taskId: string, storage?: DeviceStorage | null): void {
  removeDeviceValue(stopwatchKey(taskId), storage);
}

/** Whole seconds elapsed since the start, never negative. */
export function stopwatchElapsedSeconds(startIso: string | null, now: Date): number {
  const start = parseInstant(startIso);
  if (!start) return 0;
  return Math.max(0, Math.floor((now.getTime() - start.getTime()) / 1000));
}

export type StopwatchEntry = { startedAt: string; endedAt: string; durationSeconds: number };

/** The time entry a stop writes; null when the span rounds to nothing (or the start does not parse). */
export function stopwatchEntry(startIso: string, end: Date): StopwatchEntry | null {
  const start = parseInstant(startIso);
  if (!start) return null;
  const durationSeconds = Math.max(0, Math.round((end.getTime() - start.getTime()) / 1000));
  return durationSeconds > 0 ? { startedAt: startIso, endedAt: end.toISOString(), durationSeconds } : null;
}
