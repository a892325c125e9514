// The catalog of services and goods. Its items have no updatedAt, so edits write no time.
import { searchPatterns } from '../../shared/search-patterns';
import { useDatabase, useLiveQuery } from '../org-database';
import { patchRow, type PatchColumns, type PatchDatabase } from '../database/row-patch';
import type { RowGone } from '../../shared/row-gone';

export type CatalogExecutor = { execute: (sql: string, parameters?: unknown[]) => Promise<unknown> } & PatchDatabase;

export type CatalogItemRow = {
  id: string;
  name: string | null;
  sku: string | null;
  unit: string | null;
  price: number | null;
  usedInDeals: number;
};

// The text itself decides "no search"; the patterns try the case forms of Cyrillic text.
export const CATALOG_ITEMS_SQL = `SELECT s.id, s.name, s.sku, s.unit, s.price,
  (SELECT COUNT(*) FROM "DealItem" d WHERE d.serviceItemId = s.id) AS usedInDeals
FROM "ServiceItem" s
WHERE ? = '' OR s.name LIKE ? OR s.name LIKE ? OR s.name LIKE ? OR s.name LIKE ?
  OR COALESCE(s.sku, '') LIKE ? OR COALESCE(s.sku, '') LIKE ? OR COALESCE(s.sku, '') LIKE ? OR COALESCE(s.sku, '') LIKE ?
ORDER BY s.name COLLATE NOCASE ASC`;

export function catalogSearchParameters(search: string): unknown[] {
  const patterns = searchPatterns(search);
  return [search, ...patterns, ...patterns];
}

export type CatalogItemEditRow = { id: string; name: string | null; sku: string | null; unit: string | null; price: number | null };

export const CATALOG_ITEM_SQL = `SELECT id, name, sku, unit, price FROM "ServiceItem" WHERE id = ?`;

export type CatalogItemValues = { name: string; sku: string | null; unit: string | null; price: number };

export async function insertCatalogItem(db: CatalogExecutor, id: string, values: CatalogItemValues, now: string): Promise<void> {
  await db.execute(`INSERT INTO "ServiceItem" (id, name, sku, unit, price, createdAt) VALUES (?, ?, ?, ?, ?, ?)`, [
    id,
    values.name,
    values.sku,
    values.unit,
    values.price,
    now,
  ]);
}

const CATALOG_COLUMNS: PatchColumns<CatalogItemValues> = { name: ['name'], sku: ['sku'], unit: ['unit'], price: ['price'] };

/** Writes the fields the dialog changed; ROW_GONE when the item no longer exists (nothing written). */
export function updateCatalogItem(db: CatalogExecutor, id: string, patch: Partial<CatalogItemValues>): Promise<RowGone | undefined> {
  return patchRow(db, 'ServiceItem', id, patch, CATALOG_COLUMNS, null);
}

/** Estimate lines that name the item keep their link; only the item goes. */
export async function deleteCatalogItem(db: CatalogExecutor, id: string): Promise<void> {
  await db.execute(`DELETE FROM "ServiceItem" WHERE id = ?`, [id]);
}

export function useCatalogDatabase(): CatalogExecutor {
  return useDatabase();
}

export function useCatalogItems(search: string): { items: CatalogItemRow[]; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<CatalogItemRow>(CATALOG_ITEMS_SQL, catalogSearchParameters(search));
  return { items: data, isLoading };
}

export function useCatalogItem(itemId: string | null): { item: CatalogItemEditRow | null; isLoading: boolean } {
  const { data, isLoading } = useLiveQuery<CatalogItemEditRow>(CATALOG_ITEM_SQL, [itemId ?? ''], { perRecord: true });
  return { item: data[0] ?? null, isLoading };
}
