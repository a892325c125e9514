import { describe, expect, it } from 'vitest';
import { claimUploadQueue, queueRuns } from '../queue-owner';
import { withUploadLock } from '../upload-lock';
import { countUploadQueue } from '../../database/upload-queue-count';
import { openMemoryDatabase } from '../../__tests__/sqlite-memory';

const ANNA = { userId: 'u-anna', email: 'anna@org.test' };
const OLGA = { userId: 'u-olga', email: 'olga@org.test' };

async function setup() {
  const db = await openMemoryDatabase();
  // The sync library's queue, as its core creates it.
  await db.execute('CREATE TABLE ps_crud (id INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT, tx_id INTEGER)');
  let tx = 0;
  // In line with the claims' own transactions, as the database's lock has it.
  const write = (...ids: string[]) => {
    const txId = ++tx;
    return db.writeTransaction(async (t) => {
      for (const id of ids) {
        await t.execute('INSERT INTO ps_crud (data, tx_id) VALUES (?, ?)', [JSON.stringify({ op: 'PATCH', type: 'Task', id, data: { title: id } }), txId]);
      }
    });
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

  it('cuts the queue at its hand-overs, each run with its author', () => {
    expect(queueRuns(ANNA, [])).toEqual([{ owner: ANNA, after: 0, upTo: null }]);
    expect(queueRuns(null, [{ ...OLGA, lastEntry: 4 }, { ...ANNA, lastEntry: 9 }])).toEqual([
      { owner: null, after: 0, upTo: 4 },
      { owner: OLGA, after: 4, upTo: 9 },
      { owner: ANNA, after: 9, upTo: null },
    ]);
  });

  it('an edit made between two claims that were both asked for while an upload was in flight stays its author\'s', async () => {
    const { db, write, queue } = await setup();
    await claimUploadQueue(db, ANNA);
    await write('a1');
    let finish = () => undefined as void;
    void withUploadLock(db, () => new Promise<void>((resolve) => (finish = resolve)));
    const olga = claimUploadQueue(db, OLGA);
    await db.writeTransaction(async () => undefined);
    await write('o1');
    // Anna is back; her claim waits for another turn of the lock, taken after Olga's claim.
    let finishSecond = () => undefined as void;
    void withUploadLock(db, () => new Promise<void>((resolve) => (finishSecond = resolve)));
    const anna = claimUploadQueue(db, ANNA);
    await db.writeTransaction(async () => undefined);
    finish();
    await olga;
    await write('a2');
    finishSecond();
    expect(await anna).toEqual([{ ...OLGA, count: 1 }]);
    expect((await queue()).map(([id]) => id)).toEqual(['a1', 'a2']);
  });

  // Steps: a person's edits ("a1 a2" is one transaction), a claim asked for while the upload in flight
  // holds the queue ("claim"), the upload's end ("done"), a claim whose move fails ("claim fails").
  const PEOPLE = { anna: ANNA, olga: OLGA };
  type Step = [keyof typeof PEOPLE, 'claim' | 'claim fails'] | ['edit', string] | ['done'];
  it.each<{ name: string; before: string[]; steps: Step[]; queue: string[]; held: Record<string, string[]> }>([
    {
      name: 'the next person edits before the deferred claim runs: those edits stay theirs',
      before: ['a1 a2', 'a3'],
      steps: [['olga', 'claim'], ['edit', 'o1'], ['edit', 'o2'], ['done']],
      queue: ['o1', 'o2'],
      held: { [ANNA.userId]: ['a1', 'a2', 'a3'] },
    },
    {
      name: 'held entries that come back go ahead of the owner\'s newer ones',
      before: ['a1', '>olga', 'o1'],
      steps: [['anna', 'claim'], ['edit', 'a2'], ['done']],
      queue: ['a1', 'a2'],
      held: { [OLGA.userId]: ['o1'] },
    },
    {
      name: 'a claim that failed and is asked for again later keeps the first hand-over\'s boundary',
      before: ['a1'],
      steps: [['olga', 'claim fails'], ['done'], ['edit', 'o1'], ['olga', 'claim'], ['edit', 'o2'], ['done']],
      queue: ['o1', 'o2'],
      held: { [ANNA.userId]: ['a1'] },
    },
    {
      name: 'two hand-overs before any claim runs: each run goes to its author',
      before: ['a1'],
      steps: [['olga', 'claim'], ['edit', 'o1'], ['anna', 'claim'], ['edit', 'a2'], ['done']],
      queue: ['a1', 'a2'],
      held: { [OLGA.userId]: ['o1'] },
    },
    {
      name: 'the same person signing in again moves nothing',
      before: ['a1'],
      steps: [['anna', 'claim'], ['edit', 'a2'], ['done']],
      queue: ['a1', 'a2'],
      held: {},
    },
  ])('$name', async ({ before, steps, queue: expectedQueue, held }) => {
    const { db, write, queue } = await setup();
    await claimUploadQueue(db, ANNA);
    for (const entry of before) {
      if (entry === '>olga') await claimUploadQueue(db, OLGA);
      else await write(...entry.split(' '));
    }
    let finish = () => undefined as void;
    const inFlight = () => void withUploadLock(db, () => new Promise<void>((resolve) => (finish = resolve)));
    inFlight();
    const claims: Promise<unknown>[] = [];
    for (const step of steps) {
      if (step[0] === 'edit') await write(step[1]);
      else if (step[0] === 'done') {
        finish();
        await Promise.allSettled(claims);
        inFlight();
      } else {
        if (step[1] === 'claim fails') db.failNext('DELETE FROM ps_crud');
        const claim = claimUploadQueue(db, PEOPLE[step[0]]);
        claims.push(step[1] === 'claim fails' ? expect(claim).rejects.toThrow('injected failure') : claim);
        // The hand-over is marked at once, before the edits that follow.
        await db.writeTransaction(async () => undefined);
      }
    }
    finish();
    await Promise.all(claims);
    expect((await queue()).map(([id]) => id)).toEqual(expectedQueue);
    const rows = await db.getAll<{ owner: string; data: string }>('SELECT owner_id AS owner, data FROM norvane_held_crud ORDER BY id');
    const heldNow: Record<string, string[]> = {};
    for (const row of rows) (heldNow[row.owner] ??= []).push(JSON.parse(row.data).id);
    expect(heldNow).toEqual(held);
  });
});
