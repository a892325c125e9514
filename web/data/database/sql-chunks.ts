// Bulk statements over a selection: the ids go into `IN (?, ?, …)` lists of a
// bounded size, each list one statement, all statements in the caller's transaction.
// The statement text comes from the caller's fixed template; only placeholders are added.

export type SqlExecutor = {
  execute: (sql: string, parameters?: unknown[]) => Promise<unknown>;
};

export type SqlReader = {
  getAll: <Row>(sql: string, parameters?: unknown[]) => Promise<Row[]>;
};

/** Splits ids into chunks of at most `size` (size at least 1). */
export function chunkIds<T>(ids: readonly T[], size: number): T[][] {
  const step = Math.max(1, Math.floor(size));
  const chunks: T[][] = [];
  for (let start = 0; start < ids.length; start += step) chunks.push(ids.slice(start, start + step));
  return chunks;
}

/** "?, ?, ?" for n parameters. */
export function placeholders(count: number): string {
  return Array.from({ length: count }, () => '?').join(', ');
}

/**
 * Runs `template` once per chunk: its "(?…)" marker is replaced by the chunk's
 * placeholders, and the parameters are `leading`, then the chunk's ids.
 * Returns the number of statements run.
 */
export async function executeInChunks(
  executor: SqlExecutor,
  template: string,
  ids: readonly (string | number)[],
  size: number,
  leading: readonly unknown[] = [],
): Promise<number> {
  if (!template.includes('(?…)')) throw new Error('executeInChunks: the template has no "(?…)" marker');
  const chunks = chunkIds(ids, size);
  for (const chunk of chunks) {
    await executor.execute(template.replace('(?…)', `(${placeholders(chunk.length)})`), [...leading, ...chunk]);
  }
  return chunks.length;
}

/** Reads `template` once per chunk (its "(?…)" marker as above) and returns the rows of all chunks. */
export async function selectInChunks<Row>(
  reader: SqlReader,
  template: string,
  ids: readonly (string | number)[],
  size: number,
  leading: readonly unknown[] = [],
): Promise<Row[]> {
  if (!template.includes('(?…)')) throw new Error('selectInChunks: the template has no "(?…)" marker');
  const rows: Row[] = [];
  for (const chunk of chunkIds(ids, size)) {
    rows.push(...(await reader.getAll<Row>(template.replace('(?…)', `(${placeholders(chunk.length)})`), [...leading, ...chunk])));
  }
  return rows;
}

/** The bound-parameter limit of the SQLite build the application ships (SQLite's default since 3.32). */
export const SQL_MAX_PARAMETERS = 32_766;

// Parameters per statement of a bulk insert, well under the limit: larger statements were no faster.
const INSERT_STATEMENT_PARAMETERS = 10_000;

/** Told how many rows of a bulk insert are written so far, out of how many. */
export type InsertProgress = (done: number, total: number) => void;

/** What an import's insert may be given: ids for its new rows, and whom to tell its progress. */
export type ImportOptions = { newId?: () => string; onProgress?: InsertProgress };

/**
 * Inserts rows with multi-row statements in the caller's transaction: `head` is the fixed
 * `INSERT INTO "T" (…) VALUES` text, `tuple` the fixed "(?, …)" of one row, and each statement
 * carries as many rows as fit in 10,000 parameters. Resolves to the number of statements run.
 */
export async function insertInChunks(
  executor: SqlExecutor,
  head: string,
  tuple: string,
  rows: readonly unknown[][],
  onProgress?: InsertProgress,
): Promise<number> {
  const perRow = tuple.split('?').length - 1;
  if (perRow < 1) throw new Error('insertInChunks: the row template has no "?"');
  const chunks = chunkIds(rows, Math.floor(Math.min(INSERT_STATEMENT_PARAMETERS, SQL_MAX_PARAMETERS) / perRow));
  let done = 0;
  for (const chunk of chunks) {
    await executor.execute(`${head} ${Array.from(chunk, () => tuple).join(', ')}`, chunk.flat());
    done += chunk.length;
    onProgress?.(done, rows.length);
  }
  return chunks.length;
}
