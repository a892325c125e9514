// How far the first transaction of the queue got when it is sent in several parts. Kept in the
// database, so that a reload, a sign-out or a workspace switch resumes after the parts already
// settled: a part sent again would replace rows that another device changed meanwhile.
import { ensureLocalTables, type LocalTablesDatabase, type LocalTransaction } from '../database/local-tables';

/** A transaction's key: its id and shape, which stay the same when its entries are held and given back. */
export function transactionKey(transactionId: number | undefined, first: { table: string; id: string } | undefined, length: number): string {
  return `${transactionId ?? '-'}/${length}/${first?.table ?? ''}/${first?.id ?? ''}`;
}

/**
 * The mark of a transaction sent a window at a time. Its `settled` counts the transaction's first
 * entries that were accepted but are still queued: one small row written as each answer arrives,
 * while the entries themselves leave the queue after it. A count, not a queue id: a change of the
 * queue's owner gives the entries new ids. Its last window goes as a whole transaction of its own,
 * which the mark shows to be one part of a longer upload.
 */
export function windowedKey(transactionId: number | undefined): string {
  return `window/${transactionId ?? '-'}`;
}

/** `stale`: the owner has rows for other transactions too. */
export type UploadProgress = { settled: number; windowed: boolean; stale: boolean };

type ProgressRow = { key: string; settled: number };

async function progressRows(database: LocalTablesDatabase, ownerId: string): Promise<ProgressRow[]> {
  await ensureLocalTables(database);
  return database.getAll<ProgressRow>('SELECT tx_key AS key, settled FROM norvane_upload_progress WHERE owner_id = ?', [ownerId]);
}

/** Operations of the transaction already settled (accepted or refused), and whether it is the rest of a transaction sent a window at a time. */
export async function readUploadProgress(database: LocalTablesDatabase, key: string, transactionId: number | undefined, ownerId: string): Promise<UploadProgress> {
  const rows = await progressRows(database, ownerId);
  const mark = windowedKey(transactionId);
  return {
    settled: rows.find((row) => row.key === key)?.settled ?? 0,
    windowed: rows.some((row) => row.key === mark),
    stale: rows.some((row) => row.key !== key && row.key !== mark),
  };
}

/** How many of the transaction's first entries were accepted a window at a time and are still queued. */
export async function readAcceptedCount(database: LocalTablesDatabase, transactionId: number, ownerId: string): Promise<number> {
  const rows = await progressRows(database, ownerId);
  return rows.find((row) => row.key === windowedKey(transactionId))?.settled ?? 0;
}

/** Rows of the owner for other transactions than the first one are stale: the owner's queue starts with it. */
export async function forgetStaleProgress(database: LocalTablesDatabase, ownerId: string, ...current: string[]): Promise<void> {
  await database.execute(
    `DELETE FROM norvane_upload_progress WHERE owner_id = ? AND tx_key NOT IN (${current.map(() => '?').join(', ')})`,
    [ownerId, ...current],
  );
}

export async function recordUploadProgress(tx: LocalTransaction, key: string, ownerId: string, settled: number): Promise<void> {
  await tx.execute('INSERT OR REPLACE INTO norvane_upload_progress (tx_key, owner_id, settled) VALUES (?, ?, ?)', [key, ownerId, settled]);
}

export async function forgetUploadProgress(executor: LocalTransaction, ...keys: string[]): Promise<void> {
  await executor.execute(`DELETE FROM norvane_upload_progress WHERE tx_key IN (${keys.map(() => '?').join(', ')})`, keys);
}

/**
 * After a rebuild the owner's queue is gone, and with it the transaction progress was kept for;
 * another account's held changes, and their progress, stay.
 */
export async function forgetUploadProgressOf(database: LocalTablesDatabase, ownerId: string): Promise<void> {
  await ensureLocalTables(database);
  await database.execute('DELETE FROM norvane_upload_progress WHERE owner_id = ?', [ownerId]);
}

/**
 * What an upload of the whole transaction recorded as settled, whatever its length: a transaction
 * now sent a window at a time may have been sent whole before (by an earlier version); null when
 * there is no such record.
 */
export async function recordedProgressOf(
  database: LocalTablesDatabase,
  transactionId: number,
  first: { table: string; id: string },
  ownerId: string,
): Promise<{ key: string; settled: number } | null> {
  const rows = await progressRows(database, ownerId);
  return rows.find((row) => row.key.startsWith(`${transactionId}/`) && row.key.endsWith(`/${first.table}/${first.id}`)) ?? null;
}
