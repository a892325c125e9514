// The board's writes, each through withToast with its own texts; components call these.
import { toastError } from '../../kit/toast';
import { withToast } from '../../kit/with-toast';
import type { CsvImportProgress, CsvRecord } from '../../csv/csv-column';
import {
  NO_PIPELINE_FOR_IMPORT,
  bulkDeleteDeals,
  bulkMoveDeals,
  deleteDeal,
  duplicateDeal,
  firstStageOfType,
  insertImportedDeals,
  insertProjectFromDeal,
  moveDealToStage,
  type DealAuthor,
  type DealBoardRow,
  type DealDatabase,
  type DealStageRow,
} from '../../../data/records/deals';
import type { DefaultPipeline } from '../../../data/records/pipelines';
import type { StageType } from '../../../shared/stage-types';
import { mapImportedDeals } from './deal-csv';
import { withLargePageCache } from '../../../data/database/page-cache';

const nowIso = () => new Date().toISOString();
const newId = () => crypto.randomUUID();

/** One move with its entry; failures go to the caller. */
export function moveDeal(db: DealDatabase, deal: Pick<DealBoardRow, 'id'>, stageId: string, author: DealAuthor) {
  return moveDealToStage(db, { dealId: deal.id, stageId, activityId: newId(), author, now: nowIso() });
}

/** The card's stage select: no toast on success, the failure toast otherwise. */
export async function moveDealQuietly(db: DealDatabase, deal: DealBoardRow, stageId: string, author: DealAuthor): Promise<void> {
  if (deal.stageId === stageId) return;
  await withToast(() => moveDeal(db, deal, stageId, author));
}

export async function moveDealWithToast(
  db: DealDatabase,
  deal: DealBoardRow,
  stageId: string,
  author: DealAuthor,
  success: string,
): Promise<void> {
  if (deal.stageId === stageId) return;
  await withToast(() => moveDeal(db, deal, stageId, author), { success });
}

const QUICK_MOVES: Record<StageType, string> = {
  WON: 'Сделка выиграна 🎉',
  LOST: 'Сделка проиграна',
  OPEN: 'Сделка возвращена в работу',
};

/** Won, lost or reopen: to the first stage of that type; nothing without one. */
export async function quickMoveDeal(
  db: DealDatabase,
  deal: DealBoardRow,
  type: StageType,
  stages: readonly DealStageRow[],
  author: DealAuthor,
): Promise<void> {
  const target = firstStageOfType(stages, type);
  if (!target) return;
  await withToast(() => moveDeal(db, deal, target.id, author), { success: QUICK_MOVES[type] });
}

export async function deleteOneDeal(db: DealDatabase, id: string): Promise<void> {
  await withToast(() => deleteDeal(db, id), { success: 'Сделка удалена' });
}

/** The selected deals; the toast counts them all, also those already in the stage. */
export async function bulkMoveSelected(db: DealDatabase, ids: readonly string[], stageId: string, author: DealAuthor): Promise<void> {
  await withToast(() => bulkMoveDeals(db, ids, { stageId, author, now: nowIso(), newId }), {
    success: `Перемещено сделок: ${ids.length}`,
  });
}

export async function bulkDeleteSelected(db: DealDatabase, ids: readonly string[]): Promise<void> {
  await withToast(() => bulkDeleteDeals(db, ids), { success: `Удалено сделок: ${ids.length}` });
}

export async function duplicateOneDeal(db: DealDatabase, id: string, author: DealAuthor): Promise<void> {
  await withToast(() => duplicateDeal(db, { sourceId: id, id: newId(), activityId: newId(), author, now: nowIso() }), {
    success: 'Сделка продублирована',
  });
}

/** One project per deal: ids in `inFlight` are being created and are not created again. */
export async function createProjectFromDeal(db: DealDatabase, deal: DealBoardRow, inFlight: Set<string>): Promise<void> {
  if (inFlight.has(deal.id)) return;
  inFlight.add(deal.id);
  try {
    await withToast(() => insertProjectFromDeal(db, { id: newId(), deal, now: nowIso() }), { success: 'Проект создан из сделки' });
  } finally {
    inFlight.delete(deal.id);
  }
}

/** The import dialog's handler: resolves to the number of deals created; failures reach the dialog. */
export async function importDeals(
  db: DealDatabase,
  records: CsvRecord[],
  pipeline: DefaultPipeline | null,
  userId: string | null,
  onProgress?: CsvImportProgress,
): Promise<number> {
  const mapped = mapImportedDeals(records);
  if ('error' in mapped) {
    toastError(mapped.error);
    throw new Error(mapped.error);
  }
  if (mapped.rows.length === 0) return 0;
  if (!pipeline || !pipeline.stageId || !userId) throw new Error(NO_PIPELINE_FOR_IMPORT);
  const rows = mapped.rows.map((row) => ({ id: newId(), ...row }));
  const target = {
    pipelineId: pipeline.pipelineId,
    organizationId: pipeline.organizationId,
    stageId: pipeline.stageId,
    ownerId: userId,
    now: nowIso(),
  };
  return withLargePageCache(db, () => insertImportedDeals(db, rows, target, onProgress));
}
