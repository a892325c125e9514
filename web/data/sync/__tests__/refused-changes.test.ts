import { describe, expect, it, vi } from 'vitest';
import { ensureLocalTables } from '../../database/local-tables';
import { deleteRefused, listRefused, resendRefused, storeRefused, subscribeRefusedChanges } from '../refused-changes';
import { openMemoryDatabase } from '../../__tests__/sqlite-memory';

const ANNA = { userId: 'u-anna', email: 'anna@org.test' };
const OLGA = { userId: 'u-olga', email: null };
const entry = (id: string, data: Record<string, unknown> | null, op: 'PATCH' | 'DELETE' = 'PATCH') => ({
  status: 403,
  error: 'only an owner',
  refusedAt: '2025-03-04T09:10:11.123Z',
  op: { op, table: 'Deal', id, data },
  title: id,
});

async function setup() {
  const db = await openMemoryDatabase();
  // Stands in for the sync core's queue input, which takes each entry as its JSON text.
  await db.execute('CREATE TABLE powersync_crud_ (data TEXT)');
  await ensureLocalTables(db);
  await db.writeTransaction(async (tx) => {
    await storeRefused(tx, ANNA, [entry('d1', { title: 'A' }), entry('d2', null, 'DELETE')]);
    await storeRefused(tx, OLGA, [entry('d3', { title: 'C' })]);
  });
  return db;
}

describe('refused changes', () => {
  it('are listed for their own account only, oldest first', async () => {
    const db = await setup();
    expect((await listRefused(db, ANNA.userId)).map((change) => [change.op.id, change.title, change.error])).toEqual([
      ['d1', 'd1', 'only an owner'],
      ['d2', 'd2', 'only an owner'],
    ]);
    expect((await listRefused(db, OLGA.userId)).map((change) => change.op.id)).toEqual(['d3']);
  });

  it('sent again, go back into the queue in the form of its own entries, in order, and leave the list', async () => {
    const db = await setup();
    const listener = vi.fn();
    const unsubscribe = subscribeRefusedChanges(listener);
    const listed = (await listRefused(db, ANNA.userId)).map((change) => change.id);
    expect(await resendRefused(db, ANNA.userId, listed)).toBe(2);
    unsubscribe();
    expect((await db.getAll<{ data: string }>('SELECT data FROM powersync_crud_')).map((row) => JSON.parse(row.data))).toEqual([
      { op: 'PATCH', type: 'Deal', id: 'd1', data: { title: 'A' } },
      { op: 'DELETE', type: 'Deal', id: 'd2' },
    ]);
    expect(await listRefused(db, ANNA.userId)).toEqual([]);
    expect(await listRefused(db, OLGA.userId)).toHaveLength(1);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it('a resend that fails keeps every change', async () => {
    const db = await setup();
    db.failNext('powersync_crud_');
    const listed = (await listRefused(db, ANNA.userId)).map((change) => change.id);
    await expect(resendRefused(db, ANNA.userId, listed)).rejects.toThrow('injected failure');
    expect(await listRefused(db, ANNA.userId)).toHaveLength(2);
  });

  it('deleted, leave the device for that account only', async () => {
    const db = await setup();
    await deleteRefused(db, ANNA.userId, (await listRefused(db, ANNA.userId)).map((change) => change.id));
    expect(await listRefused(db, ANNA.userId)).toEqual([]);
    expect(await listRefused(db, OLGA.userId)).toHaveLength(1);
  });

  // The dialog read Anna's d1 and d2; d4 was refused after that. Olga's d3 is never hers to touch.
  it.each([
    { action: 'resend', listed: ['d1', 'd2'], queued: ['d1', 'd2'], left: ['d4'] },
    { action: 'resend', listed: ['d2'], queued: ['d2'], left: ['d1', 'd4'] },
    { action: 'resend', listed: ['d2', 'd3'], queued: ['d2'], left: ['d1', 'd4'] },
    { action: 'resend', listed: [], queued: [], left: ['d1', 'd2', 'd4'] },
    { action: 'delete', listed: ['d1', 'd2'], queued: [], left: ['d4'] },
    { action: 'delete', listed: ['d1', 'd3'], queued: [], left: ['d2', 'd4'] },
  ] as const)('$action of the listed $listed acts on those only: queued $queued, left $left', async ({ action, listed, queued, left }) => {
    const db = await setup();
    const idOf = new Map(
      [...(await listRefused(db, ANNA.userId)), ...(await listRefused(db, OLGA.userId))].map((change) => [change.op.id, change.id]),
    );
    await db.writeTransaction((tx) => storeRefused(tx, ANNA, [entry('d4', { title: 'D' })]));
    // In the order the dialog happens to hold them; they still go up in the order they were refused.
    const ids = [...listed].reverse().map((id) => idOf.get(id)!);
    if (action === 'resend') expect(await resendRefused(db, ANNA.userId, ids)).toBe(queued.length);
    else await deleteRefused(db, ANNA.userId, ids);
    expect((await db.getAll<{ data: string }>('SELECT data FROM powersync_crud_')).map((row) => JSON.parse(row.data).id)).toEqual(queued);
    expect((await listRefused(db, ANNA.userId)).map((change) => change.op.id)).toEqual(left);
    expect((await listRefused(db, OLGA.userId)).map((change) => change.op.id)).toEqual(['d3']);
  });
});
