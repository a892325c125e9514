import { beforeEach, describe, expect, it } from 'vitest';
import { ANALYTICS_SQL } from '../analytics';
import { DASHBOARD_SQL } from '../dashboard';
import { COMPLETE_TASK_SQL, completeTask, ownRows, type MyTaskRow } from '../my-day';
import { MY_DAY_SQL } from '../my-day-sql';
import { openMemoryDatabase, type MemoryDatabase } from '../../__tests__/sqlite-memory';

let db: MemoryDatabase;

async function put(table: string, rows: Record<string, unknown>[]): Promise<void> {
  for (const row of rows) {
    const columns = Object.keys(row);
    await db.execute(
      `INSERT INTO "${table}" (${columns.map((c) => `"${c}"`).join(', ')}) VALUES (${columns.map(() => '?').join(', ')})`,
      columns.map((c) => row[c]),
    );
  }
}

beforeEach(async () => {
  db = await openMemoryDatabase();
  await put('Pipeline', [
    { id: 'p-main', name: 'Продажи', isDefault: 1, order: 2 },
    { id: 'p-other', name: 'Партнёры', isDefault: 0, order: 1 },
  ]);
  await put('Stage', [
    { id: 's-new', name: 'Новая', order: 1, type: 'OPEN', probability: 0.1, pipelineId: 'p-main' },
    { id: 's-talk', name: 'Переговоры', order: 2, type: 'OPEN', probability: 0.5, pipelineId: 'p-main' },
    { id: 's-won', name: 'Успех', order: 3, type: 'WON', probability: 1, pipelineId: 'p-main' },
    { id: 's-lost', name: 'Провал', order: 4, type: 'LOST', probability: 0, pipelineId: 'p-main' },
    { id: 's-partner', name: 'Контакт', order: 1, type: 'OPEN', probability: 0.2, pipelineId: 'p-other' },
  ]);
});

describe('dashboard sums', () => {
  beforeEach(async () => {
    await put('Deal', [
      { id: 'd1', title: 'A', budget: 1000, budgetCurrency: null, stageId: 's-new' },
      { id: 'd2', title: 'B', budget: 500, budgetCurrency: 'RUB', stageId: 's-talk' },
      { id: 'd3', title: 'C', budget: 70, budgetCurrency: 'USD', stageId: 's-talk' },
      // An open deal whose stage is gone: counted and summed, but no forecast.
      { id: 'd4', title: 'D', budget: 9000, budgetCurrency: 'RUB', stageId: 'gone' },
      { id: 'd5', title: 'E', budget: 300, budgetCurrency: 'RUB', stageId: 's-won', wonAt: '2026-05-03T10:00:00.000Z', closedAt: '2026-05-03T10:00:00.000Z', ownerId: 'u1' },
      { id: 'd6', title: 'F', budget: 40, budgetCurrency: 'USD', stageId: 's-won', wonAt: '2026-05-04T10:00:00.000Z', closedAt: '2026-05-04T10:00:00.000Z', ownerId: 'u1' },
      { id: 'd7', title: 'G', budget: 200, budgetCurrency: null, stageId: 's-won', wonAt: '2026-05-05T10:00:00.000Z', closedAt: '2026-05-05T10:00:00.000Z', ownerId: 'u1' },
      { id: 'd8', title: 'H', budget: 999, budgetCurrency: 'RUB', stageId: 's-won', wonAt: '2026-04-30T10:00:00.000Z', closedAt: '2026-04-30T10:00:00.000Z', ownerId: 'u1' },
    ]);
  });

  it('merges a missing currency into RUB and orders groups by currency', async () => {
    expect(await db.getAll(DASHBOARD_SQL.openSums)).toEqual([
      { cur: 'RUB', s: 10500 },
      { cur: 'USD', s: 70 },
    ]);
    expect(await db.getAll(DASHBOARD_SQL.openDeals)).toEqual([{ n: 4 }]);
  });

  it('weights the forecast by stage probability and leaves out deals without a stage', async () => {
    expect(await db.getAll(DASHBOARD_SQL.forecast)).toEqual([
      { cur: 'RUB', s: 1000 * 0.1 + 500 * 0.5 },
      { cur: 'USD', s: 35 },
    ]);
  });

  it("counts the month's wins in every currency but the user's revenue in rubles only", async () => {
    const monthStart = '2026-04-30T21:00:00.000Z';
    expect(await db.getAll(DASHBOARD_SQL.wonThisMonth, [monthStart])).toEqual([
      { cur: 'RUB', s: 500 },
      { cur: 'USD', s: 40 },
    ]);
    expect(await db.getAll(DASHBOARD_SQL.myRevenue, ['u1', monthStart])).toEqual([{ s: 500 }]);
    expect(await db.getAll(DASHBOARD_SQL.myRevenue, ['u2', monthStart])).toEqual([{ s: null }]);
  });
});

