// Deals: the board's rows and every write on a deal outside its edit dialog.
// SQL lives here and in deals-sql.ts; screens call these functions and hooks.
// Every timestamp an action writes is the one `now` its caller took.
import { useMemo } from 'react';
import { stageTypeOf, type StageType } from '../../shared/stage-types';
import { CLOSED_DEALS_SQL, DEAL_CLOSED_AT_SQL, DEAL_PROJECTS_SQL, BOARD_STAGES_SQL, OPEN_DEALS_SQL } from './deals-sql';
import { useDatabase, useLiveQuery } from '../org-database';
import { DEFAULT_PIPELINE_SQL, defaultPipelineFromRows, type DefaultPipeline } from './pipelines';
import { ROW_GONE, type RowGone } from '../../shared/row-gone';
import { executeInChunks, insertInChunks, selectInChunks, type InsertProgress } from '../database/sql-chunks';

export type DealTransaction = {
  execute: (sql: string, parameters?: unknown[]) => Promise<unknown>;
  getOptional: <Row>(sql: string, parameters?: unknown[]) => Promise<Row | null>;
  getAll: <Row>(sql: string, parameters?: unknown[]) => Promise<Row[]>;
};

export type DealDatabase = DealTransaction & {
  writeTransaction: <Result>(callback: (tx: DealTransaction) => Promise<Result>) => Promise<Result>;
};

/** Ids per `IN` list of a bulk statement on deals. */
export const DEAL_BULK_CHUNK = 200;

/** Longest title a copy gets, in UTF-16 code units. */
export const DEAL_TITLE_LIMIT = 200;

// ---- Rows ------------------------------------------------------------------

/** A deal as the board holds it. */
export type DealBoardRow = {
  id: string;
  title: string | null;
  budget: number | null;
  budgetCurrency: string | null;
  stageId: string | null;
  stageChangedAt: string | null;
  expectedCloseAt: string | null;
  organizationId: string | null;
  companyId: string | null;
  contactId: string | null;
  ownerId: string | null;
  ownerName: string | null;
  companyName: string | null;
  contactName: string | null;
};

/** A stage of the default pipeline as the board holds it. */
export type DealStageRow = {
  id: string;
  name: string | null;
  color: string | null;
  order: number | null;
  type: string | null;
  probability: number | null;
};

export type DealProjectLink = { projectId: string; progress: number | null };

export type DealActivityType = 'CREATED' | 'STAGE_CHANGED' | 'WON' | 'LOST' | 'NOTE';

/** The user fields an activity entry's author comes from. */
export type DealAuthor = { id?: string; name?: string; email?: string } | null;

// ---- Rules -----------------------------------------------------------------

/**
 * What a deal's close times become in a stage of this type: WON sets both,
 * LOST only `closedAt`, OPEN (and anything unknown) clears both.
 * Used by moves and by every creation into a stage, so a deal never sits in a
 * WON or LOST stage while still counting as open.
 */
export function dealCloseTimes(stageType: unknown, now: string): { wonAt: string | null; closedAt: string | null } {
  const type = stageTypeOf(stageType);
  return { wonAt: type === 'WON' ? now : null, closedAt: type === 'OPEN' ? null : now };
}

/** The author written into an entry: the name, else the e-mail, else `fallback`. */
export function dealAuthorName(user: DealAuthor, fallback: string | null): string | null {
  const name = typeof user?.name === 'string' ? user.name.trim() : '';
  if (name !== '') return name;
  const email = typeof user?.email === 'string' ? user.email.trim() : '';
  return email !== '' ? email : fallback;
}

/** The first stage of a type among the stages in stage order, or null. */
export function firstStageOfType(stages: readonly DealStageRow[], type: StageType): DealStageRow | null {
  return stages.find((stage) => stageTypeOf(stage.type) === type) ?? null;
}

/** The first `limit` UTF-16 code units, never ending in the first half of a surrogate pair. */
export function cutTitle(text: string, limit = DEAL_TITLE_LIMIT): string {
  if (text.length <= limit) return text;
  const cut = text.slice(0, limit);
  const last = cut.charCodeAt(cut.length - 1);
  return last >= 0xd800 && last <= 0xdbff ? cut.slice(0, -1) : cut;
}

