// The dashboard's SQL, apart from the hooks so that benchmarks can run it as it is.
// A task without a status is not done, as on the tasks screen.
const TASK_NOT_DONE = `(status IS NULL OR status != 'DONE')`;

export const DASHBOARD_SQL = {
  openDeals: `SELECT COUNT(*) AS n FROM "Deal" WHERE closedAt IS NULL`,
  openSums: `SELECT COALESCE(budgetCurrency, 'RUB') AS cur, SUM(budget) AS s FROM "Deal"
WHERE closedAt IS NULL GROUP BY cur ORDER BY cur`,
  forecast: `SELECT COALESCE(d.budgetCurrency, 'RUB') AS cur, SUM(d.budget * COALESCE(s.probability, 0)) AS s
FROM "Deal" d JOIN "Stage" s ON s.id = d.stageId
WHERE d.closedAt IS NULL GROUP BY cur ORDER BY cur`,
  openTasks: `SELECT COUNT(*) AS n FROM "Task" WHERE ${TASK_NOT_DONE}`,
  newLeadsCount: `SELECT COUNT(*) AS n FROM "Lead" WHERE status = 'NEW'`,
  wonThisMonth: `SELECT COALESCE(budgetCurrency, 'RUB') AS cur, SUM(budget) AS s FROM "Deal"
WHERE wonAt IS NOT NULL AND wonAt >= ? GROUP BY cur ORDER BY cur`,
  staleDeals: `SELECT d.id, d.title, s.name AS stageName,
CAST(julianday('now') - julianday(d.stageChangedAt) AS INTEGER) AS days
FROM "Deal" d LEFT JOIN "Stage" s ON s.id = d.stageId
WHERE d.closedAt IS NULL AND d.stageChangedAt IS NOT NULL AND d.stageChangedAt < ?
ORDER BY d.stageChangedAt ASC LIMIT 6`,
  dueTasks: `SELECT t.id, t.title, t.dueDate, p.name AS projectName
FROM "Task" t LEFT JOIN "Project" p ON p.id = t.projectId
WHERE (t.status IS NULL OR t.status != 'DONE') AND t.parentId IS NULL AND t.dueDate IS NOT NULL AND t.dueDate < ?
ORDER BY t.dueDate ASC LIMIT 8`,
  goal: `SELECT monthlyRevenueGoal AS goal FROM "User" WHERE id = ?`,
  myRevenue: `SELECT SUM(budget) AS s FROM "Deal"
WHERE ownerId = ? AND wonAt IS NOT NULL AND wonAt >= ? AND COALESCE(budgetCurrency, 'RUB') = 'RUB'`,
  closingSoon: `SELECT id, title, expectedCloseAt, budget, budgetCurrency FROM "Deal"
WHERE closedAt IS NULL AND expectedCloseAt IS NOT NULL AND expectedCloseAt < ?
ORDER BY expectedCloseAt ASC LIMIT 6`,
  recentDeals: `SELECT d.id, d.title, c.name AS companyName
FROM "Deal" d LEFT JOIN "Company" c ON c.id = d.companyId
WHERE d.closedAt IS NULL ORDER BY d.updatedAt DESC LIMIT 5`,
  newLeads: `SELECT id, name, email FROM "Lead" WHERE status = 'NEW' ORDER BY createdAt DESC LIMIT 5`,
} as const;
