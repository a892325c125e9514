// The analytics cards' SQL, apart from the hooks so that benchmarks can run it as it is.
export const ANALYTICS_SQL = {
  // The stages of the default pipeline, or of the first pipeline by order when none is marked.
  funnel: `SELECT s.name AS name, s."order" AS ord, COUNT(d.id) AS cnt
FROM "Stage" s LEFT JOIN "Deal" d ON d.stageId = s.id AND d.closedAt IS NULL
WHERE s.pipelineId = (SELECT p.id FROM "Pipeline" p ORDER BY p.isDefault DESC, p."order" ASC, p.id ASC LIMIT 1)
GROUP BY s.id ORDER BY s."order" ASC`,
  conversion: `SELECT SUM(CASE WHEN wonAt IS NOT NULL THEN 1 ELSE 0 END) AS won,
SUM(CASE WHEN closedAt IS NOT NULL AND wonAt IS NULL THEN 1 ELSE 0 END) AS lost
FROM "Deal" WHERE COALESCE(wonAt, closedAt) >= ?`,
  wonSums: `SELECT COALESCE(budgetCurrency, 'RUB') AS cur, SUM(budget) AS s FROM "Deal"
WHERE wonAt IS NOT NULL AND wonAt >= ? GROUP BY cur ORDER BY cur`,
  wonDeals: `SELECT wonAt, COALESCE(budgetCurrency, 'RUB') AS cur, budget FROM "Deal" WHERE wonAt IS NOT NULL`,
  timeByProject: `SELECT COALESCE(p.name, '— без проекта —') AS name, SUM(tl.durationSeconds) AS sec
FROM "TimeLog" tl LEFT JOIN "Task" t ON t.id = tl.taskId LEFT JOIN "Project" p ON p.id = t.projectId
GROUP BY p.id ORDER BY sec DESC LIMIT 6`,
  averageCycle: `SELECT AVG(julianday(substr(wonAt, 1, 19)) - julianday(substr(createdAt, 1, 19))) AS avgDays
FROM "Deal" WHERE wonAt IS NOT NULL AND wonAt >= ?`,
  lostReasons: `SELECT lostReason AS reason, COUNT(*) AS cnt,
SUM(CASE WHEN COALESCE(budgetCurrency, 'RUB') = 'RUB' THEN budget END) AS s
FROM "Deal" WHERE closedAt IS NOT NULL AND wonAt IS NULL AND closedAt >= ? GROUP BY lostReason`,
  leadSources: `SELECT source AS src, COUNT(*) AS cnt, SUM(CASE WHEN status = 'CONVERTED' THEN 1 ELSE 0 END) AS conv
FROM "Lead" WHERE createdAt >= ? GROUP BY source`,
} as const;
