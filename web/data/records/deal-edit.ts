// What the deal dialog reads and writes: the deal's own fields, the default pipeline's
// stages, companies and contacts to link. A new deal and its CREATED entry are one transaction.
import { dealCloseTimes, insertDealActivity, type DealDatabase } from './deals';
import { useLiveQuery } from '../org-database';
import type { DefaultPipeline } from './pipelines';
import { patchRowIn, type PatchColumns } from '../database/row-patch';
import { readCustomFields, writeCustomFields, type CustomFieldDefRow, type CustomFieldValue } from './deal-fields';
import { ROW_GONE, type RowGone } from '../../shared/row-gone';

export type DealEditRow = {
  id: string;
  title: string | null;
  description: string | null;
  comment: string | null;
  budget: number | null;
  budgetCurrency: string | null;
  companyId: string | null;
  contactId: string | null;
  stageId: string | null;
  customFields: string | null;
  expectedCloseAt: string | null;
};

export const DEAL_EDIT_SQL = `SELECT id, title, description, comment, budget, budgetCurrency, companyId, contactId, stageId,
customFields, expectedCloseAt FROM "Deal" WHERE id = ?`;

// ---- Writes ----------------------------------------------------------------

/** The dialog's fields, already read and trimmed (NULL for empty). */
export type DealFields = {
  title: string;
  budget: number | null;
  budgetCurrency: string;
  companyId: string | null;
  contactId: string | null;
  description: string | null;
  comment: string | null;
  customFields: string;
  expectedCloseAt: string | null;
};

// budgetOriginal is the budget as set in its currency; it goes with every change of either.
type DealColumns = DealFields & { budgetOriginal: number | null };

const DEAL_COLUMNS: PatchColumns<DealColumns> = {
  title: ['title'],
  budget: ['budget'],
  budgetOriginal: ['budgetOriginal'],
  budgetCurrency: ['budgetCurrency'],
  companyId: ['companyId'],
  contactId: ['contactId'],
  description: ['description'],
  comment: ['comment'],
  customFields: ['customFields'],
  expectedCloseAt: ['expectedCloseAt'],
};

/** Custom values the user changed, by field key (undefined: the key goes), and the definitions that order the stored JSON. */
export type CustomFieldChanges = { definitions: readonly Pick<CustomFieldDefRow, 'fieldKey' | 'type'>[]; values: Record<string, unknown> };

/**
 * Writes the fields the dialog changed and the time; ROW_GONE when the deal no longer exists (nothing
 * written). Changed custom values go onto the values stored now, so a custom field another device set
 * stays; a changed currency takes the budget stored now as its original.
 */
export function updateDealFields(
  db: DealDatabase,
  id: string,
  patch: Partial<DealFields>,
  now: string,
  custom?: CustomFieldChanges,
): Promise<RowGone | undefined> {
  return db.writeTransaction(async (tx) => {
    const row = await tx.getOptional<{ customFields: string | null; budget: number | null }>(`SELECT customFields, budget FROM "Deal" WHERE id = ?`, [id]);
    if (!row) return ROW_GONE;
    const fields: Partial<DealColumns> = { ...patch };
    if (patch.budget !== undefined) fields.budgetOriginal = patch.budget;
    else if (patch.budgetCurrency !== undefined) fields.budgetOriginal = row.budget;
    if (custom && Object.keys(custom.values).length > 0) {
      const merged: Record<string, unknown> = { ...readCustomFields(row.customFields) };
      for (const [key, value] of Object.entries(custom.values)) {
        if (value === undefined) delete merged[key];
        else merged[key] = value;
      }
      fields.customFields = writeCustomFields(custom.definitions, merged as Record<string, CustomFieldValue>);
    }
    return patchRowIn(tx, 'Deal', id, fields, DEAL_COLUMNS, now);
  });
}

export type NewDeal = {
  id: string;
  entryId: string;
  fields: DealFields;
  stageId: string;
  pipeline: DefaultPipeline;
  ownerId: string;
  authorName: string;
  now: string;
};

export const STAGE_NOT_IN_PIPELINE_MESSAGE = 'Стадия не найдена в воронке по умолчанию';

/**
 * Inserts the deal and its CREATED entry in one transaction. A deal created into a WON or
 * LOST stage is closed as a move there would close it, so it always has a column.
 */
export async function createDealWithEntry(db: DealDatabase, deal: NewDeal): Promise<void> {
  await db.writeTransaction(async (tx) => {
    const stage = await tx.getOptional<{ type: string | null }>(`SELECT type FROM "Stage" WHERE id = ? AND pipelineId = ?`, [
      deal.stageId,
      deal.pipeline.pipelineId,
    ]);
    if (!stage) throw new Error(STAGE_NOT_IN_PIPELINE_MESSAGE);
    const { wonAt, closedAt } = dealCloseTimes(stage.type, deal.now);
    const f = deal.fields;
    await tx.execute(
      `INSERT INTO "Deal" (id, title, description, comment, budget, budgetCurrency, budgetOriginal, stageChangedAt,
        expectedCloseAt, organizationId, pipelineId, stageId, ownerId, companyId, contactId, customFields, wonAt, closedAt,
        createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      [
        deal.id,
        f.title,
        f.description,
        f.comment,
        f.budget,
        f.budgetCurrency,
        f.budget,
        deal.now,
        f.expectedCloseAt,
        deal.pipeline.organizationId,
        deal.pipeline.pipelineId,
        deal.stageId,
        deal.ownerId,
        f.companyId,
        f.contactId,
        f.customFields,
        wonAt,
        closedAt,
        deal.now,
        deal.now,
      ],
    );
    await insertDealActivity(tx, {
      id: deal.entryId,
      dealId: deal.id,
      type: 'CREATED',
      message: 'Сделка создана',
      authorName: deal.authorName,
      organizationId: deal.pipeline.organizationId,
      now: deal.now,
    });
  });
}

// ---- Live queries ----------------------------------------------------------

export function useDealEditRow(dealId: string | null): { deal: DealEditRow | null; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<DealEditRow>(DEAL_EDIT_SQL, [dealId ?? ''], { perRecord: true });
  return { deal: data[0] ?? null, isLoading };
}
