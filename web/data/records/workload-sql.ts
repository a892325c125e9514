// The workload queries on their own, so a benchmark can run them outside the screen.

export const WORKLOAD_USERS_SQL = `SELECT id, name, email FROM "User" WHERE isActive IS NULL OR isActive = 1`;

// Open means not DONE; a task without a status is open too. Subtask counts come from one grouped pass.
export const WORKLOAD_TASKS_SQL = `SELECT t.id, t.title, t.status, t.priority, t.dueDate, t.estimateHours, t.assigneeIds,
  COALESCE(s.n, 0) AS hasSubtasks, p.name AS projectName
FROM "Task" t
LEFT JOIN (SELECT parentId, COUNT(*) AS n FROM "Task" WHERE parentId IS NOT NULL GROUP BY parentId) s ON s.parentId = t.id
LEFT JOIN "Project" p ON p.id = t.projectId
WHERE t.status IS NULL OR t.status != 'DONE'
ORDER BY t.dueDate ASC, t.createdAt ASC`;
