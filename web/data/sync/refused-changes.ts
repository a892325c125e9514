// Changes the backend refused for good, kept on the device for the account that made them until
// it sends them again, saves them to a file or deletes them.
import type { UploadOperation } from '../session/backend-api';
import { ensureLocalTables, type LocalTablesDatabase, type LocalTransaction } from '../database/local-tables';
import type { RefusedEntry } from './refused-upload';
import { executeInChunks, selectInChunks } from '../database/sql-chunks';

export type RefusedOwner = { userId: string; email: string | null };

export type RefusedChange = RefusedEntry & { id: number };

type RefusedRow = { id: number; status: number; error: string; refusedAt: string; op: string; title: string | null };

const listeners = new Set<() => void>();

/** Tells the views of refused changes to read again. */
export function notifyRefusedChanged(): void {
  for (const listener of [...listeners]) listener();
}

export function subscribeRefusedChanges(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Inside the transaction that also records the upload's progress, so a restart never keeps them twice. */
export async function storeRefused(tx: LocalTransaction, owner: RefusedOwner, entries: readonly RefusedEntry[]): Promise<void> {
  for (const entry of entries) {
    await tx.execute(
      'INSERT INTO norvane_refused (owner_id, owner_email, status, error, refused_at, op, title) VALUES (?, ?, ?, ?, ?, ?, ?)',
      [owner.userId, owner.email, entry.status, entry.error, entry.refusedAt, JSON.stringify(entry.op), entry.title],
    );
  }
}

function changeOfRow(row: RefusedRow): RefusedChange {
  return { id: row.id, status: row.status, error: row.error, refusedAt: row.refusedAt, op: JSON.parse(row.op) as UploadOperation, title: row.title };
}

const LIST_SQL = `SELECT id, status, error, refused_at AS refusedAt, op, title FROM norvane_refused
  WHERE owner_id = ? ORDER BY id`;

/** The account's own refused changes, oldest first; nobody else's. */
export async function listRefused(database: LocalTablesDatabase, ownerId: string): Promise<RefusedChange[]> {
  await ensureLocalTables(database);
  return (await database.getAll<RefusedRow>(LIST_SQL, [ownerId])).map(changeOfRow);
}

// Ids per statement when the listed changes are read or removed.
const LISTED_CHUNK = 200;

const LISTED_SQL = `SELECT id, status, error, refused_at AS refusedAt, op, title FROM norvane_refused
  WHERE owner_id = ? AND id IN (?…) ORDER BY id`;

/** Ascending and once each, so that the chunks read the changes in the order they were refused. */
function orderedIds(ids: readonly number[]): number[] {
  return [...new Set(ids)].sort((a, b) => a - b);
}

/**
 * Puts the listed refused changes of the account back into the upload queue as one new transaction,
 * in the order they were made (an administrator may have given the role back meanwhile). Only the
 * listed ones: a change refused after the list was read was never shown, nor saved in its file.
 * The sync core's queue table takes the entry in the form its own triggers write.
 */
export async function resendRefused(database: LocalTablesDatabase, ownerId: string, ids: readonly number[]): Promise<number> {
  await ensureLocalTables(database);
  const listed = orderedIds(ids);
  const count = await database.writeTransaction(async (tx) => {
    const rows = await selectInChunks<RefusedRow>(tx, LISTED_SQL, listed, LISTED_CHUNK, [ownerId]);
    for (const row of rows) {
      const op = JSON.parse(row.op) as UploadOperation;
      const entry = op.data === null ? { op: op.op, type: op.table, id: op.id } : { op: op.op, type: op.table, id: op.id, data: op.data };
      await tx.execute('INSERT INTO powersync_crud_ (data) VALUES (?)', [JSON.stringify(entry)]);
    }
    await executeInChunks(tx, 'DELETE FROM norvane_refused WHERE owner_id = ? AND id IN (?…)', listed, LISTED_CHUNK, [ownerId]);
    return rows.length;
  });
  notifyRefusedChanged();
  return count;
}

/** Takes the listed refused changes of the account off the device; later ones stay. */
export async function deleteRefused(database: LocalTablesDatabase, ownerId: string, ids: readonly number[]): Promise<void> {
  await ensureLocalTables(database);
  await database.writeTransaction((tx) =>
    executeInChunks(tx, 'DELETE FROM norvane_refused WHERE owner_id = ? AND id IN (?…)', orderedIds(ids), LISTED_CHUNK, [ownerId]),
  );
  notifyRefusedChanged();
}
