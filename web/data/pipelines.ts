// The organisation's default pipeline, resolved the same way wherever deals are created: the
// pipelines marked default, by "order" and then id, and the first stage of that very pipeline.

export type DefaultPipeline = { pipelineId: string; organizationId: string | null; stageId: string | null };

// The id of the default pipeline, for use as a subquery wherever a statement needs it.
export const DEFAULT_PIPELINE_ID_SQL =
  'SELECT dp.id FROM "Pipeline" dp WHERE dp.isDefault = 1 ORDER BY dp."order" ASC, dp.id ASC LIMIT 1';

// The default pipeline and the first stage of that very pipeline, in one row.
export const DEFAULT_PIPELINE_SQL =
  'SELECT p.id AS pipelineId, p.organizationId AS organizationId, ' +
  '(SELECT s.id FROM "Stage" s WHERE s.pipelineId = p.id ORDER BY s."order" ASC, s.id ASC LIMIT 1) AS stageId ' +
  `FROM "Pipeline" p WHERE p.id = (${DEFAULT_PIPELINE_ID_SQL})`;

export function defaultPipelineFromRows(rows: readonly unknown[] | undefined): DefaultPipeline | null {
  const row = rows?.[0] as Record<string, unknown> | undefined;
  if (!row || typeof row.pipelineId !== 'string' || row.pipelineId === '') return null;
  return {
    pipelineId: row.pipelineId,
    organizationId: typeof row.organizationId === 'string' ? row.organizationId : null,
    stageId: typeof row.stageId === 'string' && row.stageId !== '' ? row.stageId : null,
  };
}