// ---- Activity --------------------------------------------------------------

export type NewDealActivity = {
  id: string;
  dealId: string;
  type: DealActivityType;
  message: string;
  authorName: string | null;
  organizationId: string | null;
  now: string;
};

/** Inserts one feed entry; callers run it inside the transaction of the change it records. */
export async function insertDealActivity(tx: DealTransaction, entry: NewDealActivity): Promise<void> {
  await tx.execute(
    `INSERT INTO "DealActivity" (id, type, message, isPinned, authorName, organizationId, dealId, createdAt)
     VALUES (?, ?, ?, 0, ?, ?, ?, ?)`,
    [entry.id, entry.type, entry.message, entry.authorName, entry.organizationId, entry.dealId, entry.now],
  );
}

// ---- Stage moves -----------------------------------------------------------

type StageFacts = { name: string | null; type: string | null; pipelineId: string | null };

function moveEntry(stage: StageFacts | null): { type: DealActivityType; message: string } {
  const type = stageTypeOf(stage?.type);
  if (type === 'WON') return { type: 'WON', message: 'Сделка выиграна' };
  if (type === 'LOST') return { type: 'LOST', message: 'Сделка проиграна' };
  return { type: 'STAGE_CHANGED', message: stage ? `→ ${stage.name ?? ''}` : '→ новая стадия' };
}

export type DealMove = {
  dealId: string;
  stageId: string;
  activityId: string;
  author: DealAuthor;
  now: string;
};

export type DealMoveResult = 'moved' | 'unchanged' | 'missing';

async function moveInTransaction(tx: DealTransaction, move: DealMove): Promise<DealMoveResult> {
  const deal = await tx.getOptional<{ stageId: string | null; organizationId: string | null }>(
    `SELECT stageId, organizationId FROM "Deal" WHERE id = ?`,
    [move.dealId],
  );
  if (!deal) return 'missing';
  if (deal.stageId === move.stageId) return 'unchanged';
  const stage = await tx.getOptional<StageFacts>(`SELECT name, type, pipelineId FROM "Stage" WHERE id = ?`, [move.stageId]);
  const { wonAt, closedAt } = dealCloseTimes(stage?.type, move.now);
  await tx.execute(
    `UPDATE "Deal" SET stageId = ?, pipelineId = COALESCE(?, pipelineId), stageChangedAt = ?, wonAt = ?, closedAt = ?, updatedAt = ?
     WHERE id = ?`,
    [move.stageId, stage?.pipelineId ?? null, move.now, wonAt, closedAt, move.now, move.dealId],
  );
  await insertDealActivity(tx, {
    id: move.activityId,
    dealId: move.dealId,
    ...moveEntry(stage),
    authorName: dealAuthorName(move.author, null),
    organizationId: deal.organizationId,
    now: move.now,
  });
  return 'moved';
}

/**
 * Moves a deal to a stage with its feed entry, in one transaction; the deal also
 * joins the stage's pipeline. A move to the deal's own stage writes nothing.
 */
export async function moveDealToStage(db: DealDatabase, move: DealMove): Promise<DealMoveResult> {
  return db.writeTransaction((tx) => moveInTransaction(tx, move));
}

/**
 * Moves several deals to one stage in one transaction: one chunked statement per
 * 200 ids for the deals, then one entry per deal that moved, in the given order.
 * Which deals move is read inside the transaction, as for a single move: deals
 * gone meanwhile and deals already in the stage are left alone. Returns the ids that moved.
 */
