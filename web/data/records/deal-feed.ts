// A deal's detail: its estimate lines, its feed of activity entries with notes and pins,
// its lost reason; and the team's feed across all deals.
import { SYSTEM_ACTIVITY_TYPES } from '../../shared/deal-codes';
import { insertDealActivity, type DealTransaction } from './deals';
import { useLiveQuery } from '../org-database';
import type { SqlExecutor } from '../database/sql-chunks';
import { placeholders } from '../database/sql-chunks';

export type DealItemRow = { id: string; name: string | null; quantity: number | null; price: number | null };

export const DEAL_ITEMS_SQL = `SELECT id, name, quantity, price FROM "DealItem" WHERE dealId = ? ORDER BY "order" ASC, name ASC`;

export type DealFeedRow = {
  id: string;
  type: string | null;
  message: string | null;
  isPinned: number | null;
  authorName: string | null;
  createdAt: string | null;
};

export const DEAL_FEED_SQL = `SELECT id, type, message, isPinned, authorName, createdAt FROM "DealActivity"
WHERE dealId = ? ORDER BY isPinned DESC, createdAt DESC`;

export type DealStageReasonRow = { stageType: string | null; lostReason: string | null };

export const DEAL_STAGE_REASON_SQL = `SELECT s.type AS stageType, d.lostReason FROM "Deal" d
LEFT JOIN "Stage" s ON s.id = d.stageId WHERE d.id = ?`;

export type TeamActivityRow = {
  id: string;
  type: string | null;
  message: string | null;
  authorName: string | null;
  createdAt: string | null;
  dealId: string | null;
  dealTitle: string | null;
};

export const TEAM_ACTIVITY_LIMIT = 100;

export const TEAM_ACTIVITY_SQL = `SELECT a.id, a.type, a.message, a.authorName, a.createdAt, a.dealId, d.title AS dealTitle
FROM "DealActivity" a LEFT JOIN "Deal" d ON d.id = a.dealId ORDER BY a.createdAt DESC LIMIT ${TEAM_ACTIVITY_LIMIT}`;

// ---- Estimate lines --------------------------------------------------------

/** quantity × price over the lines: a missing quantity counts 1, a missing price 0. */
export function estimateTotal(items: readonly Pick<DealItemRow, 'quantity' | 'price'>[]): number {
  return items.reduce((sum, item) => sum + (item.quantity ?? 1) * (item.price ?? 0), 0);
}

export type NewDealItem = {
  id: string;
  dealId: string;
  name: string;
  quantity: number;
  price: number;
  organizationId: string | null;
};

/** Appends a line; its order is the number of lines the deal already has. */
export async function insertDealItem(db: SqlExecutor, item: NewDealItem): Promise<void> {
  await db.execute(
    `INSERT INTO "DealItem" (id, name, quantity, price, "order", organizationId, dealId)
     VALUES (?, ?, ?, ?, (SELECT COUNT(*) FROM "DealItem" WHERE dealId = ?), ?, ?)`,
    [item.id, item.name, item.quantity, item.price, item.dealId, item.organizationId, item.dealId],
  );
}

export async function deleteDealItem(db: SqlExecutor, id: string): Promise<void> {
  await db.execute(`DELETE FROM "DealItem" WHERE id = ?`, [id]);
}

// ---- Feed ------------------------------------------------------------------

export type NewDealNote = {
  id: string;
  dealId: string;
  message: string;
  authorName: string;
  organizationId: string | null;
  now: string;
};

export async function insertDealNote(db: DealTransaction, note: NewDealNote): Promise<void> {
  await insertDealActivity(db, { ...note, type: 'NOTE' });
}

/** Flips the pin in one statement, so two quick clicks never both read the old state. */
export async function toggleActivityPin(db: SqlExecutor, id: string): Promise<void> {
  await db.execute(`UPDATE "DealActivity" SET isPinned = CASE WHEN isPinned = 1 THEN 0 ELSE 1 END WHERE id = ?`, [id]);
}

/** Deletes a user's entry; entries the system wrote stay whatever the caller asks. */
export async function deleteDealNote(db: SqlExecutor, id: string): Promise<void> {
  await db.execute(
    `DELETE FROM "DealActivity" WHERE id = ? AND (type IS NULL OR type NOT IN (${placeholders(SYSTEM_ACTIVITY_TYPES.length)}))`,
    [id, ...SYSTEM_ACTIVITY_TYPES],
  );
}

export async function setDealLostReason(db: SqlExecutor, dealId: string, reason: string | null, now: string): Promise<void> {
  await db.execute(`UPDATE "Deal" SET lostReason = ?, updatedAt = ? WHERE id = ?`, [reason, now, dealId]);
}

// ---- Live queries ----------------------------------------------------------

export function useDealItems(dealId: string): { items: DealItemRow[] } {
  return { items: useLiveQuery<DealItemRow>(DEAL_ITEMS_SQL, [dealId], { perRecord: true }).data };
}

export function useDealFeed(dealId: string): { entries: DealFeedRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<DealFeedRow>(DEAL_FEED_SQL, [dealId], { perRecord: true });
  return { entries: data, isLoading };
}

export function useDealStageReason(dealId: string): { row: DealStageReasonRow | null; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<DealStageReasonRow>(DEAL_STAGE_REASON_SQL, [dealId], { perRecord: true });
  return { row: data[0] ?? null, isLoading };
}

export function useTeamActivity(enabled: boolean): { entries: TeamActivityRow[]; isLoading: boolean } {
  // Closed dialog: a query that reads nothing, so the feed is not watched while hidden.
  const { data, isLoading } = useLiveQuery<TeamActivityRow>(enabled ? TEAM_ACTIVITY_SQL : 'SELECT NULL AS id WHERE 0');
  return { entries: data, isLoading };
}
