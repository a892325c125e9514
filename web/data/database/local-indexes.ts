// Indexes of our own beside the schema's one-column ones. The sidebar's overdue count, the
// dashboard's due tasks and my day's tasks run again after every change of a task, and without an
// index on what they filter by they read every task's document each time. The index sits on the
// sync core's storage table with exactly the expressions of the core's view (the planner matches a
// view column to an index only on the same text, `as TEXT` included). The core's schema update
// drops only indexes named "ps_data_*" that the schema does not declare, and clearing a database
// deletes rows, not indexes; creating it at every open gives it to a file made without it. A file
// still to download gets it only once the rows are in (see page-cache.ts).

import type { SqlExecutor } from './sql-chunks';

export const TASK_DUE_INDEX = 'norvane_task_due';

const taskColumn = (column: 'dueDate' | 'parentId' | 'status' | 'assigneeIds') => `CAST(json_extract(data, '$.${column}') as TEXT)`;

// All three bound the due date and sort by it; whether a task is top-level, done or the user's is
// then read from the index, so only the rows that pass are looked up.
export const LOCAL_INDEX_SQL: readonly string[] = [
  `CREATE INDEX IF NOT EXISTS ${TASK_DUE_INDEX} ON "ps_data__Task" (${taskColumn('dueDate')}, ${taskColumn('parentId')}, ${taskColumn('status')}, ${taskColumn('assigneeIds')})`,
];

export const DROP_LOCAL_INDEX_SQL: readonly string[] = [`DROP INDEX IF EXISTS ${TASK_DUE_INDEX}`];

/**
 * Our own indexes; a file that has them already is left as it is. A file that has downloaded before
 * gets them at open, one still to download once its first download is complete: kept up row by row
 * while the large seed arrives they cost the desktop window seconds, built at once a fraction of one.
 */
export async function addLocalIndexes(database: SqlExecutor): Promise<void> {
  for (const sql of LOCAL_INDEX_SQL) await database.execute(sql);
}
