import { beforeEach, describe, expect, it } from 'vitest';
import { ROW_GONE } from '../../../shared/row-gone';
import { SQL_MAX_PARAMETERS, chunkIds, executeInChunks, placeholders } from '../../database/sql-chunks';
import {
  TASKS_LIST_SQL,
  bulkDeleteTasks,
  bulkSetTaskStatus,
  findTopLevelTaskId,
  insertImportedTasks,
  insertTask,
  toggleTaskAssignee,
  updateTaskFields,
  type TaskListRow,
} from '../tasks';
import { openMemoryDatabase, type MemoryDatabase } from '../../__tests__/sqlite-memory';

const NOW = '2026-05-10T08:00:00.000Z';
let db: MemoryDatabase;

beforeEach(async () => {
  db = await openMemoryDatabase();
});

async function seedTasks(count: number, fields: Record<string, unknown> = {}): Promise<string[]> {
  const ids = Array.from({ length: count }, (_, i) => `t${String(i).padStart(3, '0')}`);
  for (const id of ids) await insertTask(db, { id, title: id, now: NOW, ...fields });
  db.statements.length = 0;
  return ids;
}

describe('chunked bulk writes', () => {
  it('splits ids and builds placeholders', () => {
    expect(chunkIds([1, 2, 3, 4, 5], 2)).toEqual([[1, 2], [3, 4], [5]]);
    expect(chunkIds([], 50)).toEqual([]);
    expect(placeholders(3)).toBe('?, ?, ?');
  });

  it('imports many rows with multi-row statements under the parameter limit, in file order, telling its progress', async () => {
    const rows = Array.from({ length: 3000 }, (_, i) => ({
      id: `i${String(i).padStart(4, '0')}`,
      title: `Задача ${i}`,
      status: 'TODO',
      priority: 'LOW',
      dueDate: null,
      description: null,
    }));
    const progress: [number, number][] = [];
    expect(await insertImportedTasks(db, rows, NOW, (done, total) => progress.push([done, total]))).toBe(3000);
    expect(db.transactions).toBe(1);
    // Eight parameters a row: 1,250 rows a statement.
    expect(db.statements.map((s) => [s.parameters.length, s.inTransaction])).toEqual([[10_000, true], [10_000, true], [4000, true]]);
    expect(db.statements.every((s) => s.parameters.length <= SQL_MAX_PARAMETERS)).toBe(true);
    expect(progress).toEqual([[1250, 3000], [2500, 3000], [3000, 3000]]);
    const stored = await db.getAll<{ id: string; title: string }>('SELECT id, title FROM "Task" ORDER BY rowid');
    expect(stored).toEqual(rows.map(({ id, title }) => ({ id, title })));
  });

  it('refuses a template without its marker', async () => {
    await expect(executeInChunks(db, 'DELETE FROM "Task" WHERE id = ?', ['a'], 50)).rejects.toThrow();
  });

  it('deletes 120 tasks with three statements of 50, 50 and 20 ids in one transaction', async () => {
    const ids = await seedTasks(125);
    await bulkDeleteTasks(db, ids.slice(0, 120));
    expect(db.transactions).toBe(1);
    expect(db.statements.map((s) => [s.parameters.length, s.inTransaction])).toEqual([
      [50, true],
      [50, true],
      [20, true],
    ]);
    expect(db.statements[2].sql).toBe(`DELETE FROM "Task" WHERE id IN (${placeholders(20)})`);
    expect(await db.getAll('SELECT id FROM "Task" ORDER BY id')).toEqual(ids.slice(120).map((id) => ({ id })));
  });

  it('sets the status of every selected task with one timestamp, and nothing when a chunk fails', async () => {
    const ids = await seedTasks(60);
    await bulkSetTaskStatus(db, ids, 'DONE', '2026-05-11T00:00:00.000Z');
    expect(db.statements.map((s) => s.parameters.slice(0, 2))).toEqual([
      ['DONE', '2026-05-11T00:00:00.000Z'],
      ['DONE', '2026-05-11T00:00:00.000Z'],
    ]);
    expect(await db.getAll(`SELECT COUNT(*) AS n FROM "Task" WHERE status = 'DONE' AND updatedAt = ?`, ['2026-05-11T00:00:00.000Z'])).toEqual([
      { n: 60 },
    ]);

    db.statements.length = 0;
    let calls = 0;
    await expect(
      db.writeTransaction(async (tx) => {
        await executeInChunks(
          { execute: (sql, parameters) => (++calls === 2 ? Promise.reject(new Error('boom')) : tx.execute(sql, parameters)) },
          `UPDATE "Task" SET status = ? WHERE id IN (?…)`,
          ids,
          50,
          ['TODO'],
        );
      }),
    ).rejects.toThrow('boom');
    expect(await db.getAll(`SELECT COUNT(*) AS n FROM "Task" WHERE status = 'TODO'`)).toEqual([{ n: 0 }]);
  });

  it('writes nothing for an empty selection', async () => {
    await bulkDeleteTasks(db, []);
    await bulkSetTaskStatus(db, [], 'DONE', NOW);
    expect(db.transactions).toBe(0);
  });
});

