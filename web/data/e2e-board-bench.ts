// Benchmark steps for the tasks board, run inside the page: the desktop host's window has no test
// tool, so its test agent calls these by name. The Chromium benchmark does the same from outside.
import type { LocalDatabase } from './database-registry';
import { TASKS_LIST_SQL } from './tasks-sql';

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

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
export function benchQueryAlone(database: LocalDatabase, id: string, status: string): Promise<number> {
  const controller = new AbortController();
  let start = -1;
  return new Promise((resolve) => {
    database.watch(
      TASKS_LIST_SQL,
      [],
      {
        onResult: (result) => {
          if (start < 0) {
            start = performance.now();
            void database.execute('UPDATE "Task" SET status = ?, updatedAt = ? WHERE id = ?', [status, new Date().toISOString(), id]);
            return;
          }
          const rows = (result.rows?._array ?? []) as { id: string; status: string }[];
          if (rows.some((row) => row.id === id && row.status === status)) {
            controller.abort();
            resolve(performance.now() - start);
          }
        },
      },
      { signal: controller.signal },
    );
  });
}
