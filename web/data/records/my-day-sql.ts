// My day's SQL, apart from the hooks so that benchmarks can run it as it is.
// `?1` is the user id; an empty id matches nothing.
export const MY_DAY_SQL = {
  tasks: `SELECT t.id, t.title, t.priority, t.status, t.dueDate, t.assigneeIds,
(SELECT p.name FROM "Project" p WHERE p.id = t.projectId) AS projectName
FROM "Task" t
WHERE (t.status IS NULL OR t.status != 'DONE') AND ?1 != '' AND instr(t.assigneeIds, ?1) > 0
AND t.dueDate IS NOT NULL AND t.dueDate < ?2
ORDER BY t.dueDate ASC`,
  reminders: `SELECT r.id, r.remindAt, r.taskId, t.title AS taskTitle, t.assigneeIds
FROM "TaskReminder" r JOIN "Task" t ON t.id = r.taskId
WHERE (r.notified IS NULL OR r.notified = 0) AND r.remindAt IS NOT NULL AND r.remindAt <= ?2
AND (t.status IS NULL OR t.status != 'DONE') AND ?1 != '' AND instr(t.assigneeIds, ?1) > 0
ORDER BY r.remindAt ASC`,
  idleDeals: `SELECT d.id, d.title, d.budget, d.budgetCurrency, d.updatedAt, s.name AS stageName
FROM "Deal" d LEFT JOIN "Stage" s ON s.id = d.stageId
WHERE ?1 != '' AND d.ownerId = ?1 AND d.updatedAt < ?2 AND (s.type IS NULL OR s.type = 'OPEN')
ORDER BY d.updatedAt ASC LIMIT 10`,
} as const;
