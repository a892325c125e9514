// The pipelines tab's writes, each through withToast with its own texts.
import { withToast } from '../../kit/with-toast';
import {
  createPipeline,
  deletePipeline,
  makeDefaultPipeline,
  renamePipeline,
  type PipelineDatabase,
  type PipelineListRow,
} from '../../../data/records/pipelines';

const nowIso = () => new Date().toISOString();

/** Resolves to whether the pipeline was created; a blank name creates nothing. */
export async function addPipeline(db: PipelineDatabase, name: string, listed: readonly PipelineListRow[]): Promise<boolean> {
  const trimmed = name.trim();
  if (trimmed === '') return false;
  const done = await withToast(
    () =>
      createPipeline(db, {
        id: crypto.randomUUID(),
        stageId: crypto.randomUUID(),
        name: trimmed,
        isDefault: listed.length === 0,
        order: listed.length,
        now: nowIso(),
      }),
    { success: 'Воронка создана' },
  );
  return done !== null;
}

export async function renameOnePipeline(db: PipelineDatabase, id: string, name: string): Promise<void> {
  await withToast(() => renamePipeline(db, id, name, nowIso()), { success: 'Переименовано' });
}

export async function chooseDefaultPipeline(db: PipelineDatabase, id: string): Promise<void> {
  await withToast(() => makeDefaultPipeline(db, id, nowIso()), { success: 'Воронка по умолчанию обновлена' });
}

/** Why a pipeline cannot be deleted, or null when it can. */
export function pipelineDeleteBlock(pipeline: PipelineListRow, listedCount: number): string | null {
  if (pipeline.dealCount > 0) return 'Сначала перенесите сделки';
  if (listedCount <= 1) return 'Последнюю воронку удалить нельзя';
  return null;
}

export async function deleteOnePipeline(db: PipelineDatabase, pipeline: PipelineListRow, listedCount: number): Promise<void> {
  if (pipelineDeleteBlock(pipeline, listedCount) !== null) return;
  await withToast(() => deletePipeline(db, pipeline.id), { success: 'Воронка удалена' });
}