describe('dashboard lists', () => {
  it('takes a deal as stale only once its stage change lies before the bound', async () => {
    const weekAgo = '2026-05-03T12:00:00.000Z';
    await put('Deal', [
      { id: 'exact', title: 'exact', stageId: 's-new', stageChangedAt: weekAgo },
      { id: 'older', title: 'older', stageId: 's-new', stageChangedAt: '2026-05-03T11:59:59.000Z' },
      { id: 'closed', title: 'closed', stageId: 's-lost', stageChangedAt: '2026-04-01T00:00:00.000Z', closedAt: '2026-04-01T00:00:00.000Z' },
      { id: 'never', title: 'never', stageId: 's-new' },
    ]);
    const rows = await db.getAll<{ id: string; stageName: string; days: number }>(DASHBOARD_SQL.staleDeals, [weekAgo]);
    expect(rows.map((row) => [row.id, row.stageName])).toEqual([['older', 'Новая']]);
    expect(Number.isInteger(rows[0].days)).toBe(true);
  });

  it('lists open top-level tasks due before tomorrow, a task without status as open', async () => {
    const tomorrow = '2026-05-10T21:00:00.000Z';
    await put('Project', [{ id: 'pr', name: 'Сайт' }]);
    await put('Task', [
      { id: 'today', title: 'today', status: 'TODO', dueDate: '2026-05-09T21:00:00.000Z', projectId: 'pr' },
      { id: 'late', title: 'late', status: null, dueDate: '2026-05-08T21:00:00.000Z' },
      { id: 'tomorrow', title: 'tomorrow', status: 'TODO', dueDate: tomorrow },
      { id: 'done', title: 'done', status: 'DONE', dueDate: '2026-05-08T21:00:00.000Z' },
      { id: 'sub', title: 'sub', status: 'TODO', dueDate: '2026-05-08T21:00:00.000Z', parentId: 'today' },
    ]);
    const rows = await db.getAll<{ id: string; projectName: string | null }>(DASHBOARD_SQL.dueTasks, [tomorrow]);
    expect(rows.map((row) => [row.id, row.projectName])).toEqual([
      ['late', null],
      ['today', 'Сайт'],
    ]);
    expect(await db.getAll(DASHBOARD_SQL.openTasks)).toEqual([{ n: 4 }]);
  });
});

describe('my day', () => {
  beforeEach(async () => {
    await put('Task', [
      { id: 'mine', title: 'mine', status: 'TODO', dueDate: '2026-05-09T21:00:00.000Z', assigneeIds: '["u1"]' },
      // The id text appears inside another id: not the user's task.
      { id: 'other', title: 'other', status: 'TODO', dueDate: '2026-05-09T21:00:00.000Z', assigneeIds: '["u12"]' },
      { id: 'shared', title: 'shared', status: null, dueDate: '2026-05-08T21:00:00.000Z', assigneeIds: '["u0","u1"]' },
      { id: 'done', title: 'done', status: 'DONE', dueDate: '2026-05-08T21:00:00.000Z', assigneeIds: '["u1"]' },
    ]);
  });

  it("keeps only tasks whose assignee list holds the user's id", async () => {
    const rows = await db.getAll<MyTaskRow>(MY_DAY_SQL.tasks, ['u1', '2026-05-10T21:00:00.000Z']);
    expect(ownRows(rows, 'u1', 50).map((row) => row.id)).toEqual(['shared', 'mine']);
    expect(ownRows(rows, 'u1', 1).map((row) => row.id)).toEqual(['shared']);
    expect(await db.getAll(MY_DAY_SQL.tasks, ['', '2026-05-10T21:00:00.000Z'])).toEqual([]);
  });

  it('lists due reminders of open own tasks only', async () => {
    await put('TaskReminder', [
      { id: 'r1', remindAt: '2026-05-15T09:00:00.000Z', taskId: 'mine', notified: 0 },
      { id: 'r2', remindAt: '2026-05-15T09:00:00.000Z', taskId: 'done', notified: null },
      { id: 'r3', remindAt: '2026-05-15T09:00:00.000Z', taskId: 'mine', notified: 1 },
      { id: 'r4', remindAt: '2026-05-30T09:00:00.000Z', taskId: 'mine', notified: 0 },
      { id: 'r5', remindAt: '2026-05-15T09:00:00.000Z', taskId: 'other', notified: 0 },
    ]);
    const rows = await db.getAll<{ id: string; taskTitle: string; assigneeIds: string }>(MY_DAY_SQL.reminders, ['u1', '2026-05-17T08:00:00.000Z']);
    expect(ownRows(rows, 'u1', 30).map((row) => [row.id, row.taskTitle])).toEqual([['r1', 'mine']]);
  });

  it('takes idle deals by stage type alone', async () => {
    await put('Deal', [
      { id: 'open', title: 'open', ownerId: 'u1', stageId: 's-new', updatedAt: '2026-05-01T00:00:00.000Z' },
      { id: 'stageless', title: 'stageless', ownerId: 'u1', stageId: null, updatedAt: '2026-05-02T00:00:00.000Z' },
      { id: 'won', title: 'won', ownerId: 'u1', stageId: 's-won', updatedAt: '2026-05-01T00:00:00.000Z' },
      { id: 'fresh', title: 'fresh', ownerId: 'u1', stageId: 's-new', updatedAt: '2026-05-09T00:00:00.000Z' },
      { id: 'theirs', title: 'theirs', ownerId: 'u2', stageId: 's-new', updatedAt: '2026-05-01T00:00:00.000Z' },
    ]);
    const rows = await db.getAll<{ id: string }>(MY_DAY_SQL.idleDeals, ['u1', '2026-05-03T08:00:00.000Z']);
    expect(rows.map((row) => row.id)).toEqual(['open', 'stageless']);
  });

  it('completes a task with one instant for both timestamps', async () => {
    await completeTask(db, 'mine', '2026-05-10T08:00:00.000Z');
    expect(db.statements.at(-1)?.sql).toBe(COMPLETE_TASK_SQL);
    expect(await db.getAll('SELECT status, completedAt, updatedAt FROM "Task" WHERE id = ?', ['mine'])).toEqual([
      { status: 'DONE', completedAt: '2026-05-10T08:00:00.000Z', updatedAt: '2026-05-10T08:00:00.000Z' },
    ]);
  });
});

