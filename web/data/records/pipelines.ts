// The organisation's default pipeline, resolved the same way wherever deals are created: the
// pipelines marked default, by "order" and then id, and the first stage of that very pipeline.

import { useDatabase, useLiveQuery } from '../org-database';
import { PIPELINES_LIST_SQL, STAGE_EDITOR_SQL } from './pipelines-sql';

export { DEFAULT_PIPELINE_ID_SQL, DEFAULT_PIPELINE_SQL, PIPELINES_LIST_SQL, STAGE_EDITOR_SQL } from './pipelines-sql';

export type DefaultPipeline = { pipelineId: string; organizationId: string | null; stageId: string | null };

export function defaultPipelineFromRows(rows: readonly unknown[] | undefined): DefaultPipeline | null {
  const row = rows?.[0] as Record<string, unknown> | undefined;
  if (!row || typeof row.pipelineId !== 'string' || row.pipelineId === '') return null;
  return {
    pipelineId: row.pipelineId,
    organizationId: typeof row.organizationId === 'string' ? row.organizationId : null,
    stageId: typeof row.stageId === 'string' && row.stageId !== '' ? row.stageId : null,
  };
}

// ---- Pipelines tab and stage editor ----------------------------------------

export type PipelineDatabase = {
  execute: (sql: string, parameters?: unknown[]) => Promise<unknown>;
  writeTransaction: <Result>(callback: (tx: { execute: PipelineDatabase['execute'] }) => Promise<Result>) => Promise<Result>;
};

export const NEW_STAGE_COLOR = '#94a3b8';

export type PipelineListRow = {
  id: string;
  name: string | null;
  isDefault: number | null;
  order: number | null;
  organizationId: string | null;
  stageCount: number;
  dealCount: number;
};

export type StageEditorRow = {
  id: string;
  name: string | null;
  color: string | null;
  order: number | null;
  type: string | null;
  dealCount: number;
};

/** A new pipeline with its first stage, in one transaction. */
export async function createPipeline(
  db: PipelineDatabase,
  pipeline: { id: string; stageId: string; name: string; isDefault: boolean; order: number; now: string },
): Promise<void> {
  await db.writeTransaction(async (tx) => {
    await tx.execute(
      `INSERT INTO "Pipeline" (id, name, isDefault, "order", createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?)`,
      [pipeline.id, pipeline.name, pipeline.isDefault ? 1 : 0, pipeline.order, pipeline.now, pipeline.now],
    );
    await tx.execute(
      `INSERT INTO "Stage" (id, name, color, "order", type, probability, pipelineId) VALUES (?, 'Новая', ?, 0, 'OPEN', 0, ?)`,
      [pipeline.stageId, NEW_STAGE_COLOR, pipeline.id],
    );
  });
}

export async function renamePipeline(db: PipelineDatabase, id: string, name: string, now: string): Promise<void> {
  await db.execute(`UPDATE "Pipeline" SET name = ?, updatedAt = ? WHERE id = ?`, [name, now, id]);
}

/** Exactly one default afterwards: every pipeline is rewritten, then the chosen one marked. */
export async function makeDefaultPipeline(db: PipelineDatabase, id: string, now: string): Promise<void> {
  await db.writeTransaction(async (tx) => {
    await tx.execute(`UPDATE "Pipeline" SET isDefault = 0, updatedAt = ?`, [now]);
    await tx.execute(`UPDATE "Pipeline" SET isDefault = 1, updatedAt = ? WHERE id = ?`, [now, id]);
  });
}

export async function deletePipeline(db: PipelineDatabase, id: string): Promise<void> {
  await db.execute(`DELETE FROM "Pipeline" WHERE id = ?`, [id]);
}

/** The order a stage added after these gets: one above the highest, 0 for the first. */
export function nextStageOrder(stages: readonly { order: number | null }[]): number {
  let highest: number | null = null;
  for (const stage of stages) {
    if (typeof stage.order === 'number' && Number.isFinite(stage.order) && (highest === null || stage.order > highest)) {
      highest = stage.order;
    }
  }
  return highest === null ? 0 : highest + 1;
}

export async function insertStage(
  db: PipelineDatabase,
  stage: { id: string; name: string; order: number; pipelineId: string; organizationId: string | null },
): Promise<void> {
  await db.execute(
    `INSERT INTO "Stage" (id, name, color, "order", type, probability, organizationId, pipelineId) VALUES (?, ?, ?, ?, 'OPEN', 0, ?, ?)`,
    [stage.id, stage.name, NEW_STAGE_COLOR, stage.order, stage.organizationId, stage.pipelineId],
  );
}

export async function renameStage(db: PipelineDatabase, id: string, name: string): Promise<void> {
  await db.execute(`UPDATE "Stage" SET name = ? WHERE id = ?`, [name, id]);
}

export async function setStageColor(db: PipelineDatabase, id: string, color: string): Promise<void> {
  await db.execute(`UPDATE "Stage" SET color = ? WHERE id = ?`, [color, id]);
}

export async function setStageType(db: PipelineDatabase, id: string, type: string): Promise<void> {
  await db.execute(`UPDATE "Stage" SET type = ? WHERE id = ?`, [type, id]);
}

/**
 * Moves a stage one place up (-1) or down (+1) in one transaction: the two
 * neighbours trade their orders; when those are equal (or missing) a swap would
 * move nothing, so the whole list is numbered anew in its new order.
 */
export async function moveStage(
  db: PipelineDatabase,
  stages: readonly { id: string; order: number | null }[],
  index: number,
  step: -1 | 1,
): Promise<void> {
  const other = index + step;
  const first = stages[index];
  const second = stages[other];
  if (!first || !second) return;
  await db.writeTransaction(async (tx) => {
    const distinct = typeof first.order === 'number' && typeof second.order === 'number' && first.order !== second.order;
    if (distinct) {
      await tx.execute(`UPDATE "Stage" SET "order" = ? WHERE id = ?`, [second.order, first.id]);
      await tx.execute(`UPDATE "Stage" SET "order" = ? WHERE id = ?`, [first.order, second.id]);
      return;
    }
    const reordered = stages.map((stage) => stage.id);
    reordered[index] = second.id;
    reordered[other] = first.id;
    for (const [order, id] of reordered.entries()) await tx.execute(`UPDATE "Stage" SET "order" = ? WHERE id = ?`, [order, id]);
  });
}

export async function deleteStage(db: PipelineDatabase, id: string): Promise<void> {
  await db.execute(`DELETE FROM "Stage" WHERE id = ?`, [id]);
}

export function usePipelinesList(): { pipelines: PipelineListRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<PipelineListRow>(PIPELINES_LIST_SQL);
  return { pipelines: data, isLoading };
}

/** The stages of one pipeline for the editor; none without a pipeline. */
export function useStageEditorRows(pipelineId: string | null): { stages: StageEditorRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<StageEditorRow>(STAGE_EDITOR_SQL, [pipelineId ?? ''], { perRecord: true });
  return { stages: pipelineId ? data : [], isLoading };
}

export function usePipelineDatabase(): PipelineDatabase {
  return useDatabase();
}
