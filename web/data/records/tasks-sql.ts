// The tasks list query on its own, so a benchmark can run it outside the screen.

// Subtask counts come from one grouped pass, not a subquery per task.
export const TASKS_LIST_SQL = `SELECT t.id, t.title, t.description, t.status, t.priority, t.dueDate, t.projectId,
  t.assigneeIds, p.name AS projectName,
  COALESCE(s.subCount, 0) AS subCount, COALESCE(s.subDone, 0) AS subDone
FROM "Task" t
LEFT JOIN "Project" p ON p.id = t.projectId
LEFT JOIN (
  SELECT parentId, COUNT(*) AS subCount, SUM(CASE WHEN status = 'DONE' THEN 1 ELSE 0 END) AS subDone
  FROM "Task" WHERE parentId IS NOT NULL GROUP BY parentId
) s ON s.parentId = t.id
WHERE t.parentId IS NULL
ORDER BY t.updatedAt DESC`;