describe('analytics reads', () => {
  it('draws the funnel of the default pipeline, else of the first by order, with empty stages as 0', async () => {
    await put('Deal', [
      { id: 'a', stageId: 's-talk' },
      { id: 'b', stageId: 's-talk' },
      { id: 'c', stageId: 's-won', closedAt: '2026-05-01T00:00:00.000Z' },
    ]);
    expect(await db.getAll(ANALYTICS_SQL.funnel)).toEqual([
      { name: 'Новая', ord: 1, cnt: 0 },
      { name: 'Переговоры', ord: 2, cnt: 2 },
      { name: 'Успех', ord: 3, cnt: 0 },
      { name: 'Провал', ord: 4, cnt: 0 },
    ]);
    await db.execute('UPDATE "Pipeline" SET isDefault = 0');
    expect(await db.getAll(ANALYTICS_SQL.funnel)).toEqual([{ name: 'Контакт', ord: 1, cnt: 0 }]);
    await db.execute('DELETE FROM "Pipeline"');
    expect(await db.getAll(ANALYTICS_SQL.funnel)).toEqual([]);
  });

  it('counts won and lost deals closed since the bound, never a deal that is neither', async () => {
    await put('Deal', [
      { id: 'w1', wonAt: '2026-05-02T00:00:00.000Z', closedAt: '2026-05-02T00:00:00.000Z' },
      { id: 'w2', wonAt: '2026-04-02T00:00:00.000Z', closedAt: '2026-04-02T00:00:00.000Z' },
      { id: 'l1', closedAt: '2026-05-03T00:00:00.000Z', lostReason: '  ' },
      { id: 'l2', closedAt: '2026-05-04T00:00:00.000Z', lostReason: null, budget: 100, budgetCurrency: null },
      { id: 'open' },
    ]);
    expect(await db.getAll(ANALYTICS_SQL.conversion, ['0000'])).toEqual([{ won: 2, lost: 2 }]);
    expect(await db.getAll(ANALYTICS_SQL.conversion, ['2026-05-01T00:00:00.000Z'])).toEqual([{ won: 1, lost: 2 }]);
    const reasons = await db.getAll(ANALYTICS_SQL.lostReasons, ['0000']);
    expect(reasons).toHaveLength(2);
  });

  it('sums logged time per project, logs without a project in one group', async () => {
    await put('Project', [{ id: 'pr', name: 'Сайт' }]);
    await put('Task', [
      { id: 't1', projectId: 'pr' },
      { id: 't2', projectId: null },
      { id: 't3', projectId: 'vanished' },
    ]);
    await put('TimeLog', [
      { id: 'l1', taskId: 't1', durationSeconds: 3600 },
      { id: 'l2', taskId: 't2', durationSeconds: 600 },
      { id: 'l3', taskId: 't3', durationSeconds: 600 },
      { id: 'l4', taskId: null, durationSeconds: 600 },
    ]);
    expect(await db.getAll(ANALYTICS_SQL.timeByProject)).toEqual([
      { name: 'Сайт', sec: 3600 },
      { name: '— без проекта —', sec: 1800 },
    ]);
  });
});
