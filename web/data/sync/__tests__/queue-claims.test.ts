import { describe, expect, it } from 'vitest';
import { claimDatabase, heldChangesOf, queueBelongsTo, subscribeHeldChanges } from '../queue-claims';
import type { HeldChanges } from '../queue-owner';
import { withUploadLock } from '../upload-lock';
import { openMemoryDatabase } from '../../__tests__/sqlite-memory';

const ANNA = { id: 'u-anna', email: 'anna@org.test' };
const OLGA = { id: 'u-olga', email: 'olga@org.test' };

async function setup() {
  const db = await openMemoryDatabase();
  await db.execute('CREATE TABLE ps_crud (id INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT, tx_id INTEGER)');
  let tx = 0;
  const write = (id: string) =>
    db.execute('INSERT INTO ps_crud (data, tx_id) VALUES (?, ?)', [JSON.stringify({ op: 'PUT', type: 'Company', id, data: { name: id } }), ++tx]);
  const published: HeldChanges[][] = [];
  const stop = subscribeHeldChanges(() => published.push(heldChangesOf(db)));
  return { db, write, published, stop };
}

describe('claimDatabase', () => {
  it('a claim superseded before it ran publishes nothing; the latest publishes what it left held', async () => {
    const { db, write, published, stop } = await setup();
    await claimDatabase(db, ANNA);
    await write('a1');
    let finish = () => undefined as void;
    void withUploadLock(db, () => new Promise<void>((resolve) => (finish = resolve)));
    const olga = claimDatabase(db, OLGA);
    // The hand-over is marked at once, before the edits that follow.
    await db.writeTransaction(async () => undefined);
    await write('o1');
    const anna = claimDatabase(db, ANNA);
    await db.writeTransaction(async () => undefined);
    expect(queueBelongsTo(db, ANNA)).toBe(false);
    finish();
    // Olga's claim left Anna's change held, for Olga to be told of; Anna is signed in by then.
    expect(await olga).toEqual([{ userId: ANNA.id, email: ANNA.email, count: 1 }]);
    expect(await anna).toEqual([{ userId: OLGA.id, email: OLGA.email, count: 1 }]);
    stop();
    expect(published.every((list) => list.every((held) => held.userId !== ANNA.id))).toBe(true);
    expect(published.at(-1)).toEqual([{ userId: OLGA.id, email: OLGA.email, count: 1 }]);
    expect(heldChangesOf(db)).toEqual([{ userId: OLGA.id, email: OLGA.email, count: 1 }]);
    expect(queueBelongsTo(db, ANNA)).toBe(true);
  });

  it('the same person asking again gets the claim already made', async () => {
    const { db, stop } = await setup();
    const first = claimDatabase(db, ANNA);
    expect(claimDatabase(db, { ...ANNA })).toBe(first);
    await first;
    stop();
  });
});
