// Statements the shell itself runs: the sidebar counts.

export const OVERDUE_TASKS_SQL =
  'SELECT COUNT(*) AS n FROM "Task" WHERE status IS NOT \'DONE\' AND parentId IS NULL AND dueDate IS NOT NULL AND dueDate < ?';

export const NEW_LEADS_SQL = 'SELECT COUNT(*) AS n FROM "Lead" WHERE status = \'NEW\'';

// Today's local midnight as stored instants are written; a task due today is not overdue.
export function todayMidnightIso(now: Date = new Date()): string {
  const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  return midnight.toISOString();
}