export async function bulkMoveDeals(
  db: DealDatabase,
  ids: readonly string[],
  move: { stageId: string; author: DealAuthor; now: string; newId: () => string },
): Promise<string[]> {
  if (ids.length === 0) return [];
  return db.writeTransaction(async (tx) => {
    const stored = await selectInChunks<{ id: string; stageId: string | null; organizationId: string | null }>(
      tx,
      `SELECT id, stageId, organizationId FROM "Deal" WHERE id IN (?…)`,
      ids,
      DEAL_BULK_CHUNK,
    );
    const byId = new Map(stored.map((deal) => [deal.id, deal]));
    const moving = ids.flatMap((id) => {
      const deal = byId.get(id);
      return deal && deal.stageId !== move.stageId ? [deal] : [];
    });
    if (moving.length === 0) return [];
    const stage = await tx.getOptional<StageFacts>(`SELECT name, type, pipelineId FROM "Stage" WHERE id = ?`, [move.stageId]);
    const { wonAt, closedAt } = dealCloseTimes(stage?.type, move.now);
    await executeInChunks(
      tx,
      `UPDATE "Deal" SET stageId = ?, pipelineId = COALESCE(?, pipelineId), stageChangedAt = ?, wonAt = ?, closedAt = ?, updatedAt = ?
       WHERE id IN (?…)`,
      moving.map((deal) => deal.id),
      DEAL_BULK_CHUNK,
      [move.stageId, stage?.pipelineId ?? null, move.now, wonAt, closedAt, move.now],
    );
    const entry = moveEntry(stage);
    const authorName = dealAuthorName(move.author, null);
    for (const deal of moving) {
      await insertDealActivity(tx, { id: move.newId(), dealId: deal.id, ...entry, authorName, organizationId: deal.organizationId, now: move.now });
    }
    return moving.map((deal) => deal.id);
  });
}

// ---- Deletion --------------------------------------------------------------

export async function deleteDeal(db: DealTransaction, id: string): Promise<void> {
  await db.execute(`DELETE FROM "Deal" WHERE id = ?`, [id]);
}

/** All ids in one transaction, one statement per 200. */
export async function bulkDeleteDeals(db: DealDatabase, ids: readonly string[]): Promise<void> {
  if (ids.length === 0) return;
  await db.writeTransaction((tx) => executeInChunks(tx, `DELETE FROM "Deal" WHERE id IN (?…)`, ids, DEAL_BULK_CHUNK));
}

// ---- Duplicate, project ----------------------------------------------------

type StoredDeal = {
  title: string | null;
  description: string | null;
  comment: string | null;
  budget: number | null;
  budgetCurrency: string | null;
  budgetOriginal: number | null;
  expectedCloseAt: string | null;
  companyId: string | null;
  contactId: string | null;
  customFields: string | null;
  organizationId: string | null;
  pipelineId: string | null;
  stageId: string | null;
  ownerId: string | null;
};

/**
 * Copies a deal (not its lines, feed or projects) with a CREATED entry, in one
 * transaction. The copy's close times follow its stage. ROW_GONE when the source is gone (nothing written).
 */