describe('tasks list', () => {
  it('lists top-level tasks, newest first, with project names and subtask counts', async () => {
    await db.execute(`INSERT INTO "Project" (id, name) VALUES ('p1', 'Сайт')`);
    await insertTask(db, { id: 'old', title: 'Старая', now: '2026-05-01T00:00:00.000Z' });
    await insertTask(db, { id: 'new', title: 'Новая', now: '2026-05-02T00:00:00.000Z' });
    await db.execute(`UPDATE "Task" SET projectId = 'p1' WHERE id = 'old'`);
    await insertTask(db, { id: 's1', title: 'Под 1', now: NOW, parentId: 'old' });
    await insertTask(db, { id: 's2', title: 'Под 2', now: NOW, parentId: 'old' });
    await db.execute(`UPDATE "Task" SET status = 'DONE' WHERE id = 's2'`);
    const rows = await db.getAll<TaskListRow>(TASKS_LIST_SQL);
    expect(rows.map(({ id, projectName, subCount, subDone }) => ({ id, projectName, subCount, subDone }))).toEqual([
      { id: 'new', projectName: null, subCount: 0, subDone: 0 },
      { id: 'old', projectName: 'Сайт', subCount: 2, subDone: 1 },
    ]);
    expect(await findTopLevelTaskId(db, 's1')).toBe('old');
    expect(await findTopLevelTaskId(db, 'old')).toBe('old');
    expect(await findTopLevelTaskId(db, 'missing')).toBeNull();
  });
});

describe('task writes', () => {
  it('imports all rows in one transaction, in order, with one timestamp', async () => {
    const count = await insertImportedTasks(
      db,
      [
        { id: 'i1', title: 'Один', status: 'DONE', priority: 'LOW', dueDate: null, description: 'о' },
        { id: 'i2', title: 'Два', status: 'TODO', priority: 'URGENT', dueDate: '2026-05-10T00:00:00.000Z', description: null },
      ],
      NOW,
    );
    expect(count).toBe(2);
    expect(db.transactions).toBe(1);
    expect(await db.getAll('SELECT id, status, priority, dueDate, createdAt, updatedAt FROM "Task" ORDER BY id')).toEqual([
      { id: 'i1', status: 'DONE', priority: 'LOW', dueDate: null, createdAt: NOW, updatedAt: NOW },
      { id: 'i2', status: 'TODO', priority: 'URGENT', dueDate: '2026-05-10T00:00:00.000Z', createdAt: NOW, updatedAt: NOW },
    ]);
    expect(await insertImportedTasks(db, [], NOW)).toBe(0);
  });

  it('a failing import leaves no row', async () => {
    const rows = ['x1', 'x2'].map((id) => ({ id, title: id, status: 'TODO', priority: 'LOW', dueDate: null, description: null }));
    db.failNext('INSERT INTO "Task"');
    await expect(insertImportedTasks(db, rows, NOW)).rejects.toThrow();
    expect(await db.getAll('SELECT id FROM "Task"')).toEqual([]);
  });

  it('toggles assignees against the stored list, so quick clicks never lose one', async () => {
    await seedTasks(1);
    await db.execute(`UPDATE "Task" SET assigneeIds = '{gone,"u2"}' WHERE id = 't000'`);
    await Promise.all([toggleTaskAssignee(db, 't000', 'u1', NOW), toggleTaskAssignee(db, 't000', 'u3', NOW), toggleTaskAssignee(db, 't000', 'u2', NOW)]);
    expect(await db.getAll(`SELECT assigneeIds FROM "Task"`)).toEqual([{ assigneeIds: '["gone","u1","u3"]' }]);
    expect(await toggleTaskAssignee(db, 'missing', 'u1', NOW)).toBe(false);
  });

  it('saving the dialog of a vanished task reports it and writes nothing', async () => {
    const edit = {
      title: 'Т',
      description: null,
      status: 'TODO',
      priority: 'LOW',
      dueDate: null,
      projectId: null,
      estimateHours: 2.5,
      assigneeIds: '[]',
    };
    expect(await updateTaskFields(db, 'missing', edit, NOW)).toBe(ROW_GONE);
    expect(db.statements.filter((s) => s.sql.startsWith('UPDATE'))).toEqual([]);
    await seedTasks(1);
    expect(await updateTaskFields(db, 't000', edit, NOW)).toBeUndefined();
    expect(await db.getAll(`SELECT title, estimateHours, priority FROM "Task"`)).toEqual([{ title: 'Т', estimateHours: 2.5, priority: 'LOW' }]);
  });
});
