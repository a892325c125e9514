// Benchmark steps for the tasks board, run inside the page: the desktop host's window has no test
// tool, so its test agent calls these by name. The Chromium benchmark does the same from outside.
import type { LocalDatabase } from '../data/database-registry';
import { TASKS_LIST_SQL } from '../data/records/tasks-sql';

export const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

/** Resolves once an element matches the selector, failing after a limit. */
export function waitForSelector(selector: string, limitMs: number): Promise<void> {
  return new Promise((resolve, reject) => {
    if (document.querySelector(selector)) return resolve();
    const timer = setTimeout(() => {
      observer.disconnect();
      reject(new Error(`no element ${selector}`));
    }, limitMs);
    const observer = new MutationObserver(() => {
      if (!document.querySelector(selector)) return;
      observer.disconnect();
      clearTimeout(timer);
      resolve();
    });
    observer.observe(document.body, { childList: true, subtree: true });
  });
}

/**
 * Watches a query as the screens' live queries do and ends the watch at the first result that
 * `done` accepts; `done` sees every result with its index (0 is the first), and `fail` ends the
 * watch with an error (a write it started that failed).
 */
export function watchUntil<Row>(
  database: LocalDatabase,
  sql: string,
  done: (rows: Row[], index: number, fail: (error: unknown) => void) => boolean,
  tables?: string[],
): Promise<void> {
  const controller = new AbortController();
  let index = 0;
  return new Promise((resolve, reject) => {
    const fail = (error: unknown) => {
      controller.abort();
      reject(error);
    };
    database.watch(
      sql,
      [],
      {
        onResult: (result) => {
          if (!done((result.rows?._array ?? []) as Row[], index++, fail)) return;
          controller.abort();
          resolve();
        },
        onError: fail,
      },
      { signal: controller.signal, tables },
    );
  });
}

/** From the status write to the painted frame that shows the card in its new board column. */
export async function benchBoardMove(database: LocalDatabase, id: string, status: string): Promise<number> {
  const selector = `[data-slot="board-column"][data-code="${CSS.escape(status)}"] [data-task-id="${CSS.escape(id)}"]`;
  const start = performance.now();
  await database.execute('UPDATE "Task" SET status = ?, updatedAt = ? WHERE id = ?', [status, new Date().toISOString(), id]);
  await waitForSelector(selector, 60_000);
  await nextFrame();
  return performance.now() - start;
}

/** The same write with only a watch of the board's query: from the write to the query's new result. */
export async function benchQueryAlone(database: LocalDatabase, id: string, status: string): Promise<number> {
  let start = 0;
  await watchUntil<{ id: string; status: string }>(database, TASKS_LIST_SQL, (rows, index, fail) => {
    if (index > 0) return rows.some((row) => row.id === id && row.status === status);
    start = performance.now();
    database.execute('UPDATE "Task" SET status = ?, updatedAt = ? WHERE id = ?', [status, new Date().toISOString(), id]).catch(fail);
    return false;
  });
  return performance.now() - start;
}
