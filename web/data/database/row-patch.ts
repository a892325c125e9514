// The edit dialogs' one write: only the fields the user changed, into a row that is read inside
// the same transaction, so a row deleted meanwhile (here or by sync) gets nothing and says so.
// A save always stamps `updatedAt`, also when nothing changed: screens read it as the last touch
// (a deal untouched for days is an idle one).
import { ROW_GONE, type RowGone } from '../../shared/row-gone';

export type PatchTransaction = {
  execute: (sql: string, parameters?: unknown[]) => Promise<unknown>;
  getOptional: <Row>(sql: string, parameters?: unknown[]) => Promise<Row | null>;
};

export type PatchDatabase = {
  writeTransaction: <Result>(callback: (tx: PatchTransaction) => Promise<Result>) => Promise<Result>;
};

export type PatchTable = 'Lead' | 'Company' | 'Contact' | 'Deal' | 'Project' | 'Task' | 'TimeLog' | 'ServiceItem' | 'User' | 'AutomationRule';

/** For each field the columns it is stored in (a budget also sets budgetOriginal); names come only from here. */
export type PatchColumns<Fields> = { readonly [Key in keyof Fields]-?: readonly string[] };

/**
 * Sets the patch's fields and `updatedAt` = now on one row; `now` is null for a table without
 * `updatedAt`. ROW_GONE when the row is not there (nothing written). An empty patch writes only the
 * time, or nothing where the table has none.
 */
export function patchRow<Fields extends object>(
  db: PatchDatabase,
  table: PatchTable,
  id: string,
  patch: Partial<Fields>,
  columns: PatchColumns<Fields>,
  now: string | null,
): Promise<RowGone | undefined> {
  return db.writeTransaction((tx) => patchRowIn(tx, table, id, patch, columns, now));
}

/** patchRow inside a transaction the caller holds, for a write that reads more first. */
export async function patchRowIn<Fields extends object>(
  tx: PatchTransaction,
  table: PatchTable,
  id: string,
  patch: Partial<Fields>,
  columns: PatchColumns<Fields>,
  now: string | null,
): Promise<RowGone | undefined> {
  const assignments: string[] = [];
  const values: unknown[] = [];
  for (const field of Object.keys(columns) as (keyof Fields)[]) {
    if (!Object.hasOwn(patch, field) || patch[field] === undefined) continue;
    for (const column of columns[field]) {
      assignments.push(`"${column}" = ?`);
      values.push(patch[field]);
    }
  }
  if (!(await tx.getOptional<{ id: string }>(`SELECT id FROM "${table}" WHERE id = ?`, [id]))) return ROW_GONE;
  if (now !== null) {
    assignments.push(`"updatedAt" = ?`);
    values.push(now);
  }
  if (assignments.length === 0) return undefined;
  await tx.execute(`UPDATE "${table}" SET ${assignments.join(', ')} WHERE id = ?`, [...values, id]);
  return undefined;
}
