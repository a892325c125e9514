// The timesheets query on its own, so a benchmark can run it outside the screen.

// Newest start first (the creation time standing in for a missing start); entries with neither last.
export const TIME_ENTRIES_SQL = `SELECT tl.id, tl.durationSeconds, tl.description, tl.startedAt, tl.createdAt, t.title AS taskTitle,
  (SELECT p.name FROM "Project" p WHERE p.id = t.projectId) AS projectName
FROM "TimeLog" tl
LEFT JOIN "Task" t ON t.id = tl.taskId
ORDER BY COALESCE(tl.startedAt, tl.createdAt) IS NULL, COALESCE(tl.startedAt, tl.createdAt) DESC`;
