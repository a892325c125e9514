// The task index under the task queries of the shell, the dashboard and my day, on a database of the
// sync core itself (the app's WebAssembly SQLite has the core linked in), whose views and storage
// tables are the ones the app queries.
import { beforeEach, describe, expect, it } from 'vitest';
import { DASHBOARD_SQL } from '../../../data/records/dashboard-sql';
import { LOCAL_INDEX_SQL, TASK_DUE_INDEX } from '../../../data/database/local-indexes';
import { MY_DAY_SQL } from '../../../data/records/my-day-sql';
import { AppSchema } from '../../../data/database/schema';
import { OVERDUE_TASKS_SQL } from '../shell-queries';
import { openWasmSqlite } from '../../../data/__tests__/sqlite-memory';

type CoreDatabase = { all: <Row = Record<string, unknown>>(sql: string, parameters?: unknown[]) => Promise<Row[]> };

async function openCoreDatabase(): Promise<CoreDatabase> {
  const { all } = await openWasmSqlite({ syncCore: true });
  return { all };
}

const SCHEMA_JSON = JSON.stringify(AppSchema.toJSON());

// As the sync library opens a database: the core's tables, then the schema, in a transaction.
async function applySchema(db: CoreDatabase, schemaJson = SCHEMA_JSON): Promise<void> {
  await db.all('BEGIN');
  await db.all('SELECT powersync_init()');
  await db.all('SELECT powersync_replace_schema(?)', [schemaJson]);
  await db.all('COMMIT');
}

async function addLocalIndexes(db: CoreDatabase): Promise<void> {
  for (const sql of LOCAL_INDEX_SQL) await db.all(sql);
}

const indexNames = async (db: CoreDatabase) =>
  (await db.all<{ name: string }>(`SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'ps_data__Task' ORDER BY name`)).map((r) => r.name);

const TODAY = '2026-05-09T21:00:00.000Z';
const TOMORROW = '2026-05-10T21:00:00.000Z';

// The queries that run again after every task edit on the shell, the dashboard and my day, and how
// they use the index: the count needs nothing else; the lists read the rows that pass.
const QUERIES: [string, string, unknown[], string][] = [
  ['sidebar overdue count', OVERDUE_TASKS_SQL, [TODAY], 'USING COVERING INDEX'],
  ['dashboard due tasks', DASHBOARD_SQL.dueTasks, [TOMORROW], 'USING INDEX'],
  ['my day tasks', MY_DAY_SQL.tasks, ['u1', TOMORROW], 'USING INDEX'],
];

type TaskRow = { status: string | null; dueDate: string | null; parentId?: string; projectId?: string; assigneeIds?: string | null };

const task = (id: string, fields: TaskRow) => ({ id, title: id, assigneeIds: '["u1"]', ...fields });
// Around each bound and filter: done or not, no status, subtasks, no due date, due on the bound,
// someone else's or nobody's.
const TASKS = [
  task('past-todo', { status: 'TODO', dueDate: '2026-05-01T21:00:00.000Z', projectId: 'p1' }),
  task('past-no-status', { status: null, dueDate: '2026-05-02T21:00:00.000Z' }),
  task('past-done', { status: 'DONE', dueDate: '2026-05-01T21:00:00.000Z' }),
  task('past-sub', { status: 'TODO', dueDate: '2026-05-01T21:00:00.000Z', parentId: 'past-todo' }),
  task('at-today', { status: 'IN_PROGRESS', dueDate: TODAY }),
  task('today-noon', { status: 'TODO', dueDate: '2026-05-10T09:00:00.000Z' }),
  task('at-tomorrow', { status: 'TODO', dueDate: TOMORROW }),
  task('no-date', { status: 'TODO', dueDate: null }),
  task('empty-parent', { status: 'TODO', dueDate: '2026-05-03T21:00:00.000Z', parentId: '' }),
  task('other-user', { status: 'TODO', dueDate: '2026-05-04T21:00:00.000Z', assigneeIds: '["u2"]' }),
  task('nobody', { status: 'TODO', dueDate: '2026-05-05T21:00:00.000Z', assigneeIds: null }),
  ...Array.from({ length: 12 }, (_, i) => task(`later-${i}`, { status: i % 2 ? 'DONE' : 'TODO', dueDate: `2026-04-${String(10 + i).padStart(2, '0')}T21:00:00.000Z` })),
];

describe('the task due index', () => {
  let db: CoreDatabase;

  beforeEach(async () => {
    db = await openCoreDatabase();
    await applySchema(db);
    await db.all(`INSERT INTO "Project" (id, name) VALUES ('p1', 'Сайт')`);
    for (const row of TASKS) {
      await db.all(`INSERT INTO "Task" (id, title, status, dueDate, parentId, projectId, assigneeIds) VALUES (?, ?, ?, ?, ?, ?, ?)`, [
        row.id, row.title, row.status, row.dueDate, row.parentId ?? null, row.projectId ?? null, row.assigneeIds,
      ]);
    }
  });

  it.each(QUERIES)('%s: reads the index alone and returns the rows it returned without it', async (_name, sql, parameters, use) => {
    const without = await db.all(sql, parameters);
    await addLocalIndexes(db);
    const plan = (await db.all<{ detail: string }>(`EXPLAIN QUERY PLAN ${sql}`, parameters)).map((step) => step.detail);
    const taskSteps = plan.filter((detail) => detail.includes('ps_data__Task'));
    expect(taskSteps).toEqual([expect.stringMatching(new RegExp(`^SEARCH \\S+ ${use} ${TASK_DUE_INDEX} \\(`))]);
    expect(plan.some((detail) => detail.includes('TEMP B-TREE'))).toBe(false);
    expect(await db.all(sql, parameters)).toEqual(without);
  });

  it('outlives the schema applied again, changed, and the rows cleared; created again it stays one', async () => {
    await addLocalIndexes(db);
    const withIndex = await indexNames(db);
    expect(withIndex).toContain(TASK_DUE_INDEX);

    await applySchema(db);
    const changed = AppSchema.toJSON() as { tables: { name: string; columns: unknown[]; indexes: unknown[] }[] };
    const taskTable = changed.tables.find((table) => table.name === 'Task')!;
    taskTable.columns.push({ name: 'extraColumn', type: 'TEXT' });
    await applySchema(db, JSON.stringify(changed));
    await applySchema(db);
    for (const flags of [0, 1]) {
      await db.all('BEGIN');
      await db.all('SELECT powersync_clear(?)', [flags]);
      await db.all('COMMIT');
    }
    expect(await db.all('SELECT COUNT(*) AS n FROM "Task"')).toEqual([{ n: 0 }]);
    await addLocalIndexes(db);
    expect(await indexNames(db)).toEqual(withIndex);
  });
});
