import { beforeEach, describe, expect, it } from 'vitest';
import { ROW_GONE } from '../../../shared/row-gone';
import { insertManualTimeEntry } from '../time-entries';
import { openMemoryDatabase, type MemoryDatabase } from '../../__tests__/sqlite-memory';

const NOW = '2026-05-10T08:00:00.000Z';
let db: MemoryDatabase;

beforeEach(async () => {
  db = await openMemoryDatabase();
  await db.execute(`INSERT INTO "Task" (id, title, status) VALUES ('t1', 'Звонок', 'TODO')`);
});

const entry = (taskId: string) => ({
  id: 'e1',
  taskId,
  userId: 'u1',
  durationSeconds: 600,
  startedAt: '2026-05-09T12:00:00.000Z',
  description: null,
  now: NOW,
});

describe('insertManualTimeEntry', () => {
  it('adds the entry of a task that is there', async () => {
    expect(await insertManualTimeEntry(db, entry('t1'))).toBeUndefined();
    expect(await db.getAll(`SELECT taskId, durationSeconds, isManual, createdAt, updatedAt FROM "TimeLog"`)).toEqual([
      { taskId: 't1', durationSeconds: 600, isManual: 1, createdAt: NOW, updatedAt: NOW },
    ]);
  });

  it('writes nothing for a task deleted meanwhile, and says so', async () => {
    await db.execute(`DELETE FROM "Task" WHERE id = 't1'`);
    expect(await insertManualTimeEntry(db, entry('t1'))).toBe(ROW_GONE);
    expect(await db.getAll(`SELECT id FROM "TimeLog"`)).toEqual([]);
  });
});
