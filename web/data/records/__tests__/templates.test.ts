import { beforeEach, describe, expect, it } from 'vitest';
import { insertProject } from '../projects';
import {
  APPLY_PROJECTS_SQL,
  TEMPLATES_SQL,
  TEMPLATE_ITEMS_SQL,
  PROJECT_ARCHIVED,
  applyTemplate,
  deleteTemplate,
  insertTemplate,
  insertTemplateItem,
} from '../templates';
import { ROW_GONE } from '../../../shared/row-gone';
import { openMemoryDatabase, type MemoryDatabase } from '../../__tests__/sqlite-memory';

const NOW = '2026-05-10T08:00:00.000Z';
let db: MemoryDatabase;

beforeEach(async () => {
  db = await openMemoryDatabase();
  await insertTemplate(db, { id: 'tpl', name: 'Запуск сайта', now: NOW });
  await insertProject(db, { id: 'p1', name: 'Сайт', now: NOW });
});

const item = (id: string, title: string, priority = 'MEDIUM', estimateHours: number | null = null) =>
  insertTemplateItem(db, { id, templateId: 'tpl', title, priority, estimateHours });

describe('templates data', () => {
  it('appends items after the largest order, also after a gap left by a deleted item', async () => {
    await item('a', 'Бриф');
    await item('b', 'Макет');
    await db.execute(`DELETE FROM "TaskTemplateItem" WHERE id = 'a'`);
    await item('c', 'Вёрстка');
    const rows = await db.getAll<{ id: string; order: number }>(TEMPLATE_ITEMS_SQL, ['tpl']);
    expect(rows.map((r) => [r.id, r.order])).toEqual([
      ['b', 1],
      ['c', 2],
    ]);
    expect(await db.getAll(TEMPLATES_SQL)).toEqual([{ id: 'tpl', name: 'Запуск сайта', itemCount: 2 }]);
  });

  it('applies three items as three TODO tasks in item order, one transaction, one timestamp', async () => {
    await item('a', 'Бриф', 'HIGH', 2);
    await item('b', 'Макет', '', 4.5);
    await item('c', 'Вёрстка', 'LOW');
    let n = 0;
    const created = await applyTemplate(db, { templateId: 'tpl', projectId: 'p1', now: NOW, newId: () => `task-${(n += 1)}` });
    expect(created).toBe(3);
    expect(db.transactions).toBe(1);
    const tasks = await db.getAll(`SELECT id, title, status, priority, estimateHours, projectId, createdAt, updatedAt FROM "Task" ORDER BY id`);
    expect(tasks).toEqual([
      { id: 'task-1', title: 'Бриф', status: 'TODO', priority: 'HIGH', estimateHours: 2, projectId: 'p1', createdAt: NOW, updatedAt: NOW },
      { id: 'task-2', title: 'Макет', status: 'TODO', priority: 'MEDIUM', estimateHours: 4.5, projectId: 'p1', createdAt: NOW, updatedAt: NOW },
      { id: 'task-3', title: 'Вёрстка', status: 'TODO', priority: 'LOW', estimateHours: null, projectId: 'p1', createdAt: NOW, updatedAt: NOW },
    ]);
  });

  it.each<[string, string | null | 'deleted', unknown]>([
    ['an active project', 'ACTIVE', 1],
    ['a project without a status', null, 1],
    ['a project archived since it was chosen', 'ARCHIVED', PROJECT_ARCHIVED],
    ['a project deleted since it was chosen', 'deleted', ROW_GONE],
  ])('checks the project inside the transaction: %s', async (_, status, expected) => {
    await item('a', 'Бриф');
    if (status === 'deleted') await db.execute(`DELETE FROM "Project" WHERE id = 'p1'`);
    else await db.execute(`UPDATE "Project" SET status = ? WHERE id = 'p1'`, [status]);
    db.statements.length = 0;
    expect(await applyTemplate(db, { templateId: 'tpl', projectId: 'p1', now: NOW, newId: () => 'made' })).toBe(expected);
    expect(db.statements.every((statement) => statement.inTransaction)).toBe(true);
    expect((await db.getAll(`SELECT id FROM "Task"`)).length).toBe(expected === 1 ? 1 : 0);
  });

  it('creates no task when one insert of the apply fails', async () => {
    await item('a', 'Бриф');
    await item('b', 'Макет');
    let n = 0;
    db.failNext('INSERT INTO "Task"');
    await expect(applyTemplate(db, { templateId: 'tpl', projectId: 'p1', now: NOW, newId: () => `t${(n += 1)}` })).rejects.toThrow();
    expect(await db.getAll(`SELECT id FROM "Task"`)).toEqual([]);
  });

  it('deletes the items with the template in one transaction and leaves tasks made from it', async () => {
    await item('a', 'Бриф');
    await applyTemplate(db, { templateId: 'tpl', projectId: 'p1', now: NOW, newId: () => 'made' });
    await deleteTemplate(db, 'tpl');
    expect(await db.getAll(`SELECT id FROM "TaskTemplateItem"`)).toEqual([]);
    expect(await db.getAll(`SELECT id FROM "TaskTemplate"`)).toEqual([]);
    expect(await db.getAll(`SELECT id FROM "Task"`)).toEqual([{ id: 'made' }]);
  });

  it('offers every project but archived ones, those without a status included', async () => {
    await db.execute(`DELETE FROM "Project"`);
    for (const [id, name] of [['a', 'бета'], ['b', 'Альфа'], ['c', 'Архивный'], ['d', 'Без статуса']]) await insertProject(db, { id, name, now: NOW });
    await db.execute(`UPDATE "Project" SET status = 'ARCHIVED' WHERE id = 'c'`);
    await db.execute(`UPDATE "Project" SET status = NULL WHERE id = 'd'`);
    expect((await db.getAll<{ id: string }>(APPLY_PROJECTS_SQL)).map((r) => r.id)).toEqual(['b', 'd', 'a']);
  });
});
