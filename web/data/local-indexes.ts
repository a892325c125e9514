// Indexes of our own beside the schema's one-column ones. The sidebar's overdue count and the
// dashboard's due tasks run again after every change of a task, and without an index on what they
// filter by they read every task's document each time. The index sits on the sync core's storage
// table with exactly the expressions of the core's view (the planner matches a view column to an
// index only on the same text, `as TEXT` included). The core's schema update drops only indexes
// named "ps_data_*" that the schema does not declare, and clearing a database deletes rows, not
// indexes; creating it at every open gives it to a file made without it.

export const TASK_DUE_INDEX = 'norvane_task_due';

const taskColumn = (column: 'parentId' | 'dueDate' | 'status') => `CAST(json_extract(data, '$.${column}') as TEXT)`;

// parentId first: both queries ask for top-level tasks (IS NULL is an equality for the planner),
// then the due date they bound and sort by; the status they filter on is read from the index.
export const LOCAL_INDEX_SQL: readonly string[] = [
  `CREATE INDEX IF NOT EXISTS ${TASK_DUE_INDEX} ON "ps_data__Task" (${taskColumn('parentId')}, ${taskColumn('dueDate')}, ${taskColumn('status')})`,
];
