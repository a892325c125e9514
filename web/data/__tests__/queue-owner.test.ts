import { describe, expect, it } from 'vitest';
import { claimUploadQueue } from '../queue-owner';
import { countUploadQueue } from '../upload-queue-count';
import { openMemoryDatabase } from './sqlite-memory';

const ANNA = { userId: 'u-anna', email: 'anna@org.test' };
const OLGA = { userId: 'u-olga', email: 'olga@org.test' };

async function setup() {
  const db = await openMemoryDatabase();
  // The sync library's queue, as its core creates it.
  await db.execute('CREATE TABLE ps_crud (id INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT, tx_id INTEGER)');
  let tx = 0;
  const write = async (...ids: string[]) => {
    tx++;
    for (const id of ids) {
      await db.execute('INSERT INTO ps_crud (data, tx_id) VALUES (?, ?)', [JSON.stringify({ op: 'PATCH', type: 'Task', id, data: { title: id } }), tx]);
    }
  };
  const queue = async () => (await db.getAll<{ data: string; tx_id: number }>('SELECT data, tx_id FROM ps_crud ORDER BY id')).map((r) => [JSON.parse(r.data).id, r.tx_id]);
  return { db, write, queue };
}

describe('claimUploadQueue', () => {
  it('holds the previous person\'s queue for them and gives it back, in order, at their next claim', async () => {
    const { db, write, queue } = await setup();
    expect(await claimUploadQueue(db, ANNA)).toEqual([]);
    await write('a1', 'a2');
    await write('a3');
    expect(await claimUploadQueue(db, OLGA)).toEqual([{ ...ANNA, count: 3 }]);
    expect(await queue()).toEqual([]);
    await write('o1');
    expect(await claimUploadQueue(db, ANNA)).toEqual([{ ...OLGA, count: 1 }]);
    expect(await queue()).toEqual([
      ['a1', 1],
      ['a2', 1],
      ['a3', 2],
    ]);
    expect(await countUploadQueue({ get: async (sql: string) => (await db.getAll(sql))[0] } as never)).toBe(3);
    expect(await claimUploadQueue(db, OLGA)).toEqual([{ ...ANNA, count: 3 }]);
    expect(await queue()).toEqual([['o1', 3]]);
    expect(await countUploadQueue({ get: async (sql: string) => (await db.getAll(sql))[0] } as never)).toBe(1);
  });

  it('the same person again keeps the queue; a first claim on an existing queue takes it over', async () => {
    const { db, write, queue } = await setup();
    await write('x1');
    expect(await claimUploadQueue(db, ANNA)).toEqual([]);
    expect(await claimUploadQueue(db, ANNA)).toEqual([]);
    expect(await queue()).toEqual([['x1', 1]]);
  });
});
