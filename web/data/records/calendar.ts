// Tasks with a deadline inside the calendar's grid (subtasks included).
import { useLiveQuery } from '../org-database';

export type CalendarTaskRow = {
  id: string;
  title: string | null;
  status: string | null;
  priority: string | null;
  dueDate: string | null;
  assigneeIds: string | null;
};

export const CALENDAR_TASKS_SQL = `SELECT id, title, status, priority, dueDate, assigneeIds FROM "Task"
WHERE dueDate IS NOT NULL AND dueDate >= ? AND dueDate < ?
ORDER BY dueDate ASC`;

/** Bounds are ISO-8601 UTC texts, compared as texts. */
export function useCalendarTasks(startIso: string, endIso: string): { tasks: CalendarTaskRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<CalendarTaskRow>(CALENDAR_TASKS_SQL, [startIso, endIso]);
  return { tasks: data, isLoading };
}