export async function duplicateDeal(
  db: DealDatabase,
  copy: { sourceId: string; id: string; activityId: string; author: DealAuthor; now: string },
): Promise<string | RowGone> {
  return db.writeTransaction(async (tx) => {
    const source = await tx.getOptional<StoredDeal>(
      `SELECT title, description, comment, budget, budgetCurrency, budgetOriginal, expectedCloseAt, companyId, contactId,
        customFields, organizationId, pipelineId, stageId, ownerId FROM "Deal" WHERE id = ?`,
      [copy.sourceId],
    );
    if (!source) return ROW_GONE;
    const stage = source.stageId
      ? await tx.getOptional<{ type: string | null }>(`SELECT type FROM "Stage" WHERE id = ?`, [source.stageId])
      : null;
    const { wonAt, closedAt } = dealCloseTimes(stage?.type, copy.now);
    const title = source.title ?? '';
    await tx.execute(
      `INSERT INTO "Deal" (id, title, description, comment, budget, budgetCurrency, budgetOriginal, expectedCloseAt, companyId,
        contactId, customFields, organizationId, pipelineId, stageId, ownerId, stageChangedAt, wonAt, closedAt, createdAt, updatedAt)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      [
        copy.id,
        cutTitle(`Копия — ${title}`),
        source.description,
        source.comment,
        source.budget,
        source.budgetCurrency ?? 'RUB',
        source.budgetOriginal,
        source.expectedCloseAt,
        source.companyId,
        source.contactId,
        source.customFields,
        source.organizationId,
        source.pipelineId,
        source.stageId,
        source.ownerId,
        copy.now,
        wonAt,
        closedAt,
        copy.now,
        copy.now,
      ],
    );
    await insertDealActivity(tx, {
      id: copy.activityId,
      dealId: copy.id,
      type: 'CREATED',
      message: `Дублирована из «${title}»`,
      authorName: dealAuthorName(copy.author, '—'),
      organizationId: source.organizationId,
      now: copy.now,
    });
    return copy.id;
  });
}

export async function insertProjectFromDeal(
  db: DealTransaction,
  project: { id: string; deal: Pick<DealBoardRow, 'id' | 'title' | 'companyId' | 'contactId'>; now: string },
): Promise<void> {
  const { deal } = project;
  await db.execute(
    `INSERT INTO "Project" (id, name, status, progress, budget, budgetCurrency, budgetOriginal, dealId, companyId, contactId,
      createdAt, updatedAt) VALUES (?, ?, 'ACTIVE', 0, 0, 'RUB', 0, ?, ?, ?, ?, ?)`,
    [project.id, deal.title ?? '', deal.id, deal.companyId, deal.contactId, project.now, project.now],
  );
}

// ---- Import ----------------------------------------------------------------

export type ImportedDeal = {
  id: string;
  title: string;
  budget: number | null;
  description: string | null;
  comment: string | null;
};

export const NO_PIPELINE_FOR_IMPORT = 'Нет воронки по умолчанию или пользователя';

/**
 * All rows in one transaction into the default pipeline's first stage; resolves
 * to the number written. The close times follow that stage's type.
 */
export async function insertImportedDeals(
  db: DealDatabase,
  rows: readonly ImportedDeal[],
  target: { pipelineId: string; organizationId: string | null; stageId: string; ownerId: string; now: string },
  onProgress?: InsertProgress,
): Promise<number> {
  if (rows.length === 0) return 0;
  await db.writeTransaction(async (tx) => {
    const stage = await tx.getOptional<{ type: string | null }>(`SELECT type FROM "Stage" WHERE id = ?`, [target.stageId]);
    const { wonAt, closedAt } = dealCloseTimes(stage?.type, target.now);
    await insertInChunks(
      tx,
      `INSERT INTO "Deal" (id, title, description, comment, budget, budgetCurrency, budgetOriginal, stageChangedAt, wonAt, closedAt,
          organizationId, pipelineId, stageId, ownerId, createdAt, updatedAt) VALUES`,
      `(?, ?, ?, ?, ?, 'RUB', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      rows.map((row) => [
        row.id,
        row.title,
        row.description,
        row.comment,
        row.budget,
        row.budget,
        target.now,
        wonAt,
        closedAt,
        target.organizationId,
        target.pipelineId,
        target.stageId,
        target.ownerId,
        target.now,
        target.now,
      ]),
      onProgress,
    );
  });
  return rows.length;
}

// ---- Reads -----------------------------------------------------------------

/** Whether the deal is closed; null when it does not exist. */
export async function readDealClosed(db: DealTransaction, id: string): Promise<boolean | null> {
  const row = await db.getOptional<{ closedAt: string | null }>(DEAL_CLOSED_AT_SQL, [id]);
  return row ? row.closedAt !== null && row.closedAt !== '' : null;
}

// ---- Live queries ----------------------------------------------------------

export type DealView = 'open' | 'closed';

/** The organisation's database in the shape the deal writes need. */
export function useDealDatabase(): DealDatabase {
  return useDatabase();
}

export function useBoardStages(): { stages: DealStageRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<DealStageRow>(BOARD_STAGES_SQL);
  return { stages: data, isLoading };
}

export function useBoardDeals(view: DealView): { deals: DealBoardRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<DealBoardRow>(view === 'open' ? OPEN_DEALS_SQL : CLOSED_DEALS_SQL);
  return { deals: data, isLoading };
}

export function useDefaultPipeline(): { pipeline: DefaultPipeline | null; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery(DEFAULT_PIPELINE_SQL);
  const pipeline = useMemo(() => defaultPipelineFromRows(data), [data]);
  return { pipeline, isLoading };
}

/** Deal id to its project; when several name one deal, the last row read wins. */
export function useDealProjects(): ReadonlyMap<string, DealProjectLink> {
  const { data } = useLiveQuery<{ dealId: string; id: string; progress: number | null }>(DEAL_PROJECTS_SQL);
  return useMemo(() => new Map(data.map((row) => [row.dealId, { projectId: row.id, progress: row.progress }])), [data]);
}
