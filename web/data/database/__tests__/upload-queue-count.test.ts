import { describe, expect, it } from 'vitest';
import { countUploadQueue, QUEUE_COUNT_SQL } from '../upload-queue-count';
import { openMemoryDatabase } from '../../__tests__/sqlite-memory';

async function queueOf(entries: number, removedFromFront: number) {
  const db = await openMemoryDatabase();
  await db.execute('CREATE TABLE ps_crud (id INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT, tx_id INTEGER)');
  for (let i = 0; i < entries; i++) await db.execute('INSERT INTO ps_crud (data, tx_id) VALUES (?, 1)', ['{}']);
  await db.execute('DELETE FROM ps_crud WHERE id <= ?', [removedFromFront]);
  return db;
}

describe('the upload queue count', () => {
  it.each([
    [0, 0, 0],
    [5, 0, 5],
    [5, 2, 3],
    [5, 5, 0],
  ])('a queue of %i entries with %i taken from the front counts %i', async (entries, removed, expected) => {
    const db = await queueOf(entries, removed);
    expect(await countUploadQueue({ get: async (sql: string) => (await db.getAll(sql))[0] } as never)).toBe(expected);
  });

  it('looks up both ends of the queue in its index instead of reading every entry', async () => {
    const db = await queueOf(3, 0);
    const plan = await db.getAll<{ detail: string }>(`EXPLAIN QUERY PLAN ${QUEUE_COUNT_SQL}`);
    expect(plan.map((step) => step.detail).filter((detail) => detail.includes('ps_crud'))).toEqual(['SEARCH ps_crud', 'SEARCH ps_crud']);
  });
});
