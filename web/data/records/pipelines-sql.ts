// Read statements of pipelines and stages; the default pipeline is resolved here only.

// The id of the default pipeline, for use as a subquery wherever a statement needs it.
export const DEFAULT_PIPELINE_ID_SQL =
  'SELECT dp.id FROM "Pipeline" dp WHERE dp.isDefault = 1 ORDER BY dp."order" ASC, dp.id ASC LIMIT 1';

// The default pipeline and the first stage of that very pipeline, in one row.
export const DEFAULT_PIPELINE_SQL =
  'SELECT p.id AS pipelineId, p.organizationId AS organizationId, ' +
  '(SELECT s.id FROM "Stage" s WHERE s.pipelineId = p.id ORDER BY s."order" ASC, s.id ASC LIMIT 1) AS stageId ' +
  `FROM "Pipeline" p WHERE p.id = (${DEFAULT_PIPELINE_ID_SQL})`;

export const PIPELINES_LIST_SQL = `SELECT p.id, p.name, p.isDefault, p."order", p.organizationId,
  (SELECT COUNT(*) FROM "Stage" s WHERE s.pipelineId = p.id) AS stageCount,
  (SELECT COUNT(*) FROM "Deal" d WHERE d.pipelineId = p.id) AS dealCount
FROM "Pipeline" p
ORDER BY p.isDefault DESC, p."order" ASC, p.name COLLATE NOCASE ASC`;

export const STAGE_EDITOR_SQL = `SELECT s.id, s.name, s.color, s."order", s.type,
  (SELECT COUNT(*) FROM "Deal" d WHERE d.stageId = s.id) AS dealCount
FROM "Stage" s WHERE s.pipelineId = ?
ORDER BY s."order" ASC, s.id ASC`;
