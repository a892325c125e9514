// A queued transaction larger than one write request (an import of many rows) is read a request's
// worth of entries at a time, and the entries of each window leave the queue once its parts are
// settled. Read whole, and emptied in one statement at its end, a 50,000-row import held the
// database for seconds twice, and every screen's query waited behind it.
import type { CrudEntry } from '@powersync/common';
import { CrudEntryImpl } from '@powersync/shared-internals';
import type { UploadOperation } from '../session/backend-api';
import type { LocalTablesDatabase, LocalTransaction } from '../database/local-tables';
import { readAcceptedCount, recordUploadProgress, windowedKey } from './upload-progress';

export type QueueReader = {
  getOptional: <Row>(sql: string, parameters?: unknown[]) => Promise<Row | null>;
  getAll: <Row>(sql: string, parameters?: unknown[]) => Promise<Row[]>;
};

/** The first entries of the queue's first transaction, which goes on past them. */
export type QueueWindow = { firstId: number; transactionId: number; ops: UploadOperation[] };

export function uploadOperation(entry: Pick<CrudEntry, 'op' | 'table' | 'id' | 'opData'>): UploadOperation {
  return { op: entry.op, table: entry.table, id: entry.id, data: entry.opData ?? null };
}

/**
 * The first `size` entries of the queue when its first transaction has more than `size`; null when
 * the queue is empty or its first transaction is no longer than that (it is then sent whole).
 */
export async function readQueueWindow(database: QueueReader, size: number): Promise<QueueWindow | null> {
  // The entries of one transaction have consecutive ids, as the sync library reads them too: the
  // entry `size` places after the first tells whether the transaction goes on past the window.
  const first = await database.getOptional<{ id: number; tx_id: number | null; past: number | null }>(
    'SELECT id, tx_id, (SELECT tx_id FROM ps_crud AS p WHERE p.id = f.id + ?) AS past FROM (SELECT id, tx_id FROM ps_crud ORDER BY id LIMIT 1) AS f',
    [size],
  );
  if (!first || first.tx_id === null || first.past !== first.tx_id) return null;
  const rows = await database.getAll<{ id: number; data: string }>(
    'SELECT id, data FROM ps_crud WHERE id >= ? AND id < ? ORDER BY id',
    [first.id, first.id + size],
  );
  return { firstId: first.id, transactionId: first.tx_id, ops: rows.map((row) => uploadOperation(CrudEntryImpl.fromRow({ id: String(row.id), data: row.data }))) };
}

/** Takes the transaction's first `count` entries out of the queue. */
export async function removeFromQueue(executor: LocalTransaction, transactionId: number, count: number): Promise<void> {
  await executor.execute('DELETE FROM ps_crud WHERE id IN (SELECT id FROM ps_crud WHERE tx_id = ? ORDER BY id LIMIT ?)', [transactionId, count]);
}

/** The transaction's first `count` entries, accepted, leave the queue, and its mark counts none still queued. */
export async function removeAccepted(database: LocalTablesDatabase, transactionId: number, ownerId: string, count: number): Promise<void> {
  await database.writeTransaction(async (tx) => {
    await removeFromQueue(tx, transactionId, count);
    await recordUploadProgress(tx, windowedKey(transactionId), ownerId, 0);
  });
}

/**
 * The entries of the queue's first transaction that its owner's mark counts as accepted, taken out
 * of the queue, as a window's settling does when it is not cut short by a reload or a kill.
 */
export async function removeAcceptedEntries(database: QueueReader & LocalTablesDatabase, ownerId: string): Promise<void> {
  const first = await database.getOptional<{ tx_id: number | null }>('SELECT tx_id FROM ps_crud ORDER BY id LIMIT 1');
  if (!first || first.tx_id === null) return;
  const count = await readAcceptedCount(database, first.tx_id, ownerId);
  if (count > 0) await removeAccepted(database, first.tx_id, ownerId, count);
}
