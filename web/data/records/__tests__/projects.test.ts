import { beforeEach, describe, expect, it } from 'vitest';
import { ROW_GONE } from '../../../shared/row-gone';
import { placeholders } from '../../database/sql-chunks';
import { PROJECTS_LIST_SQL, PROJECT_TASKS_SQL, bulkDeleteProjects, insertProject, updateProjectFields, type ProjectListRow } from '../projects';
import { insertTask } from '../tasks';
import { openMemoryDatabase, type MemoryDatabase } from '../../__tests__/sqlite-memory';

const NOW = '2026-05-10T08:00:00.000Z';
let db: MemoryDatabase;

beforeEach(async () => {
  db = await openMemoryDatabase();
});

describe('projects data', () => {
  it('lists projects newest first with task counts (subtasks included), company and deal', async () => {
    await insertProject(db, { id: 'old', name: 'Старый', now: '2026-01-01T00:00:00.000Z' });
    await insertProject(db, { id: 'new', name: 'Новый', now: NOW });
    await db.execute(`UPDATE "Project" SET companyId = 'c1', dealId = 'd1' WHERE id = 'new'`);
    await db.execute(`INSERT INTO "Company" (id, name) VALUES ('c1', 'ООО Ромашка')`);
    await db.execute(`INSERT INTO "Deal" (id, title) VALUES ('d1', 'Сделка 1')`);
    await insertTask(db, { id: 't1', title: 'A', now: NOW });
    await insertTask(db, { id: 't2', title: 'B', now: NOW, parentId: 't1' });
    await db.execute(`UPDATE "Task" SET projectId = 'new'`);
    const rows = await db.getAll<ProjectListRow>(PROJECTS_LIST_SQL);
    expect(rows.map((r) => [r.id, r.tasks, r.companyName, r.dealTitle, r.status])).toEqual([
      ['new', 2, 'ООО Ромашка', 'Сделка 1', 'ACTIVE'],
      ['old', 0, null, null, 'ACTIVE'],
    ]);
  });

  it('deletes 120 projects with statements of 50, 50 and 20 ids in one transaction', async () => {
    const ids = Array.from({ length: 125 }, (_, i) => `p${i}`);
    for (const id of ids) await insertProject(db, { id, name: id, now: NOW });
    db.statements.length = 0;
    await bulkDeleteProjects(db, ids.slice(0, 120));
    expect(db.transactions).toBe(1);
    expect(db.statements.map((s) => [s.parameters.length, s.inTransaction])).toEqual([
      [50, true],
      [50, true],
      [20, true],
    ]);
    expect(db.statements[2].sql).toBe(`DELETE FROM "Project" WHERE id IN (${placeholders(20)})`);
    expect((await db.getAll<{ id: string }>(`SELECT id FROM "Project"`)).length).toBe(5);
  });

  it('saves budget into budget and budgetOriginal, and reports a vanished project', async () => {
    await insertProject(db, { id: 'p', name: 'P', now: NOW });
    const edit = { name: 'P2', description: null, status: 'ON_HOLD', dueDate: '2026-06-01T00:00:00.000Z', companyId: null, budget: 42.5 };
    expect(await updateProjectFields(db, 'p', edit, NOW)).toBeUndefined();
    expect(await db.getAll(`SELECT name, status, budget, budgetOriginal, budgetCurrency, dueDate FROM "Project"`)).toEqual([
      { name: 'P2', status: 'ON_HOLD', budget: 42.5, budgetOriginal: 42.5, budgetCurrency: 'RUB', dueDate: '2026-06-01T00:00:00.000Z' },
    ]);
    expect(await updateProjectFields(db, 'gone', edit, NOW)).toBe(ROW_GONE);
  });

  it('shows the 50 newest of a project with 60 tasks in the panel', async () => {
    for (let i = 0; i < 60; i += 1) {
      await insertTask(db, { id: `t${i}`, title: `T${i}`, now: `2026-05-10T08:00:${String(i).padStart(2, '0')}.000Z` });
    }
    await db.execute(`UPDATE "Task" SET projectId = 'p'`);
    const rows = await db.getAll<{ id: string }>(PROJECT_TASKS_SQL, ['p']);
    expect(rows.length).toBe(50);
    expect(rows[0].id).toBe('t59');
  });
});
